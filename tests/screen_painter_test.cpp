// screen_painter_test.cpp -- the painter's rows at every kind of width: its own, twice, three times,
// and widths that are no multiple of the picture's, each buffer pixel the picture pixel under it;
// and a picture painted change by change the same as one painted whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/screen.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"

namespace {

class Painter : public ::testing::Test {
 protected:
  void TearDown() override { kortest::ResetWorld(); }
};

// Columns of every colour in an order that puts every colour beside many others, and a band across.
void PaintColumns() {
  for (int16_t x = 0; x < 640; ++x) {
    SetFillStyle(SolidFill, static_cast<uint16_t>((x * 7 + x / 16) % 16));
    Bar(x, 0, x, 349);
  }
  SetFillStyle(SolidFill, 15);
  Bar(0, 170, 639, 180);
}

// Buffers of every kind of width: the picture's own, twice, three times, and widths that are no
// multiple of it (the default window's 1240 among them), some with the picture off the corner.
struct Target {
  const char* name;
  int w, h;
  screen::Rect dest;
};
const Target kTargets[] = {
    {"own_width", 640, 480, {0, 0, 640, 480}},
    {"twice", 1280, 960, {0, 0, 1280, 960}},
    {"twice_from_an_odd_column", 1283, 700, {1, 3, 1280, 690}},
    {"three_times", 1920, 400, {0, 0, 1920, 400}},
    {"one_column_more", 641, 350, {0, 0, 641, 350}},
    {"odd_width_between", 999, 500, {0, 0, 999, 500}},
    {"the_default_window", 1240, 930, {0, 0, 1240, 930}},
    {"narrower", 333, 250, {5, 0, 321, 250}},
};

TEST_F(Painter, EveryBufferPixelShowsThePicturePixelUnderItsMiddle) {
  kortest::OpenPlayScreen();
  ASSERT_TRUE(gfx::Active());
  PaintColumns();
  const screen::Image picture = screen::Snapshot(crt::ScreenNow(0));
  constexpr int kPad = 3;
  for (const Target& c : kTargets) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> buffer(static_cast<size_t>(c.w + kPad) * c.h, 0xDEADBEEF);
    screen::Painter painter;
    painter.SetTarget(buffer.data(), (c.w + kPad) * 4, c.w, c.h, c.dest, screen::PaletteXrgb());
    (void)painter.Paint(crt::ScreenNow(0));
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
      const uint32_t* row = buffer.data() + static_cast<size_t>(y) * (c.w + kPad);
      for (int x = 0; x < c.w; ++x) {
        const int dx = x - c.dest.x, dy = y - c.dest.y;
        uint32_t want = 0;
        if (dx >= 0 && dx < c.dest.w && dy >= 0 && dy < c.dest.h) {
          const int px = (2 * dx + 1) * picture.width / (2 * c.dest.w);
          const int py = (2 * dy + 1) * picture.height / (2 * c.dest.h);
          want = picture.rgb[static_cast<size_t>(py) * picture.width + px];
        }
        if (row[x] != want && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
      }
      for (int x = c.w; x < c.w + kPad; ++x) ASSERT_EQ(row[x], 0xDEADBEEFu) << "past the row, at " << y;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Changes of every shape (a pixel, a column, parts of rows at either edge, scattered pixels in
// one row) painted one after another into every kind of width give the buffer a whole paint
// gives, and the rectangles returned hold every pixel that changed.
TEST_F(Painter, PaintingOnlyTheChangesGivesWhatPaintingWholeGives) {
  kortest::OpenPlayScreen();
  ASSERT_TRUE(gfx::Active());
  PaintColumns();
  struct Bar4 {
    int16_t x1, y1, x2, y2;
  };
  const Bar4 changes[] = {
      {0, 0, 0, 0},          {639, 349, 639, 349}, {1, 10, 1, 200},   {100, 40, 300, 42},
      {0, 100, 5, 100},      {630, 100, 639, 101}, {20, 300, 20, 300}, {600, 300, 600, 300},
      {320, 0, 321, 349},    {0, 175, 639, 175},
  };
  for (const Target& c : kTargets) {
    SCOPED_TRACE(c.name);
    PaintColumns();
    std::vector<uint32_t> buffer(static_cast<size_t>(c.w) * c.h, 0xDEADBEEF);
    screen::Painter painter;
    painter.SetTarget(buffer.data(), c.w * 4, c.w, c.h, c.dest, screen::PaletteXrgb());
    (void)painter.Paint(crt::ScreenNow(0));
    uint16_t colour = 0;
    for (const Bar4& b : changes) {
      SCOPED_TRACE(std::to_string(b.x1) + "," + std::to_string(b.y1));
      SetFillStyle(SolidFill, colour = static_cast<uint16_t>((colour + 5) % 16));
      Bar(b.x1, b.y1, b.x2, b.y2);
      const auto mid = static_cast<int16_t>(b.x2 / 2);
      Bar(mid, b.y1, mid, b.y1);  // a second change in the same row
      const std::vector<uint32_t> before = buffer;
      const std::vector<screen::Rect> written = painter.Paint(crt::ScreenNow(0));
      std::vector<uint32_t> whole(buffer.size(), 0);
      screen::Painter fresh;
      fresh.SetTarget(whole.data(), c.w * 4, c.w, c.h, c.dest, screen::PaletteXrgb());
      (void)fresh.Paint(crt::ScreenNow(0));
      ASSERT_TRUE(buffer == whole) << "not what a whole paint gives";
      int outside = 0;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const size_t i = static_cast<size_t>(y) * c.w + x;
          if (before[i] == buffer[i]) continue;
          bool in = false;
          for (const screen::Rect& r : written) in = in || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
          if (!in) ++outside;
        }
      }
      EXPECT_EQ(outside, 0) << "changed pixels outside the rectangles returned";
      for (const screen::Rect& r : written) {
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= c.w && r.y + r.h <= c.h);
      }
    }
  }
}

}  // namespace
