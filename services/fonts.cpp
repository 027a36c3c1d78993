// fonts.cpp -- the stroke font loader, size scaling, and text drawing onto a page.
#include "services/fonts.h"

#include <array>
#include <cstddef>

namespace fonts {
namespace {

// Layout of a .CHR file; docs/font-format.md describes it.
constexpr std::array<uint8_t, 4> kMagic = {'K', 'S', 'F', 0x1A};
constexpr uint8_t kVersion = 1;
constexpr size_t kStrokeSize = 3;
constexpr int kMaxHeight = 127;
constexpr int kMaxAdvance = 127;
// Limits that keep the dearest text the game draws well inside a frame, several times what the
// fonts we ship use (pen 2, 79 strokes in a glyph, 10 KB): a font beyond them is a bad font.
constexpr int kMaxPen = 8;
constexpr unsigned kMaxStrokes = 256;

// Bounds-checked little-endian reader: every read past the end fails instead of reading.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - pos_; }
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool S8(int& v) {
    uint8_t b = 0;
    if (!U8(b)) return false;
    v = b < 0x80 ? b : b - 0x100;
    return true;
  }
  bool U16(unsigned& v) {
    if (Left() < 2) return false;
    v = static_cast<unsigned>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// floor(a / b) for b > 0.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

// Round half up through the floor, so that -0.5 and 0.5 step the same way.
long long Scaled(long long v, Scale scale) {
  return FloorDiv(2 * v * scale.num + scale.den, 2LL * scale.den);
}

}  // namespace

std::optional<StrokeFont> ParseStrokeFont(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxFileBytes) return std::nullopt;
  Reader in(bytes);
  for (uint8_t want : kMagic) {
    uint8_t got = 0;
    if (!in.U8(got) || got != want) return std::nullopt;
  }
  uint8_t version = 0;
  uint8_t height = 0;
  uint8_t pen = 0;
  unsigned count = 0;
  if (!in.U8(version) || !in.U8(height) || !in.U8(pen) || !in.U16(count)) return std::nullopt;
  if (version != kVersion || height < 1 || height > kMaxHeight) return std::nullopt;
  if (pen > kMaxPen || pen > height || count > 256) return std::nullopt;

