// fonts.h -- glyph data: the built-in 8 x 8 bitmap font and the stroked fonts read from .CHR files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/raster.h"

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
  int16_t pen = 0;     // pen width in design units; 0 draws 1-pixel lines at every size
  std::vector<std::optional<StrokeGlyph>> glyphs;  // 256 entries; empty: the font lacks the byte
};

// The largest .CHR file there may be (docs/font-format.md gives every limit of the format).
constexpr size_t kMaxFileBytes = 64 * 1024;

// Parses the bytes of a .CHR file; nothing on any fault (never reads out of bounds).
std::optional<StrokeFont> ParseStrokeFont(std::span<const uint8_t> bytes);

// Size scaling of stroked fonts: size 1 -> 3/5, 2 -> 2/3, 3 -> 3/4, 4 -> 1, 5 -> 4/3, 6 -> 5/3,
// 7 -> 2, 8 -> 5/2, 9 -> 3, 10 and above -> 4. Size 0 acts as 4.
struct Scale {
  int num;
  int den;
};
Scale StrokeScale(unsigned size);
// A design-unit distance v at that scale in pixels, rounded half up (also for negative v).
int ScaleDesign(int v, Scale scale);

// Draw text with its top-left corner at (x, y), clipped to the surface; glyphs wholly off the
// surface cost nothing. Used by OutTextXY, and by tests on small surfaces.
// Bitmap cells are 8 * size pixels; size 0 draws as 1.
void DrawBitmapText(raster::Surface& s, int x, int y, unsigned size, std::string_view text,
                    uint8_t colour);
// Bytes the font lacks are skipped without advancing.
void DrawStrokeText(raster::Surface& s, const StrokeFont& font, Scale scale, int x, int y,
                    std::string_view text, uint8_t colour);

}  // namespace fonts
