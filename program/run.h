// run.h -- one run of the program with the tools around it: replay, recording, trace, pictures.
#pragma once
#include "program/options.h"

namespace program {

// Runs the whole program on the host already installed (SetHost) and returns its exit code.
// A replay supplies the keys the program waits for, whatever the host (crt::SetKeySource); a
// wait no key can end (exitcode::kReplayEnded) is told in one line. Opens every file first; an
// unwritable output ends at once with exitcode::kOutputFailed, an unreadable replay with
// exitcode::kUsage, each with one line on standard error.
int Run(const Options& options);

}  // namespace program
