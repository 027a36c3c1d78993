// screen.h -- what the monitor shows, and the one place it becomes pixels of a host's buffer.
//
//   visual page of the graphics mode (colour indices 0..15) ------------------+
//                                                                              +--> Screen: rows of
//   text cells (CP437 + attribute) --9 x 16 font, blink phase, cursor--------+     colour indices
//                                                                                     |
//   Painter: rows changed since its last paint --nearest neighbour, into dest--> palette --> buffer
//
// Like the adapter of the PC, the screen is told what to show: the graphics services set the
// visual page as modes and pages change (ShowGraphicsPage, ShowTextScreen), and the console
// services, where they hand a host control (Delay, the key waits, KeyPressed), Capture it with
// the text screen's memory and give the result to Host::Present. A host keeps one Painter per
// buffer it shows; the painter remembers what it painted there, so that each present touches
// only the rows that changed. Every mode fills a 4:3 rectangle, as on a 4:3 monitor.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace screen {

// The 16 colours of EGA and VGA as 0xRRGGBB; index 0 is black.
extern const std::array<uint32_t, 16> kColours;

// The 16 colours as a buffer stores them.
using Palette = std::array<uint32_t, 16>;
// 0xRRGGBB turned into the buffer's format by `pack`, e.g. a window system's colour mapping.
Palette MakePalette(uint32_t (*pack)(uint32_t rgb, void* context), void* context);
// Common layouts of 32-bit pixels.
Palette PaletteXrgb();                 // 0x00RRGGBB: most window surfaces, and pictures for files
Palette PaletteRgbaBytes();            // bytes R, G, B, 255 in memory: a browser's ImageData

// The text screen: 80 x 25 cells of 9 x 16 pixels.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextWidth = 720;
constexpr int kTextHeight = 400;
// Blinking cells show their character for the first half of each period; the cursor, drawn while
// the program waits for a key, likewise at twice the rate.
constexpr uint64_t kBlinkPeriodMs = 500;
constexpr uint64_t kCursorPeriodMs = 250;

// The text screen as the console holds it: 80 x 25 cells of two bytes each, character (code
// page 437) then attribute (foreground bits 0-3, background 4-6, blink 7), row by row; the cursor
// (1-based) is drawn when `cursorShown`.
struct TextMemory {
  const uint8_t* cells;
  int cursorColumn, cursorRow;
  bool cursorShown;
};

// What the monitor shows at one moment, as rows of colour indices.
class Screen {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsText() const { return text_; }
  // Row y (0 .. Height() - 1): Width() colour indices 0..15. The text screen is drawn at the
  // first call, so a host that shows nothing pays nothing for it.
  const uint8_t* Row(int y) const;

 private:
  friend const Screen& Capture(const TextMemory& text, uint64_t millis);
  bool text_ = true;
  int width_ = kTextWidth;
  int height_ = kTextHeight;
  TextMemory memory_{};
  uint64_t millis_ = 0;
  mutable bool drawn_ = false;
  mutable const uint8_t* pixels_ = nullptr;  // nullptr: all black (a mode without pages)
};

// What the adapter shows: a graphics page of width x height colour indices (nullptr: a mode
// without pages, all black), or the text screen. Called by the graphics services.
void ShowGraphicsPage(const uint8_t* page, int width, int height);
void ShowTextScreen();

// What the monitor shows, `millis` into the run (which sets the blink phases). The Screen stays
// valid and unchanged until the program draws or writes again. Called by the console services
// (crt::ScreenNow).
const Screen& Capture(const TextMemory& text, uint64_t millis);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
// The largest 4:3 rectangle in the middle of a w x h buffer.
Rect FitFourThree(int w, int h);
// The rectangle in the middle of a w x h buffer in which every pixel of a picture of pictureW x
// pictureH is the same whole number of buffer pixels across and down, in blocks near the shape
// the pixel had on a 4:3 monitor (640 x 350: 2 x 3, 3 x 4, 4 x 5): the largest within a tenth of
// that shape, or if none fits, the largest of the nearest shape. A buffer too small for one
// pixel each gets FitFourThree.
Rect FitPixelExact(int w, int h, int pictureW, int pictureH);

// Buffer rows first .. first + count - 1 were painted.
// A buffer of 32-bit pixels that a host shows, and the memory of what was painted into it.
class Painter {
 public:
  // Where pictures go: `pixels`, `pitch` bytes from one row to the next, w x h pixels; the
  // picture fills `dest`, nearest neighbour (each buffer pixel shows the picture pixel under its
  // middle), the rest is black. The next Paint paints everything.
  void SetTarget(void* pixels, int pitch, int w, int h, Rect dest, const Palette& palette);
  // Paints what of `s` differs from what the buffer shows: everything after SetTarget, Forget or
  // a change of picture size; else, of each picture row that changed, the columns from its first
  // change to its last. Returns the rectangles of the buffer written, top to bottom (rows next to
  // each other in one); none when nothing changed or there is no buffer.
  const std::vector<Rect>& Paint(const Screen& s);
  // The buffer's contents were lost (a window exposed): paint everything next time.
  void Forget() { whole_ = true; }
  bool HasTarget() const { return pixels_ != nullptr; }
  Rect Dest() const { return dest_; }

 private:
  void Layout(int pictureWidth, int pictureHeight);
  uint32_t* BufferRow(int y) const;
  void PaintRow(const uint8_t* src, uint32_t* out, int from, int to) const;

  uint8_t* pixels_ = nullptr;
  int pitch_ = 0, w_ = 0, h_ = 0;
  Rect dest_{};
  Palette palette_{};
  std::array<uint64_t, 256> pairs_{};  // two buffer pixels, as stored, for colours (a << 4) | b
  bool whole_ = true;
  int laidW_ = 0, laidH_ = 0;       // the picture size the maps below are for
  std::vector<int> columns_;        // picture column of each column of dest
  int repeat_ = 0;                  // every picture column fills this many of dest; 0: not so
  std::vector<int> firstRow_;       // first dest row showing each picture row; one more at the end
  std::vector<int> firstColumn_;    // the same for columns
  std::vector<uint8_t> shown_;      // the picture as last painted
  std::vector<Rect> written_;
};

// The picture at its own size (or stretched to w x h, nearest neighbour), 0xRRGGBB, for files
// and tests.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
};
Image Snapshot(const Screen& s);
Image Snapshot(const Screen& s, int w, int h);

}  // namespace screen
