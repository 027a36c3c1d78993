// screen_test.cpp -- what the monitor shows: palette, text cells, blinking, cursor, pages, painting.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "boundary/textfont.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"

namespace {

// What the monitor shows `ms` into the run, at its own size, in 0xRRGGBB.
screen::Image Picture(uint64_t ms = 0) { return screen::Snapshot(crt::ScreenNow(ms)); }

// Screen, cursor, colours and host are global state outside the fixture, so the world is reset on
// both sides: a test neither inherits what an earlier one drew nor leaves its own graphics mode or
// key supplier behind.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override { kortest::ResetWorld(); }
  void TearDown() override { kortest::ResetWorld(); }

  // Pixels lie row after row with no gap, so (x, y) is at y * width + x. Nothing checks the range:
  // a test asserts the picture's size before it trusts coordinates near the edge.
  static uint32_t Px(const screen::Image& p, int x, int y) {
    return p.rgb[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
  }
  // Checks the 9 x 16 cell at (column, row) against the glyph of `ch` in the colours given.
  static void ExpectCell(const screen::Image& p, int column, int row, uint8_t ch, uint32_t fg, uint32_t bg) {
    // Column and row count from 1, as in GotoXY, so cell (3, 2) starts at pixel (18, 16). A failed
    // ASSERT here leaves just this helper; the calling test runs on.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 9; ++x) {
        // A glyph row is nine bits with the leftmost pixel highest: x = 0 reads bit 8, x = 8 reads
        // bit 0.
        const bool on = (textfont::Row(ch, y) >> (8 - x)) & 1;
        ASSERT_EQ(Px(p, (column - 1) * 9 + x, (row - 1) * 16 + y), on ? fg : bg)
            << "char 0x" << std::hex << int{ch} << std::dec << " at pixel " << x << "," << y;
      }
    }
  }
};

TEST_F(Screen, Palette) {
  // Colours 8 to 15 are 0 to 7 with 0x55 added to each part, except around 6: it has its green
  // halved to 0x55 and is brown, while 14 is the full yellow.
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen::kColours[static_cast<size_t>(i)], expected[i]) << "colour " << i;
}

TEST_F(Screen, FontHasTheGlyphsTheScreensUse) {
  // Despite its name this counts lit pixels, summed over the glyph's 16 rows, so a full cell gives
  // 144.
  auto rows = [](uint8_t ch) {
    int lit = 0;
    for (int y = 0; y < 16; ++y) lit += __builtin_popcount(textfont::Row(ch, y));
    return lit;
  };
  EXPECT_EQ(rows(' '), 0);
  EXPECT_EQ(rows(0xDB), 16 * 9);  // full block fills the cell, ninth column included
  EXPECT_EQ(rows(0xDF), 8 * 9);   // upper half block
  // The first half matters too: an empty glyph for the light shade would otherwise pass as
  // lighter.
  EXPECT_EQ(rows(0xB0) > 0 && rows(0xB0) < rows(0xB2), true);  // light shade lighter than dark
  for (uint8_t ch : {uint8_t{'A'}, uint8_t{'z'}, uint8_t{'0'}, uint8_t{0xC9}, uint8_t{0xCD}, uint8_t{0x03}})
    EXPECT_GT(rows(ch), 8) << int{ch};
}

TEST_F(Screen, NinthColumnRepeatsOnlyForLineCharacters) {
  struct Case {
    uint8_t ch;
    bool repeats;
  };
  // The repeating range is tried at both its ends, 0xC0 and 0xDF, and just outside them, 0xBF and
  // 0xE0. 0xB3 and 0xB4 are line characters as well, but lie below the range and must not repeat.
  const Case cases[] = {{0xC4, true}, {0xCD, true}, {0xDB, true}, {0xC0, true}, {0xDF, true},
                        {0xB3, false}, {0xB4, false}, {0xE0, false}, {'-', false}, {0xBF, false}};
  for (const Case& c : cases) {
    for (int y = 0; y < 16; ++y) {
      const uint16_t bits = textfont::Row(c.ch, y);
      // Bit 1 is the eighth column and bit 0 the ninth. For a character that does not repeat, the
      // ninth must be blank in each row, whatever the eighth holds.
      const bool eighth = (bits >> 1) & 1;
      const bool ninth = bits & 1;
      ASSERT_EQ(ninth, c.repeats && eighth) << "char 0x" << std::hex << int{c.ch} << " row " << std::dec << y;
    }
  }
}

