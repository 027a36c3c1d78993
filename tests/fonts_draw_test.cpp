// fonts_draw_test.cpp -- bitmap and stroke text drawn onto small pages, checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/fonts.h"
#include "support/fixture.h"
#include "support/page.h"

namespace {

using kortest::Page;

// Reads the whole file as bytes and parses it. A refused font is reported under its file name and
// replaced by an empty one, since a fatal assertion cannot be used in a function that returns a
// value.
fonts::StrokeFont LoadFont(const char* file) {
  std::ifstream in(kortest::SourceDir() + "/drivers/" + file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto font = fonts::ParseStrokeFont(bytes);
  EXPECT_TRUE(font) << file;
  return font ? *font : fonts::StrokeFont{};
}

// A hand-made font: '|' a vertical line, '.' a single point, both 4 units apart.
fonts::StrokeFont BarFont(int16_t pen) {
  fonts::StrokeFont f;
  f.height = 8;
  f.pen = pen;
  // One slot for each character code. Slots left unset are missing glyphs, which the test of
  // skipped glyphs relies on.
  f.glyphs.resize(256);
  f.glyphs['|'] = fonts::StrokeGlyph{4, {{1, 0, false}, {1, 7, true}}};
  // The move and the draw end on the same spot; a line of no length is how a single point is made.
  f.glyphs['.'] = fonts::StrokeGlyph{4, {{1, 6, false}, {1, 6, true}}};
  return f;
}

TEST(BitmapFont, CapitalAHasItsApexCrossbarAndLegs) {
  Page p(8, 8);
  fonts::DrawBitmapText(p.surface, 0, 0, 1, "A", 15);
  // Each byte is one row, with its top bit as the leftmost pixel: x = 2 tests 0x80 >> 2 = 0x20.
  const uint8_t* rows = fonts::Bitmap8x8('A');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p.At(x, y) != 0, bool(rows[y] & (0x80 >> x))) << x << "," << y;
  EXPECT_EQ(p.At(2, 0), 15);  // apex
  EXPECT_EQ(p.At(0, 4), 15);  // crossbar, both ends
  EXPECT_EQ(p.At(5, 4), 15);
  EXPECT_EQ(p.At(2, 6), 0);   // open between the legs
  EXPECT_EQ(p.At(0, 6), 15);
  EXPECT_EQ(p.At(5, 6), 15);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(p.At(x, 7), 0);  // row 7 is left to descenders
}

TEST(BitmapFont, GlyphsCoverPrintableAsciiAndBlocksOnly) {
  for (int c = 0; c < 256; ++c) {
    const uint8_t* g = fonts::Bitmap8x8(static_cast<uint8_t>(c));
    int lit = 0;
    for (int r = 0; r < 8; ++r) lit += g[r] != 0;
    // Space and 0x7F are blank though they have entries, and every one of the 256 codes must give
    // eight readable rows.
    const bool shown = (c > 0x20 && c < 0x7F) || c == 0xDB || c == 0xDC || c == 0xDF;
    EXPECT_EQ(lit > 0, shown) << "byte " << c;
  }
  const uint8_t* full = fonts::Bitmap8x8(0xDB);
  const uint8_t* lower = fonts::Bitmap8x8(0xDC);
  const uint8_t* upper = fonts::Bitmap8x8(0xDF);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(full[r], 0xFF);
    EXPECT_EQ(lower[r], r >= 4 ? 0xFF : 0);
    EXPECT_EQ(upper[r], r < 4 ? 0xFF : 0);
  }
}

TEST(BitmapFont, SizeZeroDrawsLikeSizeOne) {
  Page a(40, 10), b(40, 10);
  fonts::DrawBitmapText(a.surface, 1, 1, 0, "TLEN", 15);
  fonts::DrawBitmapText(b.surface, 1, 1, 1, "TLEN", 15);
  EXPECT_EQ(a.Picture(), b.Picture());
  // Two empty pages would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(a.Lit(), 0);
}

TEST(BitmapFont, SizeScalesEachPixelToABlockAndTheAdvance) {
  // Two glyphs of 8 by 8 fill 16 by 8, and three times that is 48 by 24. Pixel (25, 4) must match
  // (8, 1), the first column of the second glyph, so the advance has to scale as well.
  Page one(16, 8), three(48, 24);
  fonts::DrawBitmapText(one.surface, 0, 0, 1, "Ab", 7);
  fonts::DrawBitmapText(three.surface, 0, 0, 3, "Ab", 7);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(three.At(x, y), one.At(x / 3, y / 3)) << x << "," << y;
}

