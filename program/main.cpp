// main.cpp -- the desktop program's entry: options, the host, where the data is, then the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/cli.h"
#include "program/data_dirs.h"
#include "program/error_box.h"
#include "program/hosts.h"
#include "program/os.h"
#include "program/run.h"
#include "program/window_settings.h"
#include "services/graph.h"

namespace {

bool windowed = false;  // the run asked for a window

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

  const program::DataSearch data =
      program::FindData(program::ThisMachine(program::ExecutablePath(argc > 0 ? argv[0] : nullptr)));
  if (const auto root = program::FileRoot(data)) gfx::SetFileRoot(*root);
  // A player who started the program alone, out of its folder, learns it at once, not after the
  // text title.
  if (!data.found && !options.headless && program::WithoutConsole()) {
    std::fprintf(stderr, "koralimbus: the drivers folder is not beside the program: unpack the whole folder, not the program alone\n");
    return exitcode::kQuit;
  }

  HeadlessHost headless;
  std::unique_ptr<Host> window;
  windowed = !options.headless;
  if (options.headless) {
    if (options.echoConsole) headless.SetConsoleMirror(stdout);
    SetHost(&headless);
  } else {
    // The settings file is one more file the run reads and writes: never one of the others.
    if (const auto clash = program::SettingsClash(options, program::SettingsPathOf(options))) {
      std::fprintf(stderr, "%s\n", clash->c_str());
      return exitcode::kUsage;
    }
    std::string error;
    window = program::OpenWindowHost(options, error);
    if (!window) {
      std::fprintf(stderr, "koralimbus: cannot open a window (%s); run with --headless\n", error.c_str());
      return exitcode::kNoDisplay;
    }
    SetHost(window.get());
  }

  const int code = program::Run(options);
  std::fflush(stdout);
  // Ended before any frame of play with nothing to draw with: after the game's own message, say
  // where the driver was looked for.
  if (!data.found && code == exitcode::kQuit && game::FramesPlayed() == 0 && !gfx::Active()) {
    std::fprintf(stderr, "%s\n", program::NoDriverMessage(data).c_str());
  }
  headless.SetConsoleMirror(nullptr);
  SetHost(&headless);  // the window goes before the services it talks to
  return code;
}

// Started from a desktop's menu, an error that ends a windowed run is shown in a box as well as
// said on standard error: a bad input or output, no window after all, or no usable graphics
// driver (the game stops under its text title with exit 1, as Esc there does; the driver's own
// line tells them apart).
bool EndsInError(int code) {
  if (program::FailureCode(code)) return true;
  return code == exitcode::kQuit && game::FramesPlayed() == 0 && !gfx::Active() &&
         program::ErrorBoxLine().find("graphics driver") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = program::StartProcess(argc, argv);
  std::vector<const char*> argp;
  for (const std::string& arg : args) argp.push_back(arg.c_str());
  argp.push_back(nullptr);
  const bool box = program::WantsErrorBoxHere();
  if (box) program::KeepStandardError();
  const int code = Main(static_cast<int>(args.size()), argp.data());
  if (box && windowed && EndsInError(code)) program::ShowErrorBox(program::ErrorBoxLine());
  return program::EndProcess(code);
}
