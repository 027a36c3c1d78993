// text.cpp -- text drawing on the graphics pages (minimal stand-in until the font work lands).
#include <cstdint>
#include <string_view>

#include "platform/graph.h"
#include "platform/graph_internal.h"

void SetTextStyle(uint16_t, uint16_t, uint16_t) {}
void OutTextXY(int16_t, int16_t, std::string_view) {}

namespace gfx {
uint16_t TextFont() { return 0; }
uint16_t TextSize() { return 1; }
}  // namespace gfx

namespace gfx_internal {
void ResetTextStyle() {}
void ForgetFonts() {}
}  // namespace gfx_internal