TEST(BitmapFont, ClipsAtEveryEdgeAndSkipsOffPageText) {
  // Drawn partly off each edge: exactly the on-page part of the same text appears.
  Page big(64, 40);
  // The reference copy covers x 20 to 51 and y 16 to 31, wholly on the page. Each case moves it
  // over an edge: -25 starts it at x -5, and 30 makes it run from 50 to 81.
  fonts::DrawBitmapText(big.surface, 20, 16, 2, "Wq", 9);
  struct Case {
    int dx, dy;
  };
  const Case cases[] = {{-25, 0}, {30, 0}, {0, -20}, {0, 20}, {-30, -22}};
  for (const Case& c : cases) {
    Page small(64, 40);
    fonts::DrawBitmapText(small.surface, 20 + c.dx, 16 + c.dy, 2, "Wq", 9);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x) {
        // Takes the pixel back to its place in the reference; whatever falls outside the reference
        // page must be blank.
        const int sx = x - c.dx, sy = y - c.dy;
        const uint8_t want = sx >= 0 && sx < 64 && sy >= 0 && sy < 40 ? big.At(sx, sy) : 0;
        ASSERT_EQ(small.At(x, y), want) << c.dx << "," << c.dy << " at " << x << "," << y;
      }
  }
  Page none(64, 40);
  fonts::DrawBitmapText(none.surface, -32768, 0, 1, "far left", 15);
  fonts::DrawBitmapText(none.surface, 32767, 0, 1, "far right", 15);
  fonts::DrawBitmapText(none.surface, 0, -8, 1, "just above", 15);
  fonts::DrawBitmapText(none.surface, 0, 40, 65535, "huge, below", 15);
  // The glyphs are 524280 rows tall and end on row -1, just short of the page. Positions must
  // therefore be worked out in more than 16 bits.
  fonts::DrawBitmapText(none.surface, 0, -8 * 65535, 65535, "huge, above", 15);
  EXPECT_EQ(none.Lit(), 0);
}

TEST(BitmapFont, HugeSizeFillsThePageFromAFullBlock) {
  Page p(30, 20);
  // The block runs from -100 to beyond 524000 both ways, so it covers all 600 pixels. Filling it
  // without clipping first would take some 270 thousand million steps.
  fonts::DrawBitmapText(p.surface, -100, -100, 65535, "\xDB", 4);
  EXPECT_EQ(p.Lit(), 30 * 20);
}

TEST(StrokeFont, MissingGlyphIsSkippedWithoutAdvance) {
  const fonts::StrokeFont f = BarFont(0);
  Page with(24, 8), without(24, 8);
  fonts::DrawStrokeText(with.surface, f, fonts::StrokeScale(4), 0, 0, "|x|", 15);
  fonts::DrawStrokeText(without.surface, f, fonts::StrokeScale(4), 0, 0, "||", 15);
  EXPECT_EQ(with.Picture(), without.Picture());
  EXPECT_EQ(with.At(1, 0), 15);
  EXPECT_EQ(with.At(5, 7), 15);  // the second bar right after the first
}

TEST(StrokeFont, PointsScaleFromTheTextOrigin) {
  // Ten bars at size 1 (3/5): bar i at round((4 i + 1) * 3 / 5). Rounding each advance (4 -> 2)
  // would leave the last bar at 22 instead of 25.
  const fonts::StrokeFont f = BarFont(0);
  Page p(40, 8);
  fonts::DrawStrokeText(p.surface, f, fonts::StrokeScale(1), 3, 1, "||||||||||", 15);
  // The text starts at x 3. Bar 3 is at 13 * 3 / 5 = 7.8, rounded to 8, so column 11; bar 9 is at
  // 37 * 3 / 5 = 22.2, rounded to 22, so column 25.
  const int want[] = {4, 6, 8, 11, 13, 16, 18, 20, 23, 25};
  std::string row, expected(40, '.');
  for (int x = 0; x < 40; ++x) row += p.At(x, 1) ? '#' : '.';
  for (int x : want) expected[static_cast<size_t>(x)] = '#';
  EXPECT_EQ(row, expected);
  EXPECT_EQ(p.At(25, 1 + 4), 15);  // 7 * 3 / 5 = 4.2: the bars end on row 5
  EXPECT_EQ(p.At(25, 1 + 5), 0);
}

