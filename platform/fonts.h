// fonts.h -- glyph data: the built-in 8 x 8 bitmap font and the stroked fonts read from .CHR files.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fonts {

// Eight rows of the 8 x 8 glyph for a code page 437 byte, top row first, bit 7 the leftmost pixel.
// Bytes without a glyph of their own give a blank cell.
const uint8_t* Bitmap8x8(uint8_t ch);

// One pen movement of a stroked glyph, in design units at size 4, relative to the top-left corner
// of the character cell, y downwards.
struct Stroke {
  int16_t x;
  int16_t y;
  bool draw;  // false: move the pen to (x, y); true: draw a line from the pen to (x, y)
};

struct StrokeGlyph {
  int16_t advance = 0;  // pen advance in design units
  std::vector<Stroke> strokes;
};

struct StrokeFont {
  int16_t height = 0;  // cell height in design units (capital top to descender bottom)
  std::vector<std::optional<StrokeGlyph>> glyphs;  // 256 entries; empty: the font lacks the byte
};

// Parses the bytes of a .CHR file; nothing on any fault (never reads out of bounds).
std::optional<StrokeFont> ParseStrokeFont(std::span<const uint8_t> bytes);

// Size scaling of stroked fonts: size 1 -> 3/5, 2 -> 2/3, 3 -> 3/4, 4 -> 1, 5 -> 4/3, 6 -> 5/3,
// 7 -> 2, 8 -> 5/2, 9 -> 3, 10 and above -> 4. Size 0 acts as 4.
struct Scale {
  int num;
  int den;
};
Scale StrokeScale(unsigned size);

}  // namespace fonts
