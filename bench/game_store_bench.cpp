// game_store_bench.cpp -- proving a kept game: the replay of a long game, and the best ten of a
// full folder from a store that has proven nothing yet.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "game/state.h"
#include "hosts/headless/headless_host.h"
#include "program/game_store.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

// A player at a window who keeps to the sea bed and steers under the lower parachutist, with a
// clock of random times of day: games of many levels, recorded as the program records a live one.
class Pilot : public HeadlessHost {
 public:
  explicit Pilot(uint64_t seed) : rng_(seed) {}

  void Poll() override {
    using namespace game;
    if (!gfx::Active() || FramesPlayed() == lastFrame_) return;
    lastFrame_ = FramesPlayed();
    if (playerMode == 3 || keyboard::HasKey()) return;
    if (rng_() % 60 == 0) return keyboard::PushChar(' ');
    const auto held = static_cast<uint8_t>(key);
    if (playerY < 340) {
      if (held != keyboard::scan::kDown) keyboard::PushExtended(keyboard::scan::kDown);
      return;
    }
    const bool can1 = para1Y < 349, can2 = para2Y < 349;
    if (!can1 && !can2) return;
    const int px = can1 && (!can2 || para1Y >= para2Y) ? para1X : para2X;
    int want = 0;
    if (px <= playerX + 20) want = keyboard::scan::kLeft;
    if (px >= playerX + 80) want = keyboard::scan::kRight;
    if (want != 0 && held != want) {
      keyboard::PushExtended(static_cast<uint8_t>(want));
    } else if (want == 0 && (held == 72 || held == 75 || held == 77 || held == 80)) {
      keyboard::PushChar('s');  // any other key stops the submarine
    }
  }
  void WaitForKey() override {
    if (++waits_ > 100) throw ProgramExit{exitcode::kReplayEnded};
    keyboard::PushChar(gfx::Active() ? ' ' : 13);  // the graphics title's key, else a line's Enter
  }
  crt::TimeOfDay TimeOfDayNow() override { return crt::TimeOfDayAt(rng_() % 8640000); }

 private:
  std::mt19937_64 rng_;
  uint64_t lastFrame_ = 0;
  int waits_ = 0;
};

struct LongGame {
  kortest::TempDir dir{"store-bench"};
  std::string path;
  program::Outcome outcome;
  uint64_t bytes = 0;
};

// The longest of a few piloted games, recorded once for all the benchmarks.
const LongGame& Long() {
  static LongGame g;
  static const bool made = [] {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      kortest::ResetWorld();
      Pilot pilot(seed);
      SetHost(&pilot);
      program::Options o;
      o.recordPath = g.dir.Path("game-" + std::to_string(seed) + ".txt").string();
      o.frameDelayMs = 0;
      const int code = program::Run(o);
      const program::Outcome outcome = program::OutcomeNow(code);
      kortest::ResetWorld();
      if (outcome.frames > g.outcome.frames) {
        g.path = o.recordPath;
        g.outcome = outcome;
        g.bytes = std::filesystem::file_size(o.recordPath);
      }
    }
    return true;
  }();
  (void)made;
  return g;
}

void Describe(benchmark::State& state, const LongGame& g) {
  state.counters["frames"] = static_cast<double>(g.outcome.frames);
  state.counters["level"] = g.outcome.level;
  state.counters["score"] = g.outcome.score;
  state.counters["bytes"] = static_cast<double>(g.bytes);
}

void BM_VerifyLongGame(benchmark::State& state) {
  const LongGame& g = Long();
  kortest::ResetWorld();
  for (auto _ : state) {
    const program::Outcome o = program::Verify(g.path);
    if (o != g.outcome) {
      state.SkipWithError("the replay ends otherwise than the game");
      break;
    }
  }
  Describe(state, g);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(g.outcome.frames * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyLongGame)->Unit(benchmark::kMillisecond);

// Twenty long games kept, as the folder holds at most after pruning: what a new store costs to
// find the best ten (ten replays).
void BM_BestOfAFullFolder(benchmark::State& state) {
  const LongGame& g = Long();
  kortest::TempDir folder("store-bench-folder");
  const std::string recording = kortest::ReadFile(g.path);
  {
    program::GameStore store(folder.Root().string(), "bench", [&g](const std::string&) { return g.outcome; });
    for (int i = 0; i < 20; ++i) {
      store.Save(recording, program::Header{"bench", 1798907400 + 60 * i, g.outcome});
    }
  }
  kortest::ResetWorld();
  for (auto _ : state) {
    program::GameStore store(folder.Root().string(), "bench");
    if (store.Best().size() != 10) {
      state.SkipWithError("not ten proven");
      break;
    }
  }
  Describe(state, g);
}
BENCHMARK(BM_BestOfAFullFolder)->Unit(benchmark::kMillisecond);

}  // namespace
