// screen.cpp -- what the monitor shows, and painting it into a host's buffer.
#include "boundary/screen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "boundary/textfont.h"

namespace screen {

const std::array<uint32_t, 16> kColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Palette MakePalette(uint32_t (*pack)(uint32_t rgb, void* context), void* context) {
  Palette p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = pack(kColours[i], context);
  return p;
}

Palette PaletteXrgb() { return kColours; }

Palette PaletteRgbaBytes() {
  return MakePalette(
      [](uint32_t rgb, void*) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                  static_cast<uint8_t>(rgb), 0xFF};
        uint32_t pixel;
        std::memcpy(&pixel, bytes, sizeof pixel);
        return pixel;
      },
      nullptr);
}

namespace {

constexpr int kCellWidth = textfont::kWidth;
constexpr int kCellHeight = textfont::kHeight;
constexpr int kCells = kTextColumns * kTextRows;
static_assert(kTextColumns * kCellWidth == kTextWidth && kTextRows * kCellHeight == kTextHeight);

// What the adapter was last told to show.
struct Adapter {
  bool graphics = false;
  const uint8_t* page = nullptr;
  int width = 0, height = 0;
};
Adapter& Shown() {
  static Adapter adapter;
  return adapter;
}

// The text screen drawn as colour indices, redrawn only when what it shows has changed.
struct TextImage {
  bool valid = false;
  uint8_t cells[2 * kCells];
  bool blinkOn = false, cursorOn = false;
  int cursorColumn = 0, cursorRow = 0;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kTextWidth) * kTextHeight);

  const uint8_t* Update(const TextMemory& text, uint64_t millis) {
    bool anyBlink = false;
    for (int i = 0; i < kCells && !anyBlink; ++i) anyBlink = (text.cells[2 * i + 1] & 0x80) != 0;
    // A blink phase matters only where something blinks.
    const bool blink = anyBlink && millis % kBlinkPeriodMs < kBlinkPeriodMs / 2;
    const bool cursor = text.cursorShown && millis % kCursorPeriodMs < kCursorPeriodMs / 2;
    const int column = text.cursorColumn, row = text.cursorRow;
    if (valid && blink == blinkOn && cursor == cursorOn && (!cursor || (column == cursorColumn && row == cursorRow)) &&
        std::memcmp(cells, text.cells, sizeof cells) == 0) {
      return pixels.data();
    }
    valid = true;
    std::memcpy(cells, text.cells, sizeof cells);
    blinkOn = blink;
    cursorOn = cursor;
    cursorColumn = column;
    cursorRow = row;
    for (int r = 0; r < kTextRows; ++r) {
      for (int c = 0; c < kTextColumns; ++c) {
        const uint8_t ch = cells[2 * (r * kTextColumns + c)], attr = cells[2 * (r * kTextColumns + c) + 1];
        const auto fg = static_cast<uint8_t>(attr & 0x0F);
        const auto bg = static_cast<uint8_t>((attr >> 4) & 0x07);
        const bool hidden = (attr & 0x80) != 0 && !blinkOn;
        const bool cursorHere = cursorOn && c + 1 == cursorColumn && r + 1 == cursorRow;
        for (int y = 0; y < kCellHeight; ++y) {
          uint16_t bits = hidden ? 0 : textfont::Row(ch, y);
          if (cursorHere && y >= kCellHeight - 2) bits = 0x1FF;  // an underline cursor
          uint8_t* px = &pixels[static_cast<size_t>(r * kCellHeight + y) * kTextWidth +
                                static_cast<size_t>(c * kCellWidth)];
          for (int x = 0; x < kCellWidth; ++x) px[x] = (bits >> (kCellWidth - 1 - x)) & 1 ? fg : bg;
        }
      }
    }
    return pixels.data();
  }
};

TextImage& Text() {
  static TextImage image;
  return image;
}

// Rows of a mode without pages.
const uint8_t* BlackRow() {
  static const std::vector<uint8_t> row(4096, 0);
  return row.data();
}

}  // namespace

const uint8_t* Screen::Row(int y) const {
  if (text_ && !drawn_) {
    pixels_ = Text().Update(memory_, millis_);
    drawn_ = true;
  }
  return pixels_ != nullptr ? pixels_ + static_cast<size_t>(y) * static_cast<size_t>(width_) : BlackRow();
}

void ShowGraphicsPage(const uint8_t* page, int width, int height) {
  Shown() = Adapter{true, page, width, height};
}

