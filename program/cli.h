// cli.h -- the desktop program's command line, parsed into its options.
#pragma once
#include <optional>

#include "program/options.h"

namespace cli {

// Fills `out` from the arguments. Returns nothing when the program should run, or the exit code
// to end with at once (0 after --help and --version, exitcode::kUsage after an error, with its
// message already printed).
std::optional<int> Parse(int argc, const char* const* argv, program::Options& out);

}  // namespace cli
