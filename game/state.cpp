// state.cpp -- zeroing the game state and setting its start values.
#include "game/state.h"

#include "game/game.h"

namespace game {

void ClearState() {
#define KORALIMBUS_ZERO_INT(type, name) name = 0;
#define KORALIMBUS_ZERO_TEXT(name) name.clear();
  KORALIMBUS_INT_STATE(KORALIMBUS_ZERO_INT)
  KORALIMBUS_TEXT_STATE(KORALIMBUS_ZERO_TEXT)
#undef KORALIMBUS_ZERO_INT
#undef KORALIMBUS_ZERO_TEXT
  enemyTorpX.fill(0);
  enemyTorpY.fill(0);
  key = 0;
  currentLevel = LevelParams{};
  ResetFramesPlayed();
}

void SetStartValues() {
  // playerX is left at 0: the first frame draws the submarine at x 0, the first clamp moves it.
  playerY = 200;
  lives = 10;
  waveDir = 1;
  enemy1X = 100;
  enemy1Y = 120;
  enemy2X = 600;
  enemy2Y = 320;
  enemy3X = 300;
  enemy3Y = 220;
  playerMode = 1;
  torpedoX = -100;
  fish1Dir = 1;
  fish1Y = 110;
  oxygen = 100;
  fish2Dir = 2;
  fish2X = 600;
  fish2Y = 340;
  para1X = 200;
  para2X = 400;
  para2Y = -100;
}

}  // namespace game
