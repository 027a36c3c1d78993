// main.cpp -- the desktop program's entry: options, the host, the drivers folder, then the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/exit.h"
#include "platform/graph.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/system.h"
#include "program/cli.h"
#include "program/hosts.h"
#include "program/os.h"
#include "program/run.h"

namespace {

namespace fs = std::filesystem;

// The game reads drivers/ below the current directory. Started from elsewhere, it falls back on
// the folder beside the executable or the one above it, so that an installed copy runs anywhere.
void FindDrivers(const char* argv0) {
  std::error_code ec;
  if (fs::is_directory("drivers", ec)) return;
  const fs::path exe = program::ExecutablePath(argv0);
  if (exe.empty()) return;
  for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
    if (fs::is_directory(dir / "drivers", ec)) {
      gfx::SetFileRoot(sys::TextOf(dir));
      return;
    }
  }
}

int Main(int argc, const char* const* argv) {
  program::Options options;
  if (auto code = cli::Parse(argc, argv, options)) {
    // --help and --version succeed only if what they print arrives.
    if (*code == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
      std::fprintf(stderr, "koralimbus: cannot write to standard output: %s\n", std::strerror(errno));
      return exitcode::kOutputFailed;
    }
    return *code;
  }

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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = program::StartProcess(argc, argv);
  std::vector<const char*> argp;
  for (const std::string& arg : args) argp.push_back(arg.c_str());
  argp.push_back(nullptr);
  return program::EndProcess(Main(static_cast<int>(args.size()), argp.data()));
}
