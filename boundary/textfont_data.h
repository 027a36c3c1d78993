// textfont_data.h -- the 8 x 16 glyphs of the 256 code page 437 bytes (made by tools/vgafont).
#pragma once
#include <cstdint>

namespace textfont {
// kGlyphs[ch][row], bit 7 the leftmost column.
extern const uint8_t kGlyphs[256][16];
}  // namespace textfont
