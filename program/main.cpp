// main.cpp -- the desktop program's entry: options, the host, the drivers folder, then the game.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/exit.h"
#include "platform/graph.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "program/cli.h"
#include "program/hosts.h"
#include "program/run.h"

namespace {

namespace fs = std::filesystem;

// The game reads drivers/ below the current directory. Started from elsewhere, it falls back on
// the folder beside the executable or the one above it, so that an installed copy runs anywhere.
void FindDrivers(const char* argv0) {
  std::error_code ec;
  if (fs::is_directory("drivers", ec)) return;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  if (ec) return;
  for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
    if (fs::is_directory(dir / "drivers", ec)) {
      gfx::SetFileRoot(dir.string());
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  program::Options options;
  if (auto code = cli::Parse(argc, argv, options)) {
    // --help and --version succeed only if what they print arrives.
    if (*code == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
      std::fprintf(stderr, "koralimbus: cannot write to standard output: %s\n", std::strerror(errno));
      return exitcode::kOutputFailed;
    }
    return *code;
  }

  // A closed trace or recording pipe is an unwritable output (exit 6), not a silent death; so is
  // a file that reaches the size limit (ulimit -f).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  FindDrivers(argc > 0 ? argv[0] : "koralimbus");

  HeadlessHost headless;
  std::unique_ptr<Host> window;
  if (options.headless) {
    SetHost(&headless);
  } else {
    std::string error;
    window = program::OpenWindowHost(options, error);
    if (!window) {
      std::fprintf(stderr, "koralimbus: cannot open a window (%s); run with --headless\n", error.c_str());
      return exitcode::kNoDisplay;
    }
    SetHost(window.get());
  }

  const int code = program::Run(options, options.headless ? &headless : nullptr);
  std::fflush(stdout);
  SetHost(nullptr);  // the window goes before the services it talks to
  return code;
}
