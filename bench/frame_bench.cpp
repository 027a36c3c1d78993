// frame_bench.cpp -- cost of drawing one play frame into a page, against clearing the page.
#include <benchmark/benchmark.h>

#include <cstring>

#include "services/graph.h"
#include "shapes/shapes.h"
#include "support/fixture.h"

namespace {

// What DrawFrame and the actors paint in a busy frame, in three parts: the sky, sea and panel
// boxes; the texts; the shapes of the actors.
void DrawFrameBoxes() {
  FillBox(0, 0, 650, 100, 1, 9, 3);
  FillBox(0, 100, 650, 350, 1, 1, 3);
  FillBox(0, 0, 120, 20, 1, 2, 3);
  FillBox(120, 0, 155, 20, 1, 4, 3);
  FillBox(121, 21, 150, 37, 1, 2, 3);
  FillBox(0, 21, 60, 40, 1, 4, 3);
  FillBox(61, 21, 120, 40, 1, 1, 3);
}

void DrawFrameTexts() {
  DrawLabel(10, 340, 15, 0, 0, "Poziom: 3 Uratuj: 7 Martwi: 2/10");
  DrawLabel(40, 2, 15, 0, 0, "TLEN");
  DrawLabel(125, -2, 15, 2, 4, "Czas");
  DrawLabel(132, 8, 14, 2, 4, "87");
  DrawLabel(122, 18, 1, 2, 4, "Ludek");
  DrawLabel(132, 27, 15, 2, 4, "4");
  DrawLabel(1, 24, 15, 2, 4, "ZYCIA : 9");
  DrawLabel(72, 19, 15, 2, 4, "PUNKTY");
  DrawLabel(65, 28, 14, 2, 4, "1250");
  DrawLabel(300, 150, 15, 0, 1, "POMOCY");
}

void DrawFrameShapes(int16_t shift) {
  SetColor(14);
  Line(10, 10, 110, 10);
  Line(10, 11, 110, 11);
  FillOval(640, 0, 30, 30, 1, 14, 14);
  FillTriangle(static_cast<int16_t>(200 + shift), 95, static_cast<int16_t>(250 + shift), 100,
               static_cast<int16_t>(205 + shift), 100, 1, 1, 1);
  // Four submarines (body, tower, nose) and a boat, fish and eels: small polygons and ellipses.
  for (int16_t i = 0; i < 4; ++i) {
    const auto x = static_cast<int16_t>(50 + 140 * i + shift), y = static_cast<int16_t>(150 + 40 * i);
    FillQuad(x, y, static_cast<int16_t>(x + 100), y, static_cast<int16_t>(x + 100),
             static_cast<int16_t>(y + 10), x, static_cast<int16_t>(y + 10), 1, 8, 7);
    FillPentagon(static_cast<int16_t>(x + 40), y, static_cast<int16_t>(x + 45),
                 static_cast<int16_t>(y - 8), static_cast<int16_t>(x + 60),
                 static_cast<int16_t>(y - 8), static_cast<int16_t>(x + 62), y,
                 static_cast<int16_t>(x + 50), static_cast<int16_t>(y + 2), 1, 8, 7);
    FillTriangle(static_cast<int16_t>(x + 100), y, static_cast<int16_t>(x + 110),
                 static_cast<int16_t>(y + 5), static_cast<int16_t>(x + 100),
                 static_cast<int16_t>(y + 10), 1, 8, 7);
    FillOval(static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 5), 3, 3, 1, 11, 0);
    FillOval(static_cast<int16_t>(x + 80), static_cast<int16_t>(y + 5), 3, 3, 1, 11, 0);
  }
  FillQuad(400, 90, 470, 90, 460, 100, 410, 100, 1, 6, 0);
  FillQuad(440, 90, 460, 85, 450, 85, 470, 90, 1, 4, 4);
  FillTriangle(430, 90, 430, 50, 460, 88, 1, 15, 7);
  for (int16_t i = 0; i < 4; ++i) {
    const auto x = static_cast<int16_t>(100 + 120 * i - shift);
    FillOval(x, static_cast<int16_t>(260 + 10 * i), 12, 5, 1, 14, 6);
    FillTriangle(static_cast<int16_t>(x + 10), static_cast<int16_t>(260 + 10 * i),
                 static_cast<int16_t>(x + 20), static_cast<int16_t>(254 + 10 * i),
                 static_cast<int16_t>(x + 20), static_cast<int16_t>(266 + 10 * i), 1, 14, 6);
  }
  FillDecagon(300, 200, 305, 195, 310, 200, 315, 195, 320, 200, 320, 210, 315, 215, 310, 210, 305,
              215, 300, 210, 1, 4, 15);
}

