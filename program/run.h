// run.h -- one run of the program with the tools around it: replay, recording, trace, pictures.
#pragma once
#include "program/options.h"

class HeadlessHost;

namespace program {

// Runs the whole program on the host already installed (SetHost) and returns its exit code.
// `headless` is that host when it is the headless one: the replay then supplies the keys the
// program waits for. Opens every file first; an unwritable output ends at once with
// exitcode::kOutputFailed, an unreadable replay with exitcode::kUsage, each with one line on
// standard error.
int Run(const Options& options, HeadlessHost* headless);

}  // namespace program