TEST_F(Screen, TextCellInItsColours) {
  GotoXY(3, 2);
  TextColor(14);
  TextBackground(1);
  Write("A\xC4");
  ASSERT_TRUE(crt::ScreenNow(0).IsText());
  const screen::Image p = Picture();
  // 80 columns of 9 pixels by 25 rows of 16.
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 400);
  ASSERT_EQ(p.rgb.size(), 720u * 400u);
  ExpectCell(p, 3, 2, 'A', 0xFFFF55, 0x0000AA);
  ExpectCell(p, 4, 2, 0xC4, 0xFFFF55, 0x0000AA);
  ExpectCell(p, 5, 2, ' ', 0xAAAAAA, 0x000000);  // untouched cell: grey on black
  EXPECT_EQ(Px(p, 719, 399), 0x000000u);
}

TEST_F(Screen, BlinkingCellsShowTheirCharacterHalfTheTime) {
  // 143 is 128 + 15: the high bit asks for blinking, the rest is the colour. The full block lights
  // its whole cell, so one pixel in the middle tells whether the character is shown or just its
  // red background.
  TextColor(143);  // blinking white
  TextBackground(4);
  Write("\xDB");
  TextColor(15);
  Write("\xDB");   // the same, not blinking
  struct Case {
    uint64_t ms;
    bool on;
  };
  // The phase changes each 250 ms, starting with shown, and both sides of a change are tried. Late
  // in the run it still holds: 10300 / 250 is 41, an odd phase, so hidden.
  const Case cases[] = {{0, true}, {249, true}, {250, false}, {499, false}, {500, true}, {10'300, false}};
  for (const Case& c : cases) {
    const screen::Image p = Picture(c.ms);
    EXPECT_EQ(Px(p, 4, 8), c.on ? 0xFFFFFFu : 0xAA0000u) << c.ms << " ms";
    EXPECT_EQ(Px(p, 9 + 4, 8), 0xFFFFFFu) << c.ms << " ms";
  }
}

TEST_F(Screen, CursorBlinksWhileTheProgramWaitsForAKey) {
  GotoXY(10, 5);
  TextColor(10);
  Write("x");
  GotoXY(10, 5);  // the cursor on the green x, whose glyph leaves rows 14 and 15 blank
  const screen::Image idle = Picture();
  EXPECT_EQ(Px(idle, 9 * 9 + 3, 4 * 16 + 15), 0x000000u);  // not waiting: no cursor

  struct Seen {
    screen::Image on, off;
  } seen;
  // The supplier captures nothing, so it reaches the local pictures through a static pointer,
  // which must be set before ReadKey runs.
  static Seen* out;
  out = &seen;
  // Runs while ReadKey is waiting, the one time the cursor shows, so the pictures have to be taken
  // in here. The Enter pushed last gives ReadKey a key to return with. At 130 ms the cursor is
  // already off, though blinking text would still be shown.
  kortest::Headless().SetKeySupplier([] {
    out->on = Picture(0);
    out->off = Picture(130);
    keyboard::PushChar(13);
    return true;
  });
  (void)ReadKey();
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(Px(seen.on, 9 * 9 + x, 4 * 16 + 14), 0x55FF55u);  // in the cell's own colour
    EXPECT_EQ(Px(seen.on, 9 * 9 + x, 4 * 16 + 15), 0x55FF55u);
    EXPECT_EQ(Px(seen.off, 9 * 9 + x, 4 * 16 + 15), 0x000000u);
    EXPECT_EQ(Px(seen.on, 10 * 9 + x, 4 * 16 + 15), 0x000000u);  // only at the cursor
  }
}

TEST_F(Screen, GraphicsModeShowsTheVisualPage) {
  kortest::OpenPlayScreen();
  ASSERT_TRUE(gfx::Active());
  // The two pages get bars in different places and colours, so each check below proves both that
  // the chosen page is shown and that the other does not come through.
  SetActivePage(1);
  SetFillStyle(SolidFill, 4);
  Bar(10, 10, 20, 20);
  SetActivePage(0);
  SetFillStyle(SolidFill, 14);
  Bar(100, 200, 110, 210);
  SetVisualPage(0);
  ASSERT_FALSE(crt::ScreenNow(0).IsText());
  screen::Image p = Picture();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 350);
  EXPECT_EQ(Px(p, 105, 205), 0xFFFF55u);
  EXPECT_EQ(Px(p, 15, 15), 0x000000u);
  SetVisualPage(1);
  p = Picture();
  EXPECT_EQ(Px(p, 15, 15), 0xAA0000u);
  EXPECT_EQ(Px(p, 105, 205), 0x000000u);
  CloseGraph();
  EXPECT_TRUE(crt::ScreenNow(0).IsText());
  EXPECT_EQ(Picture().width, 720);
}

}  // namespace

