// page.h -- a small page of colour indices of its own for rasterizer and glyph tests.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/raster.h"

namespace kortest {

// Sized to the case, so that a stray write shows as a changed pixel or an ASan report.
struct Page {
  int width, height;
  std::vector<uint8_t> data;
  raster::Surface surface;
  Page(int w, int h) : width(w), height(h), data(static_cast<size_t>(w) * h, 0) {
    surface = raster::Surface{data.data(), w, h};
  }
  uint8_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

}  // namespace kortest
