// level.cpp -- one level's frame loop: draw, rules, show, wait, keyboard, Esc and the end tests.
#include "game/game.h"
#include "services/crt.h"
#include "services/graph.h"

namespace game {

namespace {

FrameHooks hooks;
uint64_t framesPlayed = 0;

void Call(void (*hook)(void*, uint64_t)) {
  if (hook != nullptr) hook(hooks.context, framesPlayed);
}

// Every waiting character is read and only the last one stays; the held key then goes on
// moving the submarine frame after frame, after the bounds of ApplyRules have been applied.
void KeyboardStep() {
  while (KeyPressed()) key = UpCase(ReadKey());
  if (key == 75) playerX = W16(playerX - 5);
  if (key == 77) playerX = W16(playerX + 5);
  if (key == 72) playerY = W16(playerY - 3);
  if (key == 80) playerY = W16(playerY + 3);
}

// The counters are tested for reaching or passing their bound, so that two rescues or two
// losses in one frame cannot step over it.
bool LevelGoesOn() {
  return lives != 0 && timeLeft != 0 && rescued < currentLevel.rescueTarget &&
         deadCount < currentLevel.lossLimit;
}

bool LevelWon() { return lives > 0 && timeLeft > 0 && deadCount < currentLevel.lossLimit; }

[[noreturn]] void ShowLossScreen() {
  CloseGraph();
  ClrScr();
  HighVideo();
  Write("Przegrales.");
  ReadLn();
  Halt(1);
}

}  // namespace

void SetFrameHooks(FrameHooks h) { hooks = h; }
uint64_t FramesPlayed() { return framesPlayed; }
void ResetFramesPlayed() { framesPlayed = 0; }

void PlayLevel(const LevelParams& level) {
  currentLevel = level;
  timeLeft = 99;
  eel1Y = 140;
  eel2X = 650;
  eel2Y = 300;
  // No banner and no clearing: the level's first frame follows the last one of the level before.
  do {
    if (hooks.frameStart != nullptr) hooks.frameStart(hooks.context, framesPlayed + 1);
    ++framesPlayed;
    ++frameCount;
    const auto page = static_cast<uint16_t>(frameCount % 2);
    SetActivePage(page);
    DrawFrame();
    ApplyRules();
    SetVisualPage(page);
    Delay(10);
    Call(hooks.beforeSilence);
    NoSound();
    Call(hooks.beforeKeyboard);
    // While sinking the keys wait in the buffer; they are read in the first frame after it.
    if (playerMode != 3) KeyboardStep();
    Call(hooks.afterKeyboard);
    if (key == 27) {
      CloseGraph();
      Halt(1);
    }
  } while (LevelGoesOn());

  if (!LevelWon()) ShowLossScreen();
  deadCount = 0;
}

}  // namespace game