// A buffer of its own for the painter: `pad` spare pixels at the end of every row, which must
// stay untouched.
struct Buffer {
  int w, h, pad;
  std::vector<uint32_t> px;
  // The whole buffer, padding included, starts with a marker value, so a pixel the painter never
  // wrote can be told from one it painted black.
  Buffer(int width, int height, int padding = 0)
      : w(width), h(height), pad(padding), px(static_cast<size_t>(width + padding) * height, 0xDEADBEEF) {}
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * (w + pad) + x]; }
  // The row length goes to the painter in bytes, four per pixel, and includes the padding. The
  // painter writes through this raw pointer at each later Paint, so the buffer must outlive its
  // use and px must not be resized.
  void Aim(screen::Painter& p, screen::Rect dest, const screen::Palette& palette = screen::PaletteXrgb()) {
    p.SetTarget(px.data(), (w + pad) * 4, w, h, dest, palette);
  }
};

TEST_F(Screen, FourToThreeIsTheLargestRectangleInTheMiddle) {
  struct Case {
    int w, h;
    screen::Rect want;
  };
  // 1000 x 600 is limited by its height: 600 * 4 / 3 = 800 wide, leaving 100 on each side. With
  // 1281 the odd spare column goes to the right, as 1 / 2 is 0. At 1 x 1 the height rounds down to
  // 0, so an empty rectangle is a possible result.
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},   {1000, 600, {100, 0, 800, 600}}, {800, 800, {0, 100, 800, 600}},
      {1281, 960, {0, 0, 1280, 960}}, {1, 1, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    const screen::Rect r = screen::FitFourThree(c.w, c.h);
    EXPECT_TRUE(r.x == c.want.x && r.y == c.want.y && r.w == c.want.w && r.h == c.want.h)
        << c.w << "x" << c.h << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
}

TEST_F(Screen, PixelExactGivesWholeBlocksOfTheFourToThreeShape) {
  struct Case {
    int w, h, pw, ph;
    screen::Rect want;
    const char* why;
  };
  // A 640 x 350 picture shown at 4:3 needs pixels 480 / 350 = 1.37 times as high as wide. Blocks
  // of 2 x 3 (1.5) and 4 x 5 (1.25) are within a tenth of that. In 3840 x 2160 blocks of 5 x 6
  // would fit as well, but at 1.2 they are too squat.
  const Case cases[] = {
      {1920, 1080, 640, 350, {320, 15, 1280, 1050}, "2 x 3: within a tenth of the 1 x 1.37 shape"},
      {2560, 1440, 640, 350, {320, 20, 1920, 1400}, "3 x 4, not the squat 4 x 4"},
      {3840, 2160, 640, 350, {640, 205, 2560, 1750}, "4 x 5, the largest within a tenth"},
      {1280, 960, 640, 350, {0, 130, 1280, 700}, "2 x 3 does not fit: 2 x 2 beats the as squat 1 x 1"},
      {1280, 1024, 640, 480, {0, 32, 1280, 960}, "square pixels: 2 x 2"},
      {1440, 1080, 720, 400, {0, 140, 1440, 800}, "text: 2 x 3 does not fit, so 2 x 2"},
      {800, 600, 640, 350, {80, 125, 640, 350}, "1 x 1"},
      {600, 400, 640, 350, {33, 0, 533, 400}, "too small for one pixel each: 4:3"},
  };
  for (const Case& c : cases) {
    const screen::Rect r = screen::FitPixelExact(c.w, c.h, c.pw, c.ph);
    EXPECT_TRUE(r.x == c.want.x && r.y == c.want.y && r.w == c.want.w && r.h == c.want.h)
        << c.why << ": " << c.w << "x" << c.h << " gives " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    // The fallback for a window too small for the picture is a plain 4:3 rectangle, 533 wide for a
    // picture of 640, and is no whole multiple of it.
    if (r.w >= c.pw) {
      EXPECT_EQ(r.w % c.pw, 0) << c.why;
      EXPECT_EQ(r.h % c.ph, 0) << c.why;
    }
  }
}

