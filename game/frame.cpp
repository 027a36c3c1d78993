// frame.cpp -- one frame's picture in painting order: scene, status panel, actors, the wave's push.
#include "game/actors.h"
#include "game/game.h"
#include "services/crt.h"
#include "services/graph.h"
#include "shapes/shapes.h"

namespace game {

namespace {

// The wave turns at 0 and 650; in the frame it turns at 650 neither branch draws it.
void MoveWave() {
  if (waveX <= 0) ++waveDir;
  if (waveDir == 1) {
    waveX = W16(waveX - 5);
    FillTriangle(waveX, 95, W16(waveX + 50), 100, W16(waveX + 5), 100, 1, 1, 1);
  }
  if (waveX >= 650) --waveDir;
  if (waveDir == 2) {
    waveX = W16(waveX + 5);
    FillTriangle(W16(waveX - 50), 100, waveX, 95, W16(waveX - 5), 100, 1, 1, 1);
  }
}

// A wave reaching the stern of a surfaced submarine carries it on by the wave's own step.
void PushByWave() {
  if (waveX == playerX && playerY <= 100 && waveDir == 2 && playerMode == 1) {
    playerX = W16(playerX + 5);
  }
  if (W16(playerX + 100) == waveX && playerY <= 100 && waveDir == 1 && playerMode == 2) {
    playerX = W16(playerX - 5);
  }
}

}  // namespace

void DrawClockPanel() {
  ++timeTick;
  if (timeTick == 50) --timeLeft;
  if (timeTick > 50) timeTick = 0;
  timeText = Str(timeLeft);
  FillBox(120, 0, 155, 20, 1, 4, 3);
  DrawLabel(125, -2, 15, 2, 4, "Czas");
  DrawLabel(132, 8, 14, 2, 4, timeText);
  FillBox(121, 21, 150, 37, 1, 2, 3);
  rescuedText = Str(rescued);
  DrawLabel(122, 18, 1, 2, 4, "Ludek");
  DrawLabel(132, 27, 15, 2, 4, rescuedText);
}

void DrawFrame() {
  FillBox(0, 0, 650, 100, 1, 9, 3);    // sky
  FillBox(0, 100, 650, 350, 1, 1, 3);  // sea
  FillBox(0, 0, 120, 20, 1, 2, 3);     // air panel
  DrawClockPanel();
  FillBox(0, 21, 60, 40, 1, 4, 3);     // lives panel
  FillBox(61, 21, 120, 40, 1, 1, 3);   // score panel
  targetText = Str(currentLevel.rescueTarget);
  deadText = Str(deadCount);
  deadLimitText = Str(currentLevel.lossLimit);
  DrawLabel(10, 340, 15, 0, 0,
            "Poziom: " + levelText + " Uratuj: " + targetText + " Martwi: " + deadText + "/" +
                deadLimitText);
  DrawLabel(40, 2, 15, 0, 0, "TLEN");
  livesText = Str(lives);
  scoreText = Str(score);
  DrawLabel(1, 24, 15, 2, 4, "ZYCIA : " + livesText);
  DrawLabel(72, 19, 15, 2, 4, "PUNKTY");
  DrawLabel(65, 28, 14, 2, 4, scoreText);
  // Only now: the status line above shows the level number of the frame before.
  levelText = Str(currentLevel.levelNumber);

  // Air gauge: yellow for the whole 100, blue over it for the air left.
  SetColor(14);
  Line(10, 10, 110, 10);
  Line(10, 11, 110, 11);
  SetColor(1);
  Line(10, 10, W16(10 + oxygen), 10);
  Line(10, 11, W16(10 + oxygen), 11);

  FillOval(640, 0, 30, 30, 1, 14, 14);  // sun, its lower left quarter on screen
  MoveWave();

  // Each call takes the positions as earlier calls of this frame have left them.
  UpdateBoat();
  UpdateEnemySub(enemy1X, enemy1Y, 1);
  UpdateEnemySub(enemy2X, enemy2Y, 2);
  UpdateEnemySub(enemy3X, enemy3Y, 3);
  UpdatePlayerSub(playerX, playerY);
  MoveEels(eel1X, eel1Y);
  MoveEels(eel2X, eel2Y);
  UpdateParachutist(para1X, para1Y);
  UpdateParachutist(para2X, para2Y);
  UpdateFish1(fish1X, fish1Y);
  UpdateFish2(fish2X, fish2Y);
  PushByWave();
}

}  // namespace game
