// draw_call.h -- one drawing call of the graphics services, as data: what it draws, in what state,
// and where it drew.
//
// graph.cpp and text.cpp make these calls and know how to draw one; the frame cache
// (frame_cache.cpp, call_log.*, kept_page.*) logs, compares and replays them, drawing each
// through the DrawFn the graphics services hand it. Both include this header; it includes only
// the rasterizer's types.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/raster.h"

namespace draw_call {

enum class Kind : uint8_t { kLine, kRectangle, kBar, kPolygon, kEllipse, kText };

// What decides a drawing call's pixels, but for its points or text: two calls draw alike when
// these are equal and so are those.
struct CallState {
  Kind kind = Kind::kLine;
  uint8_t colour = 0;  // of lines, outlines and text
  uint8_t fill = 0;    // what fills paint: the fill colour, or 0 for the empty pattern
  uint16_t font = 0, direction = 0, size = 0;  // the text style
  int32_t a[4] = {};   // Line, Rectangle, Bar: the corners; Ellipse: x, y and the radii; Text: x, y
  bool operator==(const CallState&) const = default;
};

// One drawing call.
struct Call : CallState {
  const raster::Point* points = nullptr;  // Polygon
  size_t count = 0;
  std::string_view text;  // Text
};

// The pixels a call may have written.
using Box = raster::Box;

// Draws one call on s now; returns where it may have drawn. The rasterizer draws the same pixels
// wherever a drawing is moved, and clips exactly: a call drawn moved on a small surface gives
// that part of the page.
using DrawFn = Box (*)(raster::Surface& s, const Call& call);

}  // namespace draw_call