  StrokeFont font;
  font.height = height;
  font.pen = pen;
  font.glyphs.resize(256);
  for (unsigned g = 0; g < count; ++g) {
    uint8_t code = 0;
    uint8_t advance = 0;
    unsigned strokes = 0;
    if (!in.U8(code) || !in.U8(advance) || !in.U16(strokes)) return std::nullopt;
    if (font.glyphs[code] || advance > kMaxAdvance) return std::nullopt;
    // Checked before reserving, so a lying count cannot make us allocate.
    if (strokes > kMaxStrokes || strokes > in.Left() / kStrokeSize) return std::nullopt;
    StrokeGlyph glyph;
    glyph.advance = advance;
    glyph.strokes.reserve(strokes);
    for (unsigned i = 0; i < strokes; ++i) {
      uint8_t op = 0;
      int x = 0;
      int y = 0;
      if (!in.U8(op) || !in.S8(x) || !in.S8(y)) return std::nullopt;
      // The first stroke must place the pen: a line from nowhere has no start.
      if (op > 1 || (i == 0 && op == 1)) return std::nullopt;
      if (y < 0 || y > height || x < -height || x > advance + height) return std::nullopt;
      glyph.strokes.push_back(
          Stroke{static_cast<int16_t>(x), static_cast<int16_t>(y), op == 1});
    }
    font.glyphs[code] = std::move(glyph);
  }
  if (in.Left() != 0) return std::nullopt;
  return font;
}

Scale StrokeScale(unsigned size) {
  static constexpr Scale kTable[] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                     {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};
  if (size == 0) return kTable[4];
  return size < 10 ? kTable[size] : kTable[10];
}

int ScaleDesign(int v, Scale scale) { return static_cast<int>(Scaled(v, scale)); }

void DrawBitmapText(raster::Surface& s, int x, int y, unsigned size, std::string_view text,
                    uint8_t colour) {
  const long long px = size == 0 ? 1 : size;
  const long long cell = 8 * px;
  // Only the rows that lie on the page are visited, whatever the size.
  const long long rowFirst = y;
  const long long rowLast = rowFirst + cell - 1;
  if (rowLast < 0 || rowFirst >= s.height) return;
  const int visibleTop = static_cast<int>(rowFirst < 0 ? 0 : rowFirst);
  const int visibleBottom = static_cast<int>(rowLast >= s.height ? s.height - 1 : rowLast);

  long long left = x;
  for (unsigned char ch : text) {
    if (left >= s.width) break;
    if (left + cell > 0) {
      const uint8_t* glyph = Bitmap8x8(ch);
      for (int yy = visibleTop; yy <= visibleBottom; ++yy) {
        const uint8_t bits = glyph[(yy - rowFirst) / px];
        for (int c = 0; c < 8;) {
          if (!(bits & (0x80 >> c))) {
            ++c;
            continue;
          }
          int end = c;
          while (end + 1 < 8 && (bits & (0x80 >> (end + 1)))) ++end;
          long long x1 = left + c * px;
          long long x2 = left + (end + 1) * px - 1;
          // The cell is on the page, so both ends are within a cell of it.
          if (x1 < s.width && x2 >= 0) {
            raster::Span(s, static_cast<int>(x1), static_cast<int>(x2), yy, colour);
          }
          c = end + 1;
        }
      }
    }
    left += cell;
  }
}

// A line drawn with a square pen `width` pixels wide: copies side by side across the line's run
// (steep lines widen sideways, flat ones downwards) and a square at each end, so that the
// joints of a curve have no notches.
static void PenLine(raster::Surface& s, int x1, int y1, int x2, int y2, int width, uint8_t colour) {
  if (width <= 1) {
    raster::Line(s, x1, y1, x2, y2, colour);
    return;
  }
  const int from = -(width - 1) / 2;
  const int to = from + width - 1;
  raster::FillRect(s, x1 + from, y1 + from, x1 + to, y1 + to, colour);
  raster::FillRect(s, x2 + from, y2 + from, x2 + to, y2 + to, colour);
  const bool steep = (y2 > y1 ? y2 - y1 : y1 - y2) > (x2 > x1 ? x2 - x1 : x1 - x2);
  for (int k = from; k <= to; ++k) {
    if (steep) {
      raster::Line(s, x1 + k, y1, x2 + k, y2, colour);
    } else {
      raster::Line(s, x1, y1 + k, x2, y2 + k, colour);
    }
  }
}

void DrawStrokeText(raster::Surface& s, const StrokeFont& font, Scale scale, int x, int y,
                    std::string_view text, uint8_t colour) {
  if (font.glyphs.size() < 256) return;
  const int h = font.height;
  const long long scaledPen = Scaled(font.pen, scale);
  const int penWidth = scaledPen > 1 ? static_cast<int>(scaledPen) : 1;
  // A wide pen spills past the cell by up to its width.
  const int reach = penWidth;
  if (y + Scaled(h, scale) + reach < 0 || y - reach >= s.height) return;

  // Glyph origins run in design units from the text's origin and each point is scaled from
  // there, so rounding never accumulates along the text.
  long long origin = 0;
  for (unsigned char ch : text) {
    const auto& glyph = font.glyphs[ch];
    if (!glyph) continue;
    // Strokes reach at most one cell height either side of the glyph's advance.
    const long long boxLeft = x + Scaled(origin - h, scale) - reach;
    if (boxLeft >= s.width) break;
    const long long boxRight = x + Scaled(origin + glyph->advance + h, scale) + reach;
    if (boxRight >= 0) {
      // The glyph box touches the page, so every point is within a few cells of it.
      int penX = 0;
      int penY = 0;
      for (const Stroke& st : glyph->strokes) {
        const int px = static_cast<int>(x + Scaled(origin + st.x, scale));
        const int py = static_cast<int>(y + Scaled(st.y, scale));
        if (st.draw) PenLine(s, penX, penY, px, py, penWidth, colour);
        penX = px;
        penY = py;
      }
    }
    origin += glyph->advance;
  }
}

}  // namespace fonts
