// raster.h -- the rasterizer under the graphics services: clipped spans, lines, polygons, ellipses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace raster {

// The pixels a drawing may have written: left..right x top..bottom, inclusive, not clipped to the
// page; nothing when right < left.
struct Box {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
};

// A page of 8-bit colour indices, row by row.
struct Surface {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Every routine clips to the surface and never touches or walks a pixel outside it.
// Colours are stored as given (callers pass 0..15). Coordinates may lie anywhere within +-2^28.
void Span(Surface& s, int x1, int x2, int y, uint8_t colour);  // x1..x2 inclusive, any order
void Pixel(Surface& s, int x, int y, uint8_t colour);
void Line(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour);  // both end points drawn

// The rectangle between two corners given in any order, both corners included.
void FillRect(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour);

struct Point {
  int x;
  int y;
};
// The box of count >= 1 points.
Box Bounds(const Point* pts, size_t count);
// Even-odd fill of the closed polygon through pts, no outline: the pixel centres inside or on the
// boundary, rows taken half-open per edge (the lowest row is left to the outline drawn over it).
void FillPolygon(Surface& s, const Point* pts, size_t count, uint8_t colour);
// The closed outline through pts as lines, the last point joined back to the first.
void PolygonOutline(Surface& s, const Point* pts, size_t count, uint8_t colour);

// Ellipse of centre (cx, cy): its extreme pixels are (cx +- rx, cy) and (cx, cy +- ry); a radius
// of 0 gives a line or a single point. The outline is the fill's 8-connected rim.
void FillEllipse(Surface& s, int cx, int cy, int rx, int ry, uint8_t colour);
void EllipseOutline(Surface& s, int cx, int cy, int rx, int ry, uint8_t colour);
// Both in one pass, row by row: the same pixels as FillEllipse then EllipseOutline.
void Ellipse(Surface& s, int cx, int cy, int rx, int ry, uint8_t fill, uint8_t outline);

// n bytes of a row from `from`: the short rows that restoring and laying shapes copy by the
// hundred each frame, without a call.
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);  // the last 16, overlapping
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace raster
