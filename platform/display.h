// display.h -- what the monitor shows now, and the 16-colour palette that turns indices into RGB.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace display {

// The standard 16-colour palette of EGA and VGA, as 0xRRGGBB.
extern const uint32_t kPalette[16];

struct Picture {
  bool graphics = false;       // false: the 80 x 25 text screen
  int width = 0;               // pixels of the mode (graphics) or 720 (text)
  int height = 0;              // 350 or 480 (graphics) or 400 (text)
  std::vector<uint32_t> rgb;   // width * height pixels, 0xRRGGBB
};

// Blinking text cells show their character for the first half of each period, the cursor likewise.
constexpr uint64_t kBlinkPeriodMs = 500;
constexpr uint64_t kCursorPeriodMs = 250;

// Renders what the monitor shows at `millis` (blink phase of text cells and cursor) into RGB:
// the visual page of the graphics mode in force, or the text screen in 9 x 16 cells.
void Render(Picture& out, uint64_t millis);

// Writes the current picture as a PNG file; false with a message in `error` when it cannot.
bool SavePng(const std::string& path, std::string& error);

}  // namespace display
