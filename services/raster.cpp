// raster.cpp -- the rasterizer: every fill goes through Span; lines and shapes are clipped first.
#include "services/raster.h"

#include <algorithm>
#include <array>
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

// n >= 1 bytes of one colour. Most spans of a frame are a few pixels long (outlines, glyphs, the
// tips of shapes): those are a couple of overlapping stores rather than a call.
inline void FillBytes(uint8_t* p, size_t n, uint8_t colour) {
  if (n > 16) {
    std::memset(p, colour, n);
    return;
  }
  const uint64_t pattern = 0x0101010101010101ULL * colour;
  if (n >= 8) {
    std::memcpy(p, &pattern, 8);
    std::memcpy(p + n - 8, &pattern, 8);
  } else if (n >= 4) {
    const auto half = static_cast<uint32_t>(pattern);
    std::memcpy(p, &half, 4);
    std::memcpy(p + n - 4, &half, 4);
  } else {
    p[0] = colour;
    p[n / 2] = colour;
    p[n - 1] = colour;
  }
}

// x1..x2 of a row already known to be on the page, clipped to its width; nothing when x1 > x2.
inline void RowSpan(const Surface& s, uint8_t* row, int64_t x1, int64_t x2, uint8_t colour) {
  x1 = std::max<int64_t>(x1, 0);
  x2 = std::min<int64_t>(x2, s.width - 1);
  if (x1 <= x2) FillBytes(row + x1, static_cast<size_t>(x2 - x1 + 1), colour);
}

uint8_t* RowAt(const Surface& s, int64_t y) { return s.pixels + static_cast<size_t>(y) * s.width; }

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
  const double ad = 2.0 * rx + 1, bd = 2.0 * ry + 1, kd = 2.0 * k;
  int64_t x = static_cast<int64_t>(ad * std::sqrt(bd * bd - kd * kd) / (2 * bd));
  // The guess is within a step of the exact answer; settle it exactly, in 64 bits when the radii
  // allow (the game's always do).
  if (rx < 16384 && ry < 16384) {
    const int64_t a = 2 * int64_t{rx} + 1, b = 2 * int64_t{ry} + 1, kk = 2 * int64_t{k};
    const int64_t limit = a * a * (b * b - kk * kk), bb = b * b;
    while (x > 0 && 4 * x * x * bb > limit) --x;
    while (4 * (x + 1) * (x + 1) * bb <= limit) ++x;
    return static_cast<int>(x);
  }
  const Wide a = 2 * static_cast<Wide>(rx) + 1, b = 2 * static_cast<Wide>(ry) + 1;
  const Wide kk = 2 * static_cast<Wide>(k);
  const Wide limit = a * a * (b * b - kk * kk);  // (2x)^2 b^2 <= limit
  auto inside = [&](int64_t v) { return Wide(2 * v) * Wide(2 * v) * b * b <= limit; };
  while (x > 0 && !inside(x)) --x;
  while (inside(x + 1)) ++x;
  return static_cast<int>(x);
}

// Half-widths for k = kLo..kHi + 1 (one row outwards for the rim; -1 past ry), as widths[k - kLo].
// A frame draws the same few small radii over and over: their whole tables are kept.
const int* Widths(int rx, int ry, int kLo, int kHi) {
  struct Table {
    int rx = -1, ry = -1;
    std::vector<int> widths;  // k = 0..ry + 1
  };
  static std::array<Table, 16> tables;
  auto fill = [rx, ry](std::vector<int>& widths, int from, int to) {
    widths.resize(static_cast<size_t>(to - from + 1));
    for (int k = from; k <= to; ++k)
      widths[static_cast<size_t>(k - from)] = k > ry ? -1 : HalfWidth(rx, ry, k);
  };
  if (ry <= 1024) {
    Table& t = tables[(static_cast<size_t>(rx) * 7 + static_cast<size_t>(ry)) % tables.size()];
    if (t.rx != rx || t.ry != ry) {
      t.rx = rx, t.ry = ry;
      fill(t.widths, 0, ry + 1);
    }
    return t.widths.data() + kLo;
  }
  static std::vector<int> scratch;
  fill(scratch, kLo, kHi + 1);
  return scratch.data();
}