void ShowTextScreen() { Shown() = Adapter{}; }

const Screen& Capture(const TextMemory& text, uint64_t millis) {
  static Screen s;
  const Adapter& a = Shown();
  if (a.graphics && a.width > 0 && a.height > 0) {
    s.text_ = false;
    s.width_ = a.width;
    s.height_ = a.height;
    s.pixels_ = a.page;
  } else {
    s.text_ = true;
    s.width_ = kTextWidth;
    s.height_ = kTextHeight;
    s.memory_ = text;
    s.millis_ = millis;
    s.drawn_ = false;
    s.pixels_ = nullptr;
  }
  return s;
}

Rect FitFourThree(int w, int h) {
  Rect r{0, 0, w, h};
  if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
    r.w = static_cast<int>(static_cast<int64_t>(h) * 4 / 3);
    r.x = (w - r.w) / 2;
  } else {
    r.h = static_cast<int>(static_cast<int64_t>(w) * 3 / 4);
    r.y = (h - r.h) / 2;
  }
  return r;
}

Rect FitPixelExact(int w, int h, int pictureW, int pictureH) {
  if (pictureW <= 0 || pictureH <= 0 || pictureW > w || pictureH > h) return FitFourThree(w, h);
  // A pixel's height over its width on the 4:3 monitor.
  const double tall = (static_cast<double>(pictureW) * 3.0) / (static_cast<double>(pictureH) * 4.0);
  const int mostDown = h / pictureH;
  // The largest blocks within a tenth of that shape; if none fits, the nearest shape, largest.
  constexpr double kNearEnough = 0.10;
  int bestX = 0, bestY = 0;
  double bestError = 0;
  for (int across = 1; static_cast<int64_t>(across) * pictureW <= w; ++across) {
    const int down = std::clamp(static_cast<int>(std::lround(across * tall)), 1, mostDown);
    const double error = std::fabs(static_cast<double>(down) / across - tall) / tall;
    const bool better = bestX == 0 || (error <= kNearEnough ? true : bestError > kNearEnough && error <= bestError + 1e-9);
    if (better) {
      bestX = across;
      bestY = down;
      bestError = error;
    }
  }
  const int rw = bestX * pictureW, rh = bestY * pictureH;
  return Rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

void Painter::SetTarget(void* pixels, int pitch, int w, int h, Rect dest, const Palette& palette) {
  pixels_ = static_cast<uint8_t*>(pixels);
  pitch_ = pitch;
  w_ = w;
  h_ = h;
  // Whatever part of dest lies outside the buffer is not painted.
  dest.w = std::max(0, std::min(dest.w, w - dest.x));
  dest.h = std::max(0, std::min(dest.h, h - dest.y));
  dest_ = dest;
  palette_ = palette;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    const uint32_t two[2] = {palette[i >> 4], palette[i & 15]};
    std::memcpy(&pairs_[i], two, sizeof two);
  }
  laidW_ = laidH_ = 0;
  whole_ = true;
}

uint32_t* Painter::BufferRow(int y) const {
  return reinterpret_cast<uint32_t*>(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_);
}

// Which picture column and row each pixel of dest shows: the one under the pixel's middle.
void Painter::Layout(int pictureWidth, int pictureHeight) {
  laidW_ = pictureWidth;
  laidH_ = pictureHeight;
  const auto sample = [](int i, int from, int to) {
    return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * from / (2 * static_cast<int64_t>(to)));
  };
  columns_.resize(static_cast<size_t>(dest_.w));
  for (int x = 0; x < dest_.w; ++x) columns_[static_cast<size_t>(x)] = sample(x, pictureWidth, dest_.w);
  repeat_ = pictureWidth > 0 && dest_.w % pictureWidth == 0 ? dest_.w / pictureWidth : 0;
  for (int x = 0; x < dest_.w && repeat_ > 0; ++x) {
    if (columns_[static_cast<size_t>(x)] != x / repeat_) repeat_ = 0;
  }
  // Picture row y fills dest rows first[y] .. first[y + 1] - 1 (none when it is skipped); the
  // same for columns.
  const auto firsts = [&sample](std::vector<int>& first, int picture, int dest) {
    first.assign(static_cast<size_t>(picture) + 1, dest);
    for (int i = dest - 1; i >= 0; --i) first[static_cast<size_t>(sample(i, picture, dest))] = i;
    for (int i = picture - 1; i >= 0; --i) {
      first[static_cast<size_t>(i)] = std::min(first[static_cast<size_t>(i)], first[static_cast<size_t>(i) + 1]);
    }
  };
  firsts(firstRow_, pictureHeight, dest_.h);
  firsts(firstColumn_, pictureWidth, dest_.w);
}