TEST_F(Screen, PaintsThePictureScaledIntoItsRectangleWithBlackBars) {
  kortest::OpenPlayScreen();
  // Red fills the top left quarter and yellow the bottom right, the others staying black, so a
  // picture mirrored or shifted either way gives wrong pixels.
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 319, 174);
  SetFillStyle(SolidFill, 14);
  Bar(320, 175, 639, 349);
  Buffer b(500, 300, 7);
  screen::Painter painter;
  b.Aim(painter, screen::FitFourThree(500, 300));  // 400 x 300 from x 50
  const auto& spans = painter.Paint(crt::ScreenNow(0));
  // A first paint has nothing to compare with, so it reports the full height as one rectangle.
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].y, 0);
  EXPECT_EQ(spans[0].h, 300);
  const screen::Image pic = Picture();
  int wrong = 0;
  for (int y = 0; y < 300; ++y) {
    // The picture starts at x 50 and is 400 wide: buffer column 50 shows picture column 1 * 640 /
    // 800 = 0, and column 449 shows 799 * 640 / 800 = 639, the last.
    for (int x = 0; x < 500; ++x) {
      // Nearest neighbour: the picture pixel under the middle of each buffer pixel.
      const uint32_t want = x < 50 || x >= 450 ? 0 : Px(pic, (2 * (x - 50) + 1) * 640 / 800, (2 * y + 1) * 350 / 600);
      // Four wrong pixels at most are named, but the count goes on, so the check at the end gives
      // the full extent.
      if (b.At(x, y) != want && ++wrong < 5) ADD_FAILURE() << x << "," << y << ": 0x" << std::hex << b.At(x, y);
    }
    for (int x = 500; x < 507; ++x) ASSERT_EQ(b.At(x, y), 0xDEADBEEFu) << "the row's padding was written";
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Screen, PaintsOnlyTheRowsAndColumnsThatChanged) {
  kortest::OpenPlayScreen();
  Buffer b(640, 480);
  screen::Painter painter;
  b.Aim(painter, screen::Rect{0, 0, 640, 480});  // each of the 350 rows on one or two rows
  (void)painter.Paint(crt::ScreenNow(0));
  EXPECT_TRUE(painter.Paint(crt::ScreenNow(0)).empty()) << "nothing changed";

  SetFillStyle(SolidFill, 12);
  Bar(10, 100, 20, 101);  // picture rows 100 and 101
  Bar(10, 349, 10, 349);  // and the last one
  const auto spans = painter.Paint(crt::ScreenNow(0));
  ASSERT_EQ(spans.size(), 2u);
  // Picture row y shows on the buffer rows whose middles fall in it.
  // Buffer row y shows picture row (2y + 1) * 350 / 960: rows 137 to 139 show rows 100 and 101.
  EXPECT_EQ(spans[0].y, 137);
  EXPECT_EQ(spans[0].h, 3);
  // At 640 wide, columns map one to one, so picture columns 10 to 20 are x 10 and width 11.
  EXPECT_EQ(spans[0].x, 10);  // the columns changed, not the whole row
  EXPECT_EQ(spans[0].w, 11);
  // Picture row 349 falls on buffer row 479 alone: 959 * 350 / 960 is 349, while row 478 still
  // gives 348.
  EXPECT_EQ(spans[1].y + spans[1].h, 480);
  EXPECT_EQ(spans[1].w, 1);
  EXPECT_EQ(b.At(15, 139), 0xFF5555u);
  EXPECT_EQ(b.At(15, 140), 0x000000u);
  EXPECT_EQ(b.At(10, 479), 0xFF5555u);
  EXPECT_EQ(b.At(11, 479), 0x000000u);

  // After Forget the next paint is whole, though the picture has not changed since the last one.
  painter.Forget();
  const auto all = painter.Paint(crt::ScreenNow(0));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].h, 480);
  // Back in text mode the picture is 720 x 400 instead of 640 x 350, so the rows painted before
  // cannot be compared with the new ones.
  CloseGraph();
  const auto text = painter.Paint(crt::ScreenNow(0));
  ASSERT_EQ(text.size(), 1u) << "another picture size is painted whole";
  EXPECT_EQ(text[0].h, 480);
}

TEST_F(Screen, PaintsInTheBuffersOwnPixelFormat) {
  // Clearing fills the text screen with the red background, so whichever picture pixel the tenfold
  // reduction picks, the sample is red.
  TextBackground(4);
  ClrScr();
  Buffer b(72, 40);
  screen::Painter painter;
  b.Aim(painter, screen::Rect{0, 0, 72, 40}, screen::PaletteRgbaBytes());
  (void)painter.Paint(crt::ScreenNow(0));
  uint8_t bytes[4];
  const uint32_t pixel = b.At(1, 1);
  // Copied out in memory order rather than shifted out of the number, so the expected red, green,
  // blue, alpha order does not depend on the machine's byte order.
  std::memcpy(bytes, &pixel, 4);
  EXPECT_EQ(bytes[0], 0xAA);  // red
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0xFF);  // opaque
}

// Without SetTarget there is nowhere to write, and Paint must answer with an empty list.
TEST_F(Screen, APainterWithoutABufferPaintsNothing) {
  screen::Painter painter;
  EXPECT_TRUE(painter.Paint(crt::ScreenNow(0)).empty());
}
