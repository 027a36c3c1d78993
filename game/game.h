// game.h -- the program's flow: start-up, the level sequence, one level's loop, the frame, the rules.
#pragma once
#include "game/state.h"

namespace game {

// The whole program after the services are up: titles, graphics, start values, twelve levels.
// Ends by throwing ProgramExit (Halt) on every path, 0 after the twelfth level.
[[noreturn]] void RunProgram();

void PlayLevel(const LevelParams& level);  // returns only when the level has been won
void DrawFrame();                          // the whole scene and every actor's update
void DrawClockPanel();                     // the level clock and the rescue count
void ApplyRules();                         // pursuit, torpedo flight, bounds, sinking, air

// Called by PlayLevel at its keyboard step (before keys are read), for frame `frame` of play
// counted from 1 across the whole game; and after the step, for the trace. Both may be empty.
struct FrameHooks {
  void (*beforeKeyboard)(void* context, uint64_t frame) = nullptr;
  void (*afterKeyboard)(void* context, uint64_t frame) = nullptr;
  void* context = nullptr;
};
void SetFrameHooks(FrameHooks hooks);
uint64_t FramesPlayed();

}  // namespace game