TEST(StrokeFont, WidePenWidensLinesAndSquaresPoints) {
  const fonts::StrokeFont f = BarFont(1);
  Page p(40, 40);
  // Size 10 is 4x: the pen is 4 pixels, the bar at x 4 spans 3..6, the point a 4 x 4 square.
  fonts::DrawStrokeText(p.surface, f, fonts::StrokeScale(10), 0, 0, "|.", 15);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(p.At(x, 10) != 0, x >= 3 && x <= 6) << x;
  int square = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 16; x < 40; ++x) square += p.At(x, y) ? 1 : 0;
  // The point's glyph starts after one advance, at 4 * 4 = 16. Its centre is x 16 + 4 = 20, y 6 *
  // 4 = 24, and the pen covers 19 to 22 by 23 to 26; the two checks below are opposite corners.
  EXPECT_EQ(square, 16);
  EXPECT_EQ(p.At(16 + 3, 24 - 1), 15);
  EXPECT_EQ(p.At(16 + 6, 24 + 2), 15);
}

TEST(StrokeFont, OffPageTextDrawsNothing) {
  const fonts::StrokeFont f = LoadFont("TRIP.CHR");
  Page p(50, 30);
  // 255 wide letters make the text long, yet at 4x it must end before x 0 when it starts at
  // -25000.
  const std::string text(255, 'W');
  for (int x : {-32768, -25000, 50, 32767})
    fonts::DrawStrokeText(p.surface, f, fonts::StrokeScale(10), x, 0, text, 15);
  for (int y : {-32768, -200, 30, 32767})
    fonts::DrawStrokeText(p.surface, f, fonts::StrokeScale(10), 0, y, text, 15);
  EXPECT_EQ(p.Lit(), 0);
  // The same text starting far to the left still reaches the page.
  fonts::DrawStrokeText(p.surface, f, fonts::StrokeScale(4), -400, 0, text, 15);
  EXPECT_GT(p.Lit(), 0);
}

// The small font's blocks are solid, so the parachutists' canopy and body show as shapes.
void ExpectSolidJoinedBlocks(const fonts::StrokeFont& f, unsigned size) {
  const fonts::Scale s = fonts::StrokeScale(size);
  for (int block : {0xDB, 0xDC, 0xDF}) {
    // A fatal check returns from this helper only, so the caller can go on with its next size.
    ASSERT_TRUE(f.glyphs[block]);
    Page p(64, 20);
    const std::string text(3, static_cast<char>(block));
    // Starting at 2,2 leaves a margin, so that a pixel drawn too far left or up would widen the
    // box found below.
    fonts::DrawStrokeText(p.surface, f, s, 2, 2, text, 2);
    // The lit pixels form one solid rectangle as wide as three advances.
    int x0 = 64, x1 = -1, y0 = 20, y1 = -1;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 64; ++x)
        if (p.At(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    // With nothing lit, x0 is still 64 and x1 still -1, and this fails before the box is used.
    ASSERT_LE(x0, x1) << int(block);
    // The box around the lit pixels has as many cells as there are lit pixels only when it has no
    // gap.
    EXPECT_EQ(p.Lit(), (x1 - x0 + 1) * (y1 - y0 + 1)) << "block " << int(block) << " has holes";
    EXPECT_EQ(x0, 2);
    // Three advances cover design units 0 to 3 * advance - 1. The last unit is scaled as one
    // distance, so rounding does not add up from block to block.
    EXPECT_EQ(x1, 2 + fonts::ScaleDesign(3 * f.glyphs[block]->advance - 1, s));
  }
}

TEST(SmallFontBlocks, AreFilledAndJoinSideBySide) {
  const fonts::StrokeFont f = LoadFont("LITT.CHR");
  struct Case {
    unsigned size;
  };
  const Case cases[] = {{1}, {2}, {3}, {4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    ExpectSolidJoinedBlocks(f, c.size);  // a fatal failure ends only this size
  }
}

TEST(SmallFontBlocks, HalvesSplitTheFullBlock) {
  const fonts::StrokeFont f = LoadFont("LITT.CHR");
  Page full(10, 14), lower(10, 14), upper(10, 14);
  fonts::DrawStrokeText(full.surface, f, fonts::StrokeScale(4), 0, 0, "\xDB", 1);
  fonts::DrawStrokeText(lower.surface, f, fonts::StrokeScale(4), 0, 0, "\xDC", 1);
  fonts::DrawStrokeText(upper.surface, f, fonts::StrokeScale(4), 0, 0, "\xDF", 1);
  // Equal counts, no shared pixel and a union that matches the full block together prove an exact
  // split, with no row lost or drawn twice at the middle.
  EXPECT_EQ(lower.Lit() + upper.Lit(), full.Lit());
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_FALSE(lower.At(x, y) && upper.At(x, y)) << x << "," << y;
      EXPECT_EQ(full.At(x, y) != 0, lower.At(x, y) || upper.At(x, y)) << x << "," << y;
    }
}

}  // namespace
