// window_icon.h -- the game's icon for the window, drawn at build time by the game's icon drawer
// and carried inside the program (cmake/window-icon.cmake).
#pragma once
#include <cstdint>
#include <vector>

namespace program {

struct IconPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgba;  // row by row, each 0xRRGGBBAA
};

// The icon's pixels; none (width 0) if the picture inside the program would not read.
IconPixels WindowIcon();

}  // namespace program
