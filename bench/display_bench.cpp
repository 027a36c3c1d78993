// display_bench.cpp -- turning what the monitor shows into RGB, once per shown picture.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/crt.h"
#include "platform/display.h"
#include "platform/graph.h"
#include "platform/host.h"

namespace {

// Fills the text screen once, then times Render alone. Colour 143 is 15 + 128, in Crt terms white
// with the blink bit set.
void BM_RenderTextScreen(benchmark::State& state) {
  SetHost(nullptr);
  gfx::Reset();
  crt::Reset();
  TextColor(143);
  for (int i = 0; i < 24; ++i) WriteLn("\xC9\xCD\xCD The quick brown fox jumps over the lazy dog 0123456789 \xCD\xCD\xBB");
  display::Picture pic;
  uint64_t ms = 0;
  for (auto _ : state) {
    // The clock moves on 16 ms per picture (16, 32, 48...), so blinking text is timed in both
    // phases.
    display::Render(pic, ms += 16);
    benchmark::DoNotOptimize(pic.rgb.data());
  }
  crt::Reset();
}
BENCHMARK(BM_RenderTextScreen);

void BM_RenderPlayScreen(benchmark::State& state) {
  SetHost(nullptr);
  crt::Reset();
  gfx::Reset();
  // The driver file of the source tree this file belongs to.
  const std::string here = __FILE__;
  // Keeps what precedes the last "/bench/": "/src/bench/display_bench.cpp" gives "/src", under
  // which "drivers\" is looked up.
  gfx::SetFileRoot(here.substr(0, here.rfind("/bench/")));
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "drivers\\");
  SetGraphMode(1);
  if (!gfx::Active()) {
    state.SkipWithError("no graphics driver");
    return;
  }
  SetFillStyle(SolidFill, 1);
  Bar(0, 100, 639, 349);
  display::Picture pic;
  for (auto _ : state) {
    // The time stays 0, so every pass renders the same picture.
    display::Render(pic, 0);
    benchmark::DoNotOptimize(pic.rgb.data());
  }
  gfx::Reset();
}
BENCHMARK(BM_RenderPlayScreen);

}  // namespace