// Fills and/or outlines an ellipse row by row over the visible rows only. Each half-width is
// worked out once: the rows above and below the centre share them.
void WalkEllipse(Surface& s, int cx, int cy, int rx, int ry, const uint8_t* fill,
                 const uint8_t* outline) {
  if (rx < 0 || ry < 0) return;
  const int64_t top = std::max<int64_t>(int64_t{cy} - ry, 0);
  const int64_t bottom = std::min<int64_t>(int64_t{cy} + ry, s.height - 1);
  if (top > bottom) return;
  const int64_t dTop = std::abs(top - cy), dBottom = std::abs(bottom - cy);
  const int kLo = (top <= cy && cy <= bottom) ? 0 : static_cast<int>(std::min(dTop, dBottom));
  const int kHi = static_cast<int>(std::max(dTop, dBottom));
  const int* widths = Widths(rx, ry, kLo, kHi);  // widths[k - kLo], kLo..kHi + 1
  // Locals, which the byte stores cannot alias.
  const Surface page = s;
  const uint8_t fillColour = fill ? *fill : 0, outlineColour = outline ? *outline : 0;
  for (int64_t y = top; y <= bottom; ++y) {
    const int k = static_cast<int>(std::abs(y - cy));
    const int w = widths[static_cast<size_t>(k - kLo)];
    uint8_t* row = RowAt(page, y);
    const int64_t left = int64_t{cx} - w, right = int64_t{cx} + w;
    if (!outline) {
      RowSpan(page, row, left, right, fillColour);
      continue;
    }
    // The rim on this row reaches in to where the next row outwards ends, so it stays
    // connected; the outermost rows are all rim. The fill takes only what the rim leaves.
    const int inner = std::min(w, widths[static_cast<size_t>(k - kLo + 1)] + 1);
    RowSpan(page, row, left, int64_t{cx} - inner, outlineColour);
    if (fill) RowSpan(page, row, int64_t{cx} - inner + 1, int64_t{cx} + inner - 1, fillColour);
    RowSpan(page, row, int64_t{cx} + inner, right, outlineColour);
  }
}

// A polygon edge walked down the rows: x = xi + rem / den exactly, 0 <= rem < den.
struct Edge {
  int64_t yTop;   // first row crossed
  int64_t yEnd;   // first row no longer crossed
  int64_t xTop;   // x at yTop
  int64_t den;    // rows the edge spans (> 0)
  int64_t dx;     // x change over those rows
  int64_t xi = 0, rem = 0;
  int64_t stepQ = 0, stepR = 0;  // x change per row, as stepQ + stepR / den

  void StartAt(int64_t y) {
    if (y == yTop) {  // an edge that begins on the page: no division
      xi = xTop;
      rem = 0;
    } else {
      const int64_t num = xTop * den + (y - yTop) * dx;
      xi = FloorDiv(num, den);
      rem = num - xi * den;
    }
    // Differences of coordinates within +-2^28 fit 32 bits, whose division is the faster.
    if (dx == static_cast<int32_t>(dx) && den == static_cast<int32_t>(den)) {
      const auto d32 = static_cast<int32_t>(dx), n32 = static_cast<int32_t>(den);
      int32_t q = d32 / n32;
      if (d32 % n32 != 0 && d32 < 0) --q;
      stepQ = q;
    } else {
      stepQ = FloorDiv(dx, den);
    }
    stepR = dx - stepQ * den;
  }
  void NextRow() {
    rem += stepR;
    const bool carry = rem >= den;  // as likely as not: kept free of branches
    rem -= carry ? den : 0;
    xi += stepQ + carry;
  }
  bool LeftOf(const Edge& o) const {
    return xi != o.xi ? xi < o.xi : rem * o.den < o.rem * den;
  }
};

}  // namespace

