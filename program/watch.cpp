// watch.cpp -- a kept game played again in the window, steered by the player's keys, and the
// best ten's table around it.
#include "program/watch.h"

#include <cstdio>
#include <string>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "game/state.h"
#include "program/best_games.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "system/system.h"

namespace program {

namespace {

struct Control {
  double delayScale = 1;  // the options' own, at 1x
  int speed = 1;
  bool paused = false;
  bool stop = false;
  const TitleSetter* title = nullptr;

  void Apply() {
    crt::SetDelayScale(delayScale / speed);
    std::string text = "Koralimbus 2 - watch " + std::to_string(speed) + "x";
    if (paused) text += " (paused)";
    (*title)(text + ": 1 2 4 speed, Space pause, Esc stop");
  }
};

void OnKey(void* context, keyboard::Codes codes) {
  auto& c = *static_cast<Control*>(context);
  if (codes.scan != 0) return;
  switch (codes.ch) {
    case '1': c.speed = 1; break;
    case '2': c.speed = 2; break;
    case '4': c.speed = 4; break;
    case ' ': c.paused = !c.paused; break;
    case 27: c.stop = true; break;
    default: return;
  }
  c.Apply();
}

// The game is held at the start of a frame while paused; the host's waits keep the window's
// events, and so the watch's keys, coming.
void OnFrame(Control& c) {
  while (c.paused && !c.stop) {
    if (const int code = sys::TerminationCode()) throw ProgramExit{code};
    CurrentHost().Sleep(20000);
  }
  if (c.stop) throw ProgramExit{exitcode::kQuit};
}

// A watch that ended short of its game's end without Esc was ended by the window's closing: no
// table follows it. A recording without a kept game's header is taken as ended.
bool WindowClosed(const std::string& path, bool stopped) {
  if (stopped) return false;
  std::string head;
  if (std::FILE* in = sys::OpenFile(path, "rb")) {
    char buffer[512];
    head.assign(buffer, std::fread(buffer, 1, sizeof buffer, in));
    std::fclose(in);
  }
  const auto header = ParseHeader(head);
  return header && header->outcome.frames != game::FramesPlayed();
}

}  // namespace

int Watch(const Options& options, const std::string& path, const TitleSetter& title, bool* stopped) {
  gfx::Reset();
  crt::Reset();
  game::ClearState();
  Options watch = options;
  watch.replayPath = path;
  Control control;
  control.delayScale = options.frameDelayMs / 10.0;
  control.title = &title;
  RunExtras extras;
  extras.onFrame = [&control](uint64_t) { OnFrame(control); };
  keyboard::SetInterceptor(OnKey, &control);
  control.Apply();
  const int code = Run(watch, extras);
  keyboard::SetInterceptor(nullptr, nullptr);
  title("Koralimbus 2");
  if (stopped != nullptr) *stopped = control.stop;
  return code;
}

void BestGamesUntilClosed(const Options& options, GameStore& store, const std::string& thisGame,
                          const TitleSetter& title) {
  for (;;) {
    const auto picked = ShowBestGames(store, thisGame, options.shotDir);
    if (!picked || sys::TerminationCode() != 0) return;
    // The run's own files were written by the game played: a watch from the table leaves them.
    Options watch = options;
    watch.recordPath.clear();
    watch.tracePath.clear();
    watch.shots.clear();
    watch.frameLimit.reset();
    bool stopped = false;
    const int code = Watch(watch, *picked, title, &stopped);
    if (code == exitcode::kBreak || sys::TerminationCode() != 0 || WindowClosed(*picked, stopped)) return;
  }
}

int WatchCommand(const Options& options, const TitleSetter& title) {
  std::string path = options.watchGame;
  auto store = KeptGamesHere();
  const bool rank = !path.empty() && path.size() <= 2 && path.find_first_not_of("0123456789") == std::string::npos;
  if (rank) {
    const size_t n = std::stoul(path);
    const auto best = store ? store->Best() : std::vector<KeptGame>{};
    if (n < 1 || n > best.size()) {
      std::fprintf(stderr, "koralimbus: --watch %s: the table has %zu game%s\n", path.c_str(), best.size(),
                   best.size() == 1 ? "" : "s");
      return exitcode::kUsage;
    }
    path = KeptPath(*store, best[n - 1].file);
  }
  bool stopped = false;
  int code = Watch(options, path, title, &stopped);
  if (store && code != exitcode::kBreak && code != exitcode::kUsage && sys::TerminationCode() == 0 &&
      !WindowClosed(path, stopped)) {
    BestGamesUntilClosed(options, *store, "", title);
  }
  return code;
}

}  // namespace program
