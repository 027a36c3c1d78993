// textfont_data.cpp -- stand-in until the converted font lands.
#include "platform/textfont_data.h"

namespace textfont {
const uint8_t kGlyphs[256][16] = {};
}  // namespace textfont
