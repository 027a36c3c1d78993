// textfont.cpp -- 9 x 16 text cells from the 8 x 16 glyphs: the ninth column for line characters.
#include "boundary/textfont.h"

#include "boundary/textfont_data.h"

namespace textfont {

uint16_t Row(uint8_t ch, int r) {
  if (r < 0 || r >= kHeight) return 0;
  uint16_t bits = static_cast<uint16_t>(kGlyphs[ch][r] << 1);
  // Box and line characters join their neighbours: the eighth column repeats into the ninth.
  if (ch >= 0xC0 && ch <= 0xDF && (bits & 2) != 0) bits |= 1;
  return bits;
}

}  // namespace textfont
