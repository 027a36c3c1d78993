// main.cpp -- the desktop program's entry: options, the host, where the data is, then the game.
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/best_games.h"
#include "program/cli.h"
#include "program/data_dirs.h"
#include "program/error_box.h"
#include "program/hosts.h"
#include "program/os.h"
#include "program/run.h"
#include "program/watch.h"
#include "program/window_settings.h"
#include "services/graph.h"
#include "system/system.h"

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
  WindowSetup setup;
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
    window = program::OpenWindowHost(options, error, &setup);
    if (!window) {
      std::fprintf(stderr, "koralimbus: cannot open a window (%s); run with --headless\n", error.c_str());
      return exitcode::kNoDisplay;
    }
    SetHost(window.get());
  }

  const program::TitleSetter title = [&window](const std::string& text) {
    if (window) program::SetWindowTitle(*window, text);
  };
  if (!options.watchGame.empty()) {
    const int code = program::WatchCommand(options, title);
    headless.SetConsoleMirror(nullptr);
    SetHost(&headless);
    return code;
  }

  // A game played in the window is kept, whatever else the run writes; a replay is no new game.
  std::optional<program::GameStore> store;
  program::RunExtras extras;
  if (window && program::PlaysLive(options)) {
    store = program::KeptGamesHere();
    if (store) extras.keepPath = program::LiveCopyPath(store->Folder()).value_or("");
  }
  const int64_t started =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();

  const int code = program::Run(options, extras);
  std::fflush(stdout);
  // Ended before any frame of play with nothing to draw with: after the game's own message, say
  // where the driver was looked for.
  if (!data.found && code == exitcode::kQuit && game::FramesPlayed() == 0 && !gfx::Active()) {
    std::fprintf(stderr, "%s\n", program::NoDriverMessage(data).c_str());
  }
  // The program has ended, its outputs closed: the game is kept, then the best ten shown, unless
  // the program was told to end or no game was played (it ended on a title, or could not start).
  if (store) {
    const program::Outcome outcome = program::OutcomeNow(code);
    const auto kept = program::KeepLiveGame(*store, extras.keepPath, extras.kept, outcome, started);
    const bool told = !kept || outcome.frames == 0 || code == exitcode::kBreak || sys::TerminationCode() != 0;
    if (setup.bestGames && !options.noBestGames && !told) program::BestGamesUntilClosed(options, *store, *kept, title);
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
