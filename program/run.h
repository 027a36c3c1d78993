// run.h -- one run of the program with the tools around it: replay, recording, trace, pictures.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "program/options.h"

namespace program {

// Runs the whole program on the host already installed (SetHost) and returns its exit code.
// A replay supplies the keys the program waits for, whatever the host (crt::SetKeySource); a
// wait no key can end (exitcode::kReplayEnded) is told in one line. Opens every file first; an
// unwritable output ends at once with exitcode::kOutputFailed, an unreadable replay with
// exitcode::kUsage, each with one line on standard error.
int Run(const Options& options);

// What the window's program adds to a run beyond its options.
struct RunExtras {
  // A copy of the recording for the kept games, whatever --record says. It never changes how the
  // run ends: a copy that cannot be written is said in one line and dropped.
  std::string keepPath;
  bool kept = false;  // set by the run: the copy is whole
  // As each frame of play begins: a watch holds the game there while paused, or ends it.
  std::function<void(uint64_t frame)> onFrame;
};
int Run(const Options& options, RunExtras& extras);

}  // namespace program
