// screen_bench.cpp -- what the monitor shows painted into a window-sized buffer, per picture shown.
#include <benchmark/benchmark.h>

#include <vector>

#include "boundary/screen.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"

namespace {

// Paints into a w x h buffer (the default window, 1280 x 960, unless said) as a window host does;
// `whole` every time, or only what the `change` between two pictures touched.
template <typename Change>
void Paint(benchmark::State& state, bool whole, Change change, int w = 1280, int h = 960) {
  std::vector<uint32_t> buffer(static_cast<size_t>(w) * h);
  screen::Painter painter;
  painter.SetTarget(buffer.data(), w * 4, w, h, screen::FitFourThree(w, h), screen::PaletteXrgb());
  uint64_t ms = 0;
  for (auto _ : state) {
    change();
    if (whole) painter.Forget();
    benchmark::DoNotOptimize(painter.Paint(crt::ScreenNow(ms += 16)).data());
    benchmark::ClobberMemory();
  }
}

void TextScreen() {
  kortest::ResetWorld();
  TextColor(143);
  for (int i = 0; i < 24; ++i) WriteLn("\xC9\xCD\xCD The quick brown fox jumps over the lazy dog 0123456789 \xCD\xCD\xBB");
}

void PlayScreen() {
  kortest::OpenPlayScreen();
  SetFillStyle(SolidFill, 1);
  Bar(0, 100, 639, 349);
}

void BM_PaintTextScreen(benchmark::State& state) {
  TextScreen();
  Paint(state, true, [] {});
}
BENCHMARK(BM_PaintTextScreen);

void BM_PaintPlayScreen(benchmark::State& state) {
  PlayScreen();
  Paint(state, true, [] {});
}
BENCHMARK(BM_PaintPlayScreen);

// At --scale 1: the picture's own width, 640 x 480.
void BM_PaintPlayScreenScale1(benchmark::State& state) {
  PlayScreen();
  Paint(state, true, [] {}, 640, 480);
}
BENCHMARK(BM_PaintPlayScreenScale1);

// A picture of play after the last one: a third of the rows changed, as in a level.
void BM_PaintPlayScreenChanges(benchmark::State& state) {
  PlayScreen();
  bool odd = false;
  Paint(state, false, [&odd] {
    SetFillStyle(SolidFill, odd ? 2 : 3);
    Bar(0, 100, 639, 216);
    odd = !odd;
  });
}
BENCHMARK(BM_PaintPlayScreenChanges);

}  // namespace
