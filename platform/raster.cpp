// raster.cpp -- the rasterizer: every fill goes through Span; lines and shapes are clipped first.
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace raster {
namespace {

// Exact ellipse tests need products of up to 68 bits.
__extension__ typedef __int128 Wide;

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int ClampToInt(int64_t v) {
  // Far beyond any page, so clamping never changes what is drawn.
  constexpr int64_t kFar = 1 << 30;
  return static_cast<int>(std::clamp<int64_t>(v, -kFar, kFar));
}

// A line walked along its major axis from its lower end: step i (0..d) moves 1 along the major axis
// and puts the minor axis at round(i * m / d), halves rounding towards the far end. Walking from
// the lower end is what makes both directions of a line give the same pixels.
// The range of steps whose minor coordinate b1 + sb * q(i) lies in [bMin, bMax] narrows [lo, hi].
bool NarrowToMinor(int64_t d, int64_t m, int64_t b1, int sb, int64_t bMin, int64_t bMax,
                   int64_t& lo, int64_t& hi) {
  // The interval the offset q(i) must lie in.
  int64_t qLow = sb >= 0 ? bMin - b1 : b1 - bMax;
  int64_t qHigh = sb >= 0 ? bMax - b1 : b1 - bMin;
  if (m == 0) return qLow <= 0 && 0 <= qHigh;
  // q(i) = floor((2im + d) / 2d) >= qLow  <=>  i >= ceil((2d qLow - d) / 2m)
  // q(i) <= qHigh  <=>  2im + d <= 2d (qHigh + 1) - 1
  lo = std::max(lo, CeilDiv(2 * d * qLow - d, 2 * m));
  hi = std::min(hi, FloorDiv(2 * d * (qHigh + 1) - 1 - d, 2 * m));
  return lo <= hi;
}

// Half-width of the ellipse on the row k rows from its centre (0 <= k <= ry): the largest x with
// (x, k) inside the ellipse of radii rx + 1/2 and ry + 1/2. That keeps the extremes at exactly rx
// and ry and gives the flat tops of a drawn ellipse rather than single-pixel points.
int HalfWidth(int rx, int ry, int k) {
  const Wide a = 2 * static_cast<Wide>(rx) + 1;
  const Wide b = 2 * static_cast<Wide>(ry) + 1;
  const Wide kk = 2 * static_cast<Wide>(k);
  const Wide limit = a * a * (b * b - kk * kk);  // (2x)^2 b^2 <= limit
  auto inside = [&](int64_t x) { return Wide(2 * x) * Wide(2 * x) * b * b <= limit; };
  const double bd = static_cast<double>(b), kd = static_cast<double>(kk);
  int64_t x = static_cast<int64_t>(static_cast<double>(a) * std::sqrt(bd * bd - kd * kd) / (2 * bd));
  while (x > 0 && !inside(x)) --x;
  while (inside(x + 1)) ++x;
  return static_cast<int>(x);
}

struct Edge {
  int64_t yTop;     // first row crossed
  int64_t yEnd;     // first row no longer crossed
  int64_t num;      // x on the current row, as num / den
  int64_t den;      // rows the edge spans (> 0)
  int64_t step;     // change of num per row
};

}  // namespace

void Span(Surface& s, int x1, int x2, int y, uint8_t colour) {
  if (y < 0 || y >= s.height) return;
  if (x1 > x2) std::swap(x1, x2);
  if (x2 < 0 || x1 >= s.width) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, s.width - 1);
  std::memset(s.pixels + static_cast<size_t>(y) * s.width + x1, colour,
              static_cast<size_t>(x2 - x1 + 1));
}

void Pixel(Surface& s, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  s.pixels[static_cast<size_t>(y) * s.width + x] = colour;
}

void Line(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (s.width <= 0 || s.height <= 0) return;
  const int64_t dx = std::abs(int64_t{x2} - x1), dy = std::abs(int64_t{y2} - y1);
  const bool xMajor = dx >= dy;
  // Start from the lower end of the major axis.
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t a1 = xMajor ? x1 : y1;  // major axis start
  const int64_t b1 = xMajor ? y1 : x1;  // minor axis start
  const int64_t b2 = xMajor ? y2 : x2;
  const int sb = b2 > b1 ? 1 : (b2 < b1 ? -1 : 0);
  const int64_t d = xMajor ? dx : dy, m = xMajor ? dy : dx;
  const int64_t aMax = (xMajor ? s.width : s.height) - 1;
  const int64_t bMax = (xMajor ? s.height : s.width) - 1;

  int64_t lo = std::max<int64_t>(0, -a1), hi = std::min<int64_t>(d, aMax - a1);
  if (lo > hi || !NarrowToMinor(d, m, b1, sb, 0, bMax, lo, hi)) return;
  if (d == 0) {
    Pixel(s, x1, y1, colour);
    return;
  }
  // Walk only the visible steps, carrying q(i) = floor(num / 2d) incrementally.
  const int64_t twoD = 2 * d;
  int64_t num = 2 * lo * m + d;
  int64_t q = num / twoD, r = num % twoD;
  const size_t stride = static_cast<size_t>(s.width);
  for (int64_t i = lo; i <= hi; ++i) {
    const int64_t a = a1 + i, b = b1 + sb * q;
    const size_t x = static_cast<size_t>(xMajor ? a : b), y = static_cast<size_t>(xMajor ? b : a);
    s.pixels[y * stride + x] = colour;
    r += 2 * m;
    if (r >= twoD) {
      r -= twoD;
      ++q;
    }
  }
}