void Span(Surface& s, int x1, int x2, int y, uint8_t colour) {
  if (y < 0 || y >= s.height) return;
  if (x1 > x2) std::swap(x1, x2);
  if (x2 < 0 || x1 >= s.width) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, s.width - 1);
  FillBytes(RowAt(s, y) + x1, static_cast<size_t>(x2 - x1 + 1), colour);
}

void Pixel(Surface& s, int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  s.pixels[static_cast<size_t>(y) * s.width + x] = colour;
}

void Line(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (s.width <= 0 || s.height <= 0) return;
  if (y1 == y2) {  // the box edges and gauges of every frame
    Span(s, x1, x2, y1, colour);
    return;
  }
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

  int64_t lo = 0, hi = d;
  const bool inside = a1 >= 0 && a1 + d <= aMax && std::min(b1, b2) >= 0 && std::max(b1, b2) <= bMax;
  if (!inside) {  // clip to the steps that fall on the page before walking
    lo = std::max<int64_t>(0, -a1);
    hi = std::min<int64_t>(d, aMax - a1);
    if (lo > hi || !NarrowToMinor(d, m, b1, sb, 0, bMax, lo, hi)) return;
  }
  if (d == 0) {
    Pixel(s, x1, y1, colour);
    return;
  }
  // Walk only the visible steps, carrying q(i) = floor(num / 2d) incrementally.
  const int64_t twoD = 2 * d, twoM = 2 * m;
  const int64_t num = 2 * lo * m + d;
  int64_t r = lo == 0 ? d : num % twoD;
  const int64_t a = a1 + lo, b = b1 + sb * (lo == 0 ? 0 : num / twoD);
  const ptrdiff_t stride = s.width;
  const ptrdiff_t majorStep = xMajor ? 1 : stride;
  const ptrdiff_t minorStep = sb * (xMajor ? stride : 1);
  uint8_t* p = s.pixels + (xMajor ? b * stride + a : a * stride + b);
  for (int64_t i = lo;; ++i) {
    *p = colour;
    if (i == hi) break;  // never step the pointer off the page
    r += twoM;
    const bool carry = r >= twoD;  // free of branches: the minor steps come irregularly
    r -= carry ? twoD : 0;
    p += majorStep + (carry ? minorStep : 0);
  }
}

