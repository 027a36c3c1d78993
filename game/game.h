// game.h -- the program's flow: start-up, the level sequence, one level's loop, the frame, the rules.
#pragma once
#include <cstdint>

#include "game/state.h"

namespace game {

// The whole program after the services are up: titles, graphics, start values, twelve levels.
// Ends by throwing ProgramExit (Halt) on every path, 0 after the twelfth level.
[[noreturn]] void RunProgram();

void PlayLevel(const LevelParams& level);  // returns only when the level has been won
void DrawFrame();                          // the whole scene and every actor's update
void DrawClockPanel();                     // the level clock and the rescue count
void ApplyRules();                         // pursuit, torpedo flight, bounds, sinking, air

// Where the tools around the game (recording, replay, trace, pictures, frame limit) look in on
// the level loop. `frame` counts frames of play from 1 across the whole game and never wraps.
// Every member may be empty; a hook may end the program by throwing ProgramExit.
struct FrameHooks {
  void (*frameStart)(void* context, uint64_t frame) = nullptr;     // before the frame's first step
  void (*beforeSilence)(void* context, uint64_t frame) = nullptr;  // just before NoSound
  void (*beforeKeyboard)(void* context, uint64_t frame) = nullptr; // keyboard step, before keys are read
  void (*afterKeyboard)(void* context, uint64_t frame) = nullptr;  // keys read, submarine moved
  void* context = nullptr;
};
void SetFrameHooks(FrameHooks hooks);
uint64_t FramesPlayed();   // frames of play begun since the game began
void ResetFramesPlayed();  // back to 0, as at program start (ClearState does it)

}  // namespace game