// Dest columns `from` .. `to` - 1 of one picture row through the palette, two buffer pixels at a
// time where each picture column fills one or two of them.
void Painter::PaintRow(const uint8_t* src, uint32_t* out, int from, int to) const {
  const auto n = static_cast<size_t>(to);
  const auto pair = [this](uint8_t a, uint8_t b) { return pairs_[static_cast<size_t>((a & 15) << 4 | (b & 15))]; };
  size_t x = static_cast<size_t>(from);
  if (repeat_ == 1 || repeat_ == 2) x &= ~size_t{1};  // pairs start on even columns
  if (repeat_ == 1) {  // --scale 1: the picture's own columns
    for (; x + 1 < n; x += 2) {
      const uint64_t two = pair(src[x], src[x + 1]);
      std::memcpy(out + x, &two, sizeof two);
    }
  } else if (repeat_ == 2) {  // each picture pixel twice, as in a window of twice the size
    for (; x + 1 < n; x += 2) {
      const uint64_t two = pair(src[x / 2], src[x / 2]);
      std::memcpy(out + x, &two, sizeof two);
    }
  }
  // Other widths (the text screen's 720 columns) pixel by pixel: two of them a step are no faster.
  for (; x < n; ++x) out[x] = palette_[src[columns_[x]] & 0x0F];
}

const std::vector<Rect>& Painter::Paint(const Screen& s) {
  written_.clear();
  if (pixels_ == nullptr) return written_;
  const int sw = s.Width(), sh = s.Height();
  const auto rowBytes = static_cast<size_t>(sw);
  if (sw != laidW_ || sh != laidH_) {
    Layout(sw, sh);
    whole_ = true;
  }
  const bool whole = whole_;
  whole_ = false;
  if (whole) {
    shown_.assign(rowBytes * static_cast<size_t>(sh), 0);
    for (int y = 0; y < h_; ++y) std::fill_n(BufferRow(y), w_, palette_[0]);  // the black bars
  }
  for (int y = 0; y < sh; ++y) {
    const uint8_t* src = s.Row(y);
    uint8_t* seen = &shown_[static_cast<size_t>(y) * rowBytes];
    // Only what lies between the row's first and last change is painted: in play the actors
    // move over a backdrop that stays, so most of a changed row is as it was.
    int first = 0, last = sw;
    if (!whole) {
      if (std::memcmp(seen, src, rowBytes) == 0) continue;
      while (seen[first] == src[first]) ++first;
      while (seen[last - 1] == src[last - 1]) --last;
    }
    std::memcpy(seen + first, src + first, static_cast<size_t>(last - first));
    const int top = firstRow_[static_cast<size_t>(y)], bottom = firstRow_[static_cast<size_t>(y) + 1];
    const int from = firstColumn_[static_cast<size_t>(first)], to = firstColumn_[static_cast<size_t>(last)];
    if (top == bottom || from == to) continue;
    uint32_t* out = BufferRow(dest_.y + top) + dest_.x;
    PaintRow(src, out, from, to);
    const size_t bytes = static_cast<size_t>(to - from) * sizeof(uint32_t);
    for (int r = top + 1; r < bottom; ++r) std::memcpy(BufferRow(dest_.y + r) + dest_.x + from, out + from, bytes);
    const Rect rows{dest_.x + from, dest_.y + top, to - from, bottom - top};
    Rect* above = written_.empty() ? nullptr : &written_.back();
    if (above != nullptr && above->y + above->h == rows.y) {
      const int left = std::min(above->x, rows.x), right = std::max(above->x + above->w, rows.x + rows.w);
      *above = Rect{left, above->y, right - left, above->h + rows.h};
    } else {
      written_.push_back(rows);
    }
  }
  if (whole) {
    written_.clear();
    written_.push_back(Rect{0, 0, w_, h_});
  }
  return written_;
}

Image Snapshot(const Screen& s) { return Snapshot(s, s.Width(), s.Height()); }

Image Snapshot(const Screen& s, int w, int h) {
  Image image;
  image.width = w;
  image.height = h;
  image.rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  Painter painter;
  painter.SetTarget(image.rgb.data(), w * 4, w, h, Rect{0, 0, w, h}, PaletteXrgb());
  painter.Paint(s);
  return image;
}

}  // namespace screen