void DrawFrameLike(int16_t shift) {
  DrawFrameBoxes();
  DrawFrameTexts();
  DrawFrameShapes(shift);
}

// Draws frames as the level loop does: into the hidden page, which is then shown, the two pages
// taking turns, the actors moving a little from frame to frame.
template <typename Draw>
void DrawFrames(benchmark::State& state, Draw draw) {
  kortest::OpenPlayScreen();
  if (!gfx::Active()) {
    state.SkipWithError("no driver file found");
    return;
  }
  int16_t shift = 0;
  uint16_t page = 0;
  for (auto _ : state) {
    page = static_cast<uint16_t>(page ^ 1);
    SetActivePage(page);
    draw(shift);
    SetVisualPage(page);
    shift = static_cast<int16_t>((shift + 5) % 100);
    benchmark::DoNotOptimize(gfx::PagePixels(page));
    benchmark::ClobberMemory();
  }
}

// Draws into the page shown, so that every call is drawn as it comes: what the drawing itself costs.
template <typename Draw>
void DrawOnShownPage(benchmark::State& state, Draw draw) {
  kortest::OpenPlayScreen();
  if (!gfx::Active()) {
    state.SkipWithError("no driver file found");
    return;
  }
  int16_t shift = 0;
  for (auto _ : state) {
    draw(shift);
    shift = static_cast<int16_t>((shift + 5) % 100);
    benchmark::DoNotOptimize(gfx::PagePixels(0));
    benchmark::ClobberMemory();
  }
}

void BM_Frame(benchmark::State& state) { DrawFrames(state, DrawFrameLike); }
BENCHMARK(BM_Frame);

// The whole frame and its parts drawn anew, to see where the time of drawing goes.
void BM_FrameDrawn(benchmark::State& state) { DrawOnShownPage(state, DrawFrameLike); }
BENCHMARK(BM_FrameDrawn);

void BM_FrameBoxes(benchmark::State& state) {
  DrawOnShownPage(state, [](int16_t) { DrawFrameBoxes(); });
}
BENCHMARK(BM_FrameBoxes);

void BM_FrameTexts(benchmark::State& state) {
  DrawOnShownPage(state, [](int16_t) { DrawFrameTexts(); });
}
BENCHMARK(BM_FrameTexts);

void BM_FrameShapes(benchmark::State& state) { DrawOnShownPage(state, DrawFrameShapes); }
BENCHMARK(BM_FrameShapes);

// Shapes reaching far off the page cost only their visible part: this stays near a frame's cost.
// Drawn on the page shown, as they come.
void BM_FarOffFrameShapes(benchmark::State& state) {
  kortest::OpenPlayScreen();
  if (!gfx::Active()) {
    state.SkipWithError("no driver file found");
    return;
  }
  const PointType huge[] = {{-32768, -32768}, {32767, -32000}, {30000, 32767}, {-32000, 32000}};
  for (auto _ : state) {
    SetColor(3);
    Line(-32768, -32768, 32767, 32767);
    Line(30000, 10, -30000, 300);
    FillBox(-32768, -32768, 32767, 32767, 1, 2, 3);
    FillPoly(4, huge);
    FillEllipse(-32768, 175, 65535, 65535);
    FillEllipse(32767, -32768, 65535, 100);
    benchmark::DoNotOptimize(gfx::PagePixels(0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FarOffFrameShapes);

// The floor: clearing a 640 x 350 page.
void BM_Memset(benchmark::State& state) {
  static uint8_t page[640 * 350];
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(page, colour++ & 15, sizeof page);
    benchmark::DoNotOptimize(page);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memset);

}  // namespace