void FillRect(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (y1 > y2) std::swap(y1, y2);
  const int top = std::max(y1, 0), bottom = std::min(y2, s.height - 1);
  for (int y = top; y <= bottom; ++y) Span(s, x1, x2, y, colour);
}

void FillPolygon(Surface& s, const Point* pts, size_t count, uint8_t colour) {
  if (count < 3 || s.height <= 0) return;
  // Edge table sorted by first row; reused between calls so a frame allocates nothing.
  static std::vector<Edge> edges;
  static std::vector<Edge*> active;
  edges.clear();
  int64_t yMin = pts[0].y, yMax = pts[0].y;
  for (size_t i = 0; i < count; ++i) {
    Point a = pts[i], b = pts[(i + 1) % count];
    yMin = std::min<int64_t>(yMin, a.y);
    yMax = std::max<int64_t>(yMax, a.y);
    if (a.y == b.y) continue;  // horizontal edges cross no row centre; the outline draws them
    if (a.y > b.y) std::swap(a, b);
    const int64_t den = int64_t{b.y} - a.y, step = int64_t{b.x} - a.x;
    edges.push_back(Edge{a.y, b.y, int64_t{a.x} * den, den, step});
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& l, const Edge& r) { return l.yTop < r.yTop; });

  // Rows are half-open per edge, so the last row of the polygon holds no crossing.
  const int64_t first = std::max<int64_t>(yMin, 0);
  const int64_t last = std::min<int64_t>(yMax - 1, s.height - 1);
  active.clear();
  size_t next = 0;
  for (int64_t y = first; y <= last; ++y) {
    // Drop finished edges, take in the edges that start by this row (from the first visible row
    // on, an edge that began above the page joins with its x computed for this row).
    active.erase(std::remove_if(active.begin(), active.end(), [y](Edge* e) { return e->yEnd <= y; }),
                 active.end());
    while (next < edges.size() && edges[next].yTop <= y) {
      Edge& e = edges[next++];
      if (e.yEnd <= y) continue;
      e.num += (y - e.yTop) * e.step;
      active.push_back(&e);
    }
    // Few crossings per row: insertion sort by exact x.
    for (size_t i = 1; i < active.size(); ++i) {
      Edge* e = active[i];
      size_t j = i;
      for (; j > 0 && e->num * active[j - 1]->den < active[j - 1]->num * e->den; --j)
        active[j] = active[j - 1];
      active[j] = e;
    }
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      const Edge& l = *active[i];
      const Edge& r = *active[i + 1];
      const int64_t xl = CeilDiv(l.num, l.den), xr = FloorDiv(r.num, r.den);
      if (xl <= xr) Span(s, ClampToInt(xl), ClampToInt(xr), static_cast<int>(y), colour);
    }
    for (Edge* e : active) e->num += e->step;
  }
}

void PolygonOutline(Surface& s, const Point* pts, size_t count, uint8_t colour) {
  for (size_t i = 0; i < count; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % count];
    Line(s, a.x, a.y, b.x, b.y, colour);
  }
}

void FillEllipse(Surface& s, int cx, int cy, int rx, int ry, uint8_t colour) {
  if (rx < 0 || ry < 0) return;
  const int64_t top = std::max<int64_t>(int64_t{cy} - ry, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{cy} + ry, s.height - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    const int w = HalfWidth(rx, ry, static_cast<int>(std::abs(y - cy)));
    Span(s, ClampToInt(int64_t{cx} - w), ClampToInt(int64_t{cx} + w), static_cast<int>(y), colour);
  }
}

void EllipseOutline(Surface& s, int cx, int cy, int rx, int ry, uint8_t colour) {
  if (rx < 0 || ry < 0) return;
  const int64_t top = std::max<int64_t>(int64_t{cy} - ry, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{cy} + ry, s.height - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    const int k = static_cast<int>(std::abs(y - cy));
    const int w = HalfWidth(rx, ry, k);
    // The rim on this row reaches in to where the next row outwards ends, so it stays connected.
    const int inner = k == ry ? 0 : std::min(w, HalfWidth(rx, ry, k + 1) + 1);
    const int row = static_cast<int>(y);
    Span(s, ClampToInt(int64_t{cx} + inner), ClampToInt(int64_t{cx} + w), row, colour);
    Span(s, ClampToInt(int64_t{cx} - w), ClampToInt(int64_t{cx} - inner), row, colour);
  }
}

}  // namespace raster
