// text.cpp -- text style and text drawing on the graphics pages.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/draw_call.h"
#include "services/fonts.h"
#include "services/frame_cache.h"
#include "services/graph.h"
#include "services/graph_internal.h"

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

// A label's ink, rendered once with the exact glyph routines: a mask (0xFF where the label
// draws) over the ink's bounding box, relative to the text's origin. The colour is laid on at
// drawing time, so one entry serves every colour.
struct Label {
  int left = 0;
  int top = 0;
  int width = 0;  // 0: the label draws nothing
  int height = 0;
  std::vector<uint8_t> mask;
};

// The game draws the same few labels every frame; bounded, and emptied whole when full.
constexpr size_t kMaxLabels = 256;
constexpr size_t kMaxLabelBytes = size_t{4} << 20;
// Bigger labels (huge sizes, very long texts) are drawn directly.
constexpr long long kMaxLabelArea = 1 << 17;

struct TextState {
  TextStyle style;
  CachedFont triplex;
  CachedFont small;
  CachedFont bold;
  std::unordered_map<std::string, Label> labels;
  size_t labelBytes = 0;
  std::string key;  // reused, so a cache hit allocates nothing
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

void ForgetLabels() {
  T().labels.clear();
  T().labelBytes = 0;
}

// Renders draw(surface, originX, originY) into a mask covering [left, right] x [top, bottom]
// relative to the origin, then trims the mask to the ink. Nothing if the box is too big to keep.
template <class Draw>
std::optional<Label> Render(long long left, long long top, long long right, long long bottom,
                            Draw draw) {
  if (right < left || bottom < top) return Label{};
  const long long w = right - left + 1, h = bottom - top + 1;
  if (w > kMaxLabelArea || h > kMaxLabelArea || w * h > kMaxLabelArea) return std::nullopt;
  static std::vector<uint8_t> scratch;
  scratch.assign(static_cast<size_t>(w * h), 0);
  raster::Surface surface{scratch.data(), static_cast<int>(w), static_cast<int>(h)};
  draw(surface, static_cast<int>(-left), static_cast<int>(-top));

  int x0 = surface.width, x1 = -1, y0 = surface.height, y1 = -1;
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* row = scratch.data() + static_cast<size_t>(y) * surface.width;
    for (int x = 0; x < surface.width; ++x) {
      if (!row[x]) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  Label label;
  if (x1 < 0) return label;
  label.left = static_cast<int>(left) + x0;
  label.top = static_cast<int>(top) + y0;
  label.width = x1 - x0 + 1;
  label.height = y1 - y0 + 1;
  label.mask.resize(static_cast<size_t>(label.width) * label.height);
  for (int y = 0; y < label.height; ++y) {
    const uint8_t* from = scratch.data() + static_cast<size_t>(y0 + y) * surface.width + x0;
    std::copy(from, from + label.width, label.mask.data() + static_cast<size_t>(y) * label.width);
  }
  return label;
}

std::optional<Label> RenderBitmap(unsigned size, std::string_view text) {
  const long long cell = 8LL * (size == 0 ? 1 : size);
  const long long length = static_cast<long long>(text.size());
  if (cell > kMaxLabelArea || length > kMaxLabelArea) return std::nullopt;
  return Render(0, 0, cell * length - 1, cell - 1, [&](raster::Surface& s, int x, int y) {
    fonts::DrawBitmapText(s, x, y, size, text, 0xFF);
  });
}

std::optional<Label> RenderStroke(const fonts::StrokeFont& font, fonts::Scale scale,
                                  std::string_view text) {
  if (font.glyphs.size() < 256 || text.size() > static_cast<size_t>(kMaxLabelArea)) return std::nullopt;
  // The box of every stroke point, widened by the pen on each side.
  long long left = 0, top = 0, right = -1, bottom = -1;
  bool any = false;
  int origin = 0;
  for (unsigned char ch : text) {
    const auto& glyph = font.glyphs[ch];
    if (!glyph) continue;
    if (origin > (1 << 24) || origin < -(1 << 24)) return std::nullopt;  // too wide to keep anyway
    for (const fonts::Stroke& st : glyph->strokes) {
      const long long px = fonts::ScaleDesign(origin + st.x, scale);
      const long long py = fonts::ScaleDesign(st.y, scale);
      if (!any) left = right = px, top = bottom = py, any = true;
      left = std::min(left, px), right = std::max(right, px);
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
    origin += glyph->advance;
  }
  if (!any) return Label{};
  const int pen = std::max(fonts::ScaleDesign(font.pen, scale), 1);
  return Render(left - pen, top - pen, right + pen, bottom + pen,
                [&](raster::Surface& s, int x, int y) {
                  fonts::DrawStrokeText(s, font, scale, x, y, text, 0xFF);
                });
}

// Where a label drawn at (x, y) lays its ink.
draw_call::Box LabelBox(const Label& label, int x, int y) {
  if (label.width == 0) return draw_call::Box{};
  const int64_t left = int64_t{x} + label.left, top = int64_t{y} + label.top;
  return draw_call::Box{left, top, left + label.width - 1, top + label.height - 1};
}

// A text drawn without a label: anywhere, as far as the caller can tell.
constexpr draw_call::Box kAnywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// Lays a label's ink in one colour at (x, y), clipped to the page.
void LayLabel(raster::Surface& s, const Label& label, int x, int y, uint8_t colour) {
  const long long left = static_cast<long long>(x) + label.left;
  const long long top = static_cast<long long>(y) + label.top;
  const long long x0 = std::max(left, 0LL), x1 = std::min(left + label.width, static_cast<long long>(s.width));
  const long long y0 = std::max(top, 0LL), y1 = std::min(top + label.height, static_cast<long long>(s.height));
  if (x0 >= x1 || y0 >= y1) return;
  const size_t n = static_cast<size_t>(x1 - x0);
  for (long long yy = y0; yy < y1; ++yy) {
    uint8_t* d = s.pixels + static_cast<size_t>(yy) * s.width + static_cast<size_t>(x0);
    const uint8_t* m = label.mask.data() + static_cast<size_t>(yy - top) * label.width +
                       static_cast<size_t>(x0 - left);
    for (size_t i = 0; i < n; ++i) d[i] = m[i] ? colour : d[i];
  }
}

// The label for (font, size, text), rendered on first use; nothing when it is too big to keep.
template <class RenderFn>
const Label* FindLabel(uint16_t font, uint16_t size, std::string_view text, RenderFn render) {
  TextState& t = T();
  t.key.clear();
  for (uint16_t v : {font, size}) {
    t.key.push_back(static_cast<char>(v & 0xFF));
    t.key.push_back(static_cast<char>(v >> 8));
  }
  t.key.append(text);
  if (auto it = t.labels.find(t.key); it != t.labels.end()) return &it->second;
  std::optional<Label> label = render();
  if (!label) return nullptr;
  if (t.labels.size() >= kMaxLabels || t.labelBytes + label->mask.size() > kMaxLabelBytes) ForgetLabels();
  t.labelBytes += label->mask.size();
  return &t.labels.emplace(t.key, std::move(*label)).first->second;
}

draw_call::Box DrawBitmapLabel(raster::Surface& page, int x, int y, uint16_t size,
                               std::string_view text, uint8_t colour) {
  const Label* label =
      FindLabel(DefaultFont, size, text, [&] { return RenderBitmap(size, text); });
  if (!label) {
    fonts::DrawBitmapText(page, x, y, size, text, colour);
    return kAnywhere;
  }
  LayLabel(page, *label, x, y, colour);
  return LabelBox(*label, x, y);
}

}  // namespace

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize) {
  T().style = TextStyle{font, direction, charSize};
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  gfx_internal::RequireGraphics();
  const TextStyle& style = T().style;
  draw_call::Call c;
  c.kind = draw_call::Kind::kText;
  c.colour = gfx_internal::DrawColour();
  c.font = style.font;
  c.direction = style.direction;
  c.size = style.size;
  c.a[0] = x;
  c.a[1] = y;
  c.text = text;
  frame_cache::Submit(c);
}

namespace gfx {
uint16_t TextFont() { return T().style.font; }
uint16_t TextSize() { return T().style.size; }
}  // namespace gfx

namespace gfx_internal {

// Only horizontal text is drawn; the game never asks for another direction.
draw_call::Box DrawText(raster::Surface& page, const draw_call::Call& c) {
  const int x = c.a[0], y = c.a[1];
  if (c.font != DefaultFont) {
    if (const fonts::StrokeFont* font = StrokeFontFor(c.font)) {
      const fonts::Scale scale = fonts::StrokeScale(c.size);
      const Label* label =
          FindLabel(c.font, c.size, c.text, [&] { return RenderStroke(*font, scale, c.text); });
      if (!label) {
        fonts::DrawStrokeText(page, *font, scale, x, y, c.text, c.colour);
        return kAnywhere;
      }
      LayLabel(page, *label, x, y, c.colour);
      return LabelBox(*label, x, y);
    }
    // A font that cannot be read comes out in the bitmap font at size 1.
    return DrawBitmapLabel(page, x, y, 1, c.text, c.colour);
  }
  return DrawBitmapLabel(page, x, y, c.size, c.text, c.colour);
}

void ResetTextStyle() {
  T().style = TextStyle{};
  ForgetLabels();
}
void ForgetFonts() {
  ForgetLabels();
  T().triplex = CachedFont{};
  T().small = CachedFont{};
  T().bold = CachedFont{};
}
}  // namespace gfx_internal
