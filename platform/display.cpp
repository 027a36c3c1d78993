// display.cpp -- what the monitor shows, in RGB.
//
// The one place colour indices become colours:
//
//   text cells (CP437 char + attribute) --9 x 16 font--+
//                                                      +--> kPalette --> Picture (0xRRGGBB)
//   visual page of the graphics mode (indices 0..15) --+        |
//                                                               v
//          host: scaled to 4:3, nearest neighbour, letterboxed in the window's surface
//          (the window host scales graphics pages straight from their indices through kPalette)
//
// PNG pictures (png.cpp) take the same Picture, unscaled.
#include "platform/display.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/textfont.h"

namespace display {

const uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int kTextWidth = crt::kColumns * textfont::kWidth;   // 720
constexpr int kTextHeight = crt::kRows * textfont::kHeight;    // 400

void RenderText(Picture& out, uint64_t millis) {
  out.graphics = false;
  out.width = kTextWidth;
  out.height = kTextHeight;
  out.rgb.resize(static_cast<size_t>(kTextWidth) * kTextHeight);
  const bool blinkOn = millis % kBlinkPeriodMs < kBlinkPeriodMs / 2;
  const bool cursorOn = crt::WaitingForInput() && millis % kCursorPeriodMs < kCursorPeriodMs / 2;
  const crt::Cell* cells = crt::Cells();
  for (int row = 0; row < crt::kRows; ++row) {
    for (int col = 0; col < crt::kColumns; ++col) {
      const crt::Cell cell = cells[row * crt::kColumns + col];
      const uint32_t fg = kPalette[cell.attr & 0x0F];
      const uint32_t bg = kPalette[(cell.attr >> 4) & 0x07];
      const bool hidden = (cell.attr & 0x80) != 0 && !blinkOn;
      const bool cursorHere = cursorOn && col + 1 == crt::CursorColumn() && row + 1 == crt::CursorRow();
      for (int y = 0; y < textfont::kHeight; ++y) {
        uint16_t bits = hidden ? 0 : textfont::Row(cell.ch, y);
        if (cursorHere && y >= 14) bits = 0x1FF;
        uint32_t* px = &out.rgb[static_cast<size_t>(row * textfont::kHeight + y) * kTextWidth +
                                static_cast<size_t>(col * textfont::kWidth)];
        for (int x = 0; x < textfont::kWidth; ++x) px[x] = (bits >> (textfont::kWidth - 1 - x)) & 1 ? fg : bg;
      }
    }
  }
}

void RenderGraphics(Picture& out) {
  out.graphics = true;
  out.width = gfx::Width();
  out.height = gfx::Height();
  const size_t n = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
  out.rgb.resize(n);
  const uint8_t* page = gfx::PagePixels(gfx::VisualPage());
  if (page == nullptr) {
    std::fill(out.rgb.begin(), out.rgb.end(), kPalette[0]);
    return;
  }
  for (size_t i = 0; i < n; ++i) out.rgb[i] = kPalette[page[i] & 0x0F];
}

}  // namespace

void Render(Picture& out, uint64_t millis) {
  if (gfx::Active() && gfx::Width() > 0 && gfx::Height() > 0) {
    RenderGraphics(out);
  } else {
    RenderText(out, millis);
  }
}

}  // namespace display