void FillRect(Surface& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (y1 > y2) std::swap(y1, y2);
  const int top = std::max(y1, 0), bottom = std::min(y2, s.height - 1);
  if (top > bottom) return;
  if (std::min(x1, x2) <= 0 && std::max(x1, x2) >= s.width - 1) {  // whole rows: one block
    std::memset(s.pixels + static_cast<size_t>(top) * s.width, colour,
                static_cast<size_t>(bottom - top + 1) * s.width);
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  for (int y = top; y <= bottom; ++y) RowSpan(s, RowAt(s, y), x1, x2, colour);
}

Box Bounds(const Point* pts, size_t count) {
  Box box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (size_t i = 1; i < count; ++i) {
    box.left = std::min<int64_t>(box.left, pts[i].x);
    box.right = std::max<int64_t>(box.right, pts[i].x);
    box.top = std::min<int64_t>(box.top, pts[i].y);
    box.bottom = std::max<int64_t>(box.bottom, pts[i].y);
  }
  return box;
}

void FillPolygon(Surface& s, const Point* pts, size_t count, uint8_t colour) {
  if (count < 3 || s.height <= 0) return;
  const Box box = Bounds(pts, count);
  const int64_t yMin = box.top, yMax = box.bottom;
  if (yMax < 0 || yMin >= s.height || box.right < 0 || box.left >= s.width) return;

  // Edge table sorted by first row; reused between calls so a frame allocates nothing.
  static std::vector<Edge> edges;
  static std::vector<Edge*> active;
  edges.clear();
  for (size_t i = 0; i < count; ++i) {
    Point a = pts[i], b = pts[i + 1 < count ? i + 1 : 0];
    if (a.y == b.y) continue;  // horizontal edges cross no row centre; the outline draws them
    if (a.y > b.y) std::swap(a, b);
    edges.push_back(Edge{a.y, b.y, a.x, int64_t{b.y} - a.y, int64_t{b.x} - a.x});
  }
  // By first row; a shape has a few edges, and the order of edges that start together does not
  // matter.
  for (size_t i = 1; i < edges.size(); ++i) {
    const Edge e = edges[i];
    size_t j = i;
    for (; j > 0 && e.yTop < edges[j - 1].yTop; --j) edges[j] = edges[j - 1];
    edges[j] = e;
  }

  // Rows are half-open per edge, so the last row of the polygon holds no crossing.
  const int64_t first = std::max<int64_t>(yMin, 0);
  const int64_t last = std::min<int64_t>(yMax - 1, s.height - 1);
  active.clear();
  size_t next = 0;
  int64_t firstEnd = first;  // the earliest row an active edge stops crossing
  for (int64_t y = first; y <= last; ++y) {
    // Drop finished edges, take in the edges that start by this row (from the first visible row
    // on, an edge that began above the page joins with its x worked out for this row).
    if (y >= firstEnd || (next < edges.size() && edges[next].yTop <= y)) {
      active.erase(std::remove_if(active.begin(), active.end(), [y](Edge* e) { return e->yEnd <= y; }),
                   active.end());
      for (; next < edges.size() && edges[next].yTop <= y; ++next) {
        Edge& e = edges[next];
        if (e.yEnd <= y) continue;
        e.StartAt(y);
        active.push_back(&e);
      }
      firstEnd = last + 1;
      for (const Edge* e : active) firstEnd = std::min(firstEnd, e->yEnd);
    }
    if (active.size() == 2) {
      // Most rows of most shapes: the same two edges until one ends or another joins. Walked in
      // locals, which the byte stores cannot alias.
      int64_t stop = std::min(firstEnd, last + 1);
      if (next < edges.size()) stop = std::min(stop, edges[next].yTop);
      Edge a = *active[0], b = *active[1];
      const Surface page = s;
      for (;; ++y) {
        const bool swapped = b.LeftOf(a);  // edges may cross between rows
        const Edge& l = swapped ? b : a;
        const Edge& r = swapped ? a : b;
        RowSpan(page, RowAt(page, y), l.xi + (l.rem > 0), r.xi, colour);
        a.NextRow();
        b.NextRow();
        if (y + 1 >= stop) break;
      }
      active[0]->xi = a.xi, active[0]->rem = a.rem;  // all that the walk changed
      active[1]->xi = b.xi, active[1]->rem = b.rem;
      continue;
    }
    // Few crossings per row: insertion sort by exact x.
    for (size_t i = 1; i < active.size(); ++i) {
      Edge* e = active[i];
      size_t j = i;
      for (; j > 0 && e->LeftOf(*active[j - 1]); --j) active[j] = active[j - 1];
      active[j] = e;
    }
    uint8_t* row = RowAt(s, y);
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      const Edge& l = *active[i];
      const Edge& r = *active[i + 1];
      const int64_t xl = l.xi + (l.rem > 0), xr = r.xi;  // ceil of the left, floor of the right
      RowSpan(s, row, xl, xr, colour);
    }
    for (Edge* e : active) e->NextRow();
  }
}

void PolygonOutline(Surface& s, const Point* pts, size_t count, uint8_t colour) {
  for (size_t i = 0; i < count; ++i) {
    const Point a = pts[i], b = pts[i + 1 < count ? i + 1 : 0];
    Line(s, a.x, a.y, b.x, b.y, colour);
  }
}

void FillEllipse(Surface& s, int cx, int cy, int rx, int ry, uint8_t colour) {
  WalkEllipse(s, cx, cy, rx, ry, &colour, nullptr);
}

void EllipseOutline(Surface& s, int cx, int cy, int rx, int ry, uint8_t colour) {
  WalkEllipse(s, cx, cy, rx, ry, nullptr, &colour);
}

void Ellipse(Surface& s, int cx, int cy, int rx, int ry, uint8_t fill, uint8_t outline) {
  WalkEllipse(s, cx, cy, rx, ry, &fill, &outline);
}

}  // namespace raster
