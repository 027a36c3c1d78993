// fonts_limits_test.cpp -- the font format's limits: every shipped font within them, a font just
// inside each one taken, just past it refused as a bad font.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/fonts.h"
#include "support/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A valid font of `glyphs` glyphs (codes 0, 1, ...), each a move and then `strokes - 1` draws
// zig-zagging across its cell, cell height 20 and pen `pen`.
Bytes Font(unsigned glyphs, unsigned strokes, uint8_t pen) {
  Bytes b = {'K', 'S', 'F', 0x1A, 1, 20, pen, static_cast<uint8_t>(glyphs & 0xFF), static_cast<uint8_t>(glyphs >> 8)};
  for (unsigned g = 0; g < glyphs; ++g) {
    b.insert(b.end(), {static_cast<uint8_t>(g), 10, static_cast<uint8_t>(strokes & 0xFF), static_cast<uint8_t>(strokes >> 8)});
    for (unsigned i = 0; i < strokes; ++i) b.insert(b.end(), {static_cast<uint8_t>(i == 0 ? 0 : 1), static_cast<uint8_t>(i % 2 * 10), 20});
  }
  return b;
}

TEST(StrokeFontLimits, JustInsideIsTakenJustPastIsABadFont) {
  struct Case {
    const char* what;
    unsigned glyphs;
    unsigned strokes;
    uint8_t pen;
    bool taken;
  };
  const Case cases[] = {
      {"pen 8", 1, 2, 8, true},
      {"pen 9", 1, 2, 9, false},
      {"256 strokes in a glyph", 1, 256, 0, true},
      {"257 strokes in a glyph", 1, 257, 0, false},
      {"65,535 strokes in a glyph", 1, 65535, 0, false},
      // 84 glyphs of 256 strokes take 64,857 bytes; 85 of them 65,629, past 64 KiB.
      {"a file of 64 KiB or less", 84, 256, 2, true},
      {"a file larger than 64 KiB", 85, 256, 2, false},
      {"256 glyphs of 256 strokes, pen 8", 256, 256, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = Font(c.glyphs, c.strokes, c.pen);
    EXPECT_EQ(fonts::ParseStrokeFont(bytes).has_value(), c.taken);
  }
}

TEST(StrokeFontLimits, EveryShippedFontIsWellInside) {
  for (const char* name : {"TRIP.CHR", "LITT.CHR", "BOLD.CHR"}) {
    SCOPED_TRACE(name);
    std::ifstream in(kortest::SourceDir() + "/drivers/" + name, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_LT(bytes.size(), fonts::kMaxFileBytes / 4);
    const auto font = fonts::ParseStrokeFont(bytes);
    ASSERT_TRUE(font);
    EXPECT_LE(font->pen, 8 / 4);
    for (const auto& glyph : font->glyphs) {
      if (glyph) {
        EXPECT_LE(glyph->strokes.size(), 256u / 3);
      }
    }
  }
}

}  // namespace
