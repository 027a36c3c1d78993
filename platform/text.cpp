// text.cpp -- text style and text drawing on the graphics pages.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"

namespace {

struct TextStyle {
  uint16_t font = DefaultFont;
  uint16_t direction = HorizDir;
  uint16_t size = 1;
};

// A stroked font is read once, on first use; a failed read is remembered too, so a missing
// file does not cost a file look-up on every label of every frame.
struct CachedFont {
  bool tried = false;
  std::optional<fonts::StrokeFont> font;
};

struct TextState {
  TextStyle style;
  CachedFont triplex;
  CachedFont small;
  CachedFont bold;
};

TextState& T() {
  static TextState state;
  return state;
}

const fonts::StrokeFont* StrokeFontFor(uint16_t font) {
  CachedFont* slot = nullptr;
  std::string_view file;
  switch (font) {
    case TriplexFont: slot = &T().triplex; file = "TRIP.CHR"; break;
    case SmallFont: slot = &T().small; file = "LITT.CHR"; break;
    case BoldFont: slot = &T().bold; file = "BOLD.CHR"; break;
    default: return nullptr;  // no file of ours has that number
  }
  if (!slot->tried) {
    slot->tried = true;
    if (auto bytes = gfx_internal::ReadGraphicsFile(file)) slot->font = fonts::ParseStrokeFont(*bytes);
  }
  return slot->font ? &*slot->font : nullptr;
}

}  // namespace

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize) {
  T().style = TextStyle{font, direction, charSize};
}

// Only horizontal text is drawn; the game never asks for another direction.
void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  gfx_internal::RequireGraphics();
  raster::Surface& page = gfx_internal::ActiveSurface();
  const uint8_t colour = gfx_internal::DrawColour();
  const TextStyle& style = T().style;
  if (style.font != DefaultFont) {
    if (const fonts::StrokeFont* font = StrokeFontFor(style.font)) {
      fonts::DrawStrokeText(page, *font, fonts::StrokeScale(style.size), x, y, text, colour);
      return;
    }
    // A font that cannot be read comes out in the bitmap font at size 1.
    fonts::DrawBitmapText(page, x, y, 1, text, colour);
    return;
  }
  fonts::DrawBitmapText(page, x, y, style.size, text, colour);
}

namespace gfx {
uint16_t TextFont() { return T().style.font; }
uint16_t TextSize() { return T().style.size; }
}  // namespace gfx

namespace gfx_internal {
void ResetTextStyle() { T().style = TextStyle{}; }
void ForgetFonts() {
  T().triplex = CachedFont{};
  T().small = CachedFont{};
  T().bold = CachedFont{};
}
}  // namespace gfx_internal
