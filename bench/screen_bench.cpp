// screen_bench.cpp -- what the monitor shows painted into a window-sized buffer, per picture shown.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/screen.h"
#include "support/fixture.h"

namespace {

constexpr int kW = 1280, kH = 960;

// Paints into a 1280 x 960 buffer as a window host does; `whole` every time, or only what the
// `change` between two pictures touched.
template <typename Change>
void Paint(benchmark::State& state, bool whole, Change change) {
  std::vector<uint32_t> buffer(static_cast<size_t>(kW) * kH);
  screen::Painter painter;
  painter.SetTarget(buffer.data(), kW * 4, kW, kH, screen::FitFourThree(kW, kH), screen::PaletteXrgb());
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

// A picture of play after the last one: about a third of the rows changed, as in a level.
void BM_PaintPlayScreenChanges(benchmark::State& state) {
  PlayScreen();
  int16_t y = 100;
  Paint(state, false, [&y] {
    SetFillStyle(SolidFill, static_cast<uint16_t>(y % 15 + 1));
    Bar(0, y, 639, static_cast<int16_t>(y + 110));
    y = static_cast<int16_t>(y == 100 ? 200 : 100);
  });
}
BENCHMARK(BM_PaintPlayScreenChanges);

}  // namespace
