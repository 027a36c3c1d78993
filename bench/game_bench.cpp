// game_bench.cpp -- whole frames of play, headless: DrawFrame, ApplyRules and the page flip.
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "program/trace.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"

namespace {

// The play screen at the start of a busy level.
void OpenBusyLevel() {
  kortest::OpenPlayScreen();
  game::SetStartValues();
  game::currentLevel = game::levelTable[4];
  game::timeLeft = 99;
}

// One frame as the level loop plays it, without the wait and the keyboard.
void PlayOneFrame() {
  ++game::frameCount;
  const auto page = static_cast<uint16_t>(game::frameCount % 2);
  SetActivePage(page);
  game::DrawFrame();
  game::ApplyRules();
  SetVisualPage(page);
  NoSound();
}

void BM_WholeFrame(benchmark::State& state) {
  OpenBusyLevel();
  if (!gfx::Active()) {
    state.SkipWithError("no graphics driver found");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    PlayOneFrame();
    // Back to the start now and then, so that the scene stays a busy one of the first level.
    if (++frames % 4000 == 0) {
      game::SetStartValues();
      game::timeLeft = 99;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeFrame);

// What --trace adds to each frame.
void BM_TraceLine(benchmark::State& state) {
  OpenBusyLevel();
  PlayOneFrame();
  const std::vector<uint8_t> keys{0, 77};
  for (auto _ : state) benchmark::DoNotOptimize(trace::FrameLine(1234, keys, 50));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceLine);

}  // namespace
