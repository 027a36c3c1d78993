// page.h -- pages as the tests see them: a small page of their own, the page the graphics
// services draw on, and pictures of either as rows of text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/raster.h"

namespace kortest {

// One character per pixel and a line per row: '.' for colour 0, then 1..9 and a..f.
std::string Picture(int width, int height, const std::function<uint8_t(int x, int y)>& at);

// A page of colour indices of its own for rasterizer and glyph tests, sized to the case, so that
// a stray write shows as a changed pixel or an ASan report.
struct Page {
  int width, height;
  std::vector<uint8_t> data;
  raster::Surface surface;
  Page(int w, int h) : width(w), height(h), data(static_cast<size_t>(w) * h, 0) {
    surface = raster::Surface{data.data(), w, h};
  }
  // A copy draws on its own pixels.
  Page(const Page& other) : width(other.width), height(other.height), data(other.data) {
    surface = raster::Surface{data.data(), width, height};
  }
  Page& operator=(const Page&) = delete;
  uint8_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
  std::string Picture() const;
  int Lit() const;  // pixels of any colour but 0
};

// ---- The graphics services' pages; the active one is the page being drawn ----

// A pixel of the page being drawn; 0 off the page.
uint8_t Pixel(int x, int y);
// The whole page being drawn in one colour, by a solid Bar; that fill stays set.
void PaintPage(uint8_t colour);
// The columns x0..x1 of the rows y0..y1 of the page being drawn, as a Picture.
std::string PagePicture(int x0, int y0, int x1, int y1);
// A copy of all of one page, to compare with the page at another moment.
std::vector<uint8_t> PageCopy(int page);
std::vector<uint8_t> PageCopy();  // of the page being drawn

}  // namespace kortest
