// textfont.h -- the 9 x 16 code page 437 font of the text screen.
#pragma once
#include <cstdint>

namespace textfont {

constexpr int kWidth = 9;
constexpr int kHeight = 16;

// Row r of the glyph of CP437 byte ch: bit 8 is the leftmost of the nine columns.
uint16_t Row(uint8_t ch, int r);

}  // namespace textfont
