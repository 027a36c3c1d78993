// stamps.h -- small filled shapes drawn once and laid again wherever they are drawn next.
//
// A polygon or an ellipse, filled and outlined, draws the same pixels relative to its box wherever
// it is put, and clipping takes only what lies off the page: the actors of a frame are the same
// few shapes moved a few pixels. Each is drawn once by the rasterizer into a stamp of its box, and
// laid row by row from then on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "services/raster.h"

namespace stamps {

// The same pixels as raster::FillPolygon then raster::PolygonOutline. Returns the shape's box.
raster::Box Polygon(raster::Surface& s, const raster::Point* pts, size_t count, uint8_t fill, uint8_t outline);
// The same pixels as raster::Ellipse. Returns the shape's box.
raster::Box Ellipse(raster::Surface& s, int cx, int cy, int rx, int ry, uint8_t fill, uint8_t outline);

// Frees every stamp (gfx::Reset).
void Forget();
// On by default; off, every shape goes to the rasterizer (for tests that compare the two).
void SetEnabled(bool on);

}  // namespace stamps
