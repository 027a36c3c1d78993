// graph_raster_test.cpp -- pixel checks of the rasterizer: lines, bars, polygons, ellipses, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "services/raster.h"
#include "support/page.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Draws with the raster functions on small pages and compares the painted pixels with hand-drawn
// pictures, computed boxes, sampled points or a separately calculated line. Each case starts on a
// fresh page, so nothing painted earlier can hide a missing pixel. Page::Set turns a page into a
// set of coordinates, which ReferenceLine produces in the same form for the line tests and
// ExtentOf reduces to outer limits for the ellipses. Where a shape is both filled and outlined,
// the fill comes first, since the expected colours have the outline on top.
struct Page : kortest::Page {
  using kortest::Page::Page;
  // Colour 0 counts as unpainted, so a test must draw in a non-zero colour for its pixels to
  // appear here. The colour itself is dropped: two equal sets can still differ in colour, which is
  // why some tests also use At or Picture.
  Pixels Set() const {
    Pixels p;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y)) p.insert({x, y});
    return p;
  }
};

// The pixels of a line worked out independently: round the minor offset of every step along the
// major axis, walking from the lower end, halves going on; only the ones on the page are kept.
Pixels ReferenceLine(int x1, int y1, int x2, int y2, int width, int height) {
  // The 64-bit type is needed by the product i * m below: the full int16 diagonal has both
  // distances at 65535, and 65535 * 65535 = 4294836225 does not fit in a 32-bit int.
  const int64_t dx = std::llabs(int64_t{x2} - x1), dy = std::llabs(int64_t{y2} - y1);
  const bool xMajor = dx >= dy;
  // Both coordinates are swapped together, so the line stays the same and only the walking
  // direction changes. Without this, an exact half would round to a different pixel depending on
  // which end was passed first.
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t d = std::max(dx, dy), m = std::min(dx, dy);
  Pixels p;
  for (int64_t i = 0; i <= d; ++i) {
    // A single point has d == 0 and would divide zero by zero, hence the separate case. Otherwise
    // floor(v + 0.5) sends halves up: for (0,0)-(4,2) the offsets 0, 0.5, 1, 1.5, 2 become 0, 1,
    // 1, 2, 2.
    const int64_t q = d == 0 ? 0 : static_cast<int64_t>(std::floor(double(i * m) / double(d) + 0.5));
    int64_t x, y;
    if (xMajor) {
      x = x1 + i;
      // q is a distance without sign and gets its direction only after rounding. A half therefore
      // moves away from the starting end on falling lines as well as on rising ones.
      y = y1 + (y2 >= y1 ? q : -q);
    } else {
      y = y1 + i;
      x = x1 + (x2 >= x1 ? q : -q);
    }
    // Pixels are dropped only after their position is known, so the edge of the page cannot shift
    // the steps of the part that remains.
    if (x >= 0 && y >= 0 && x < width && y < height) p.insert({int(x), int(y)});
  }
  return p;
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
};

// Every end lies inside the 16 by 12 page of the tests that use this table. A new entry must do
// the same, because the octant test looks for both ends and counts the pixels of the whole line.
const LineCase kOctants[] = {
    {"point", 5, 5, 5, 5},         {"horizontal", 1, 3, 14, 3},  {"vertical", 4, 1, 4, 10},
    {"octant0", 1, 1, 14, 6},      {"octant1", 1, 1, 6, 10},     {"octant2", 8, 1, 3, 10},
    {"octant3", 14, 2, 1, 7},      {"octant4", 14, 9, 1, 4},     {"octant5", 9, 10, 4, 1},
    {"octant6", 3, 10, 8, 1},      {"octant7", 1, 9, 14, 4},     {"diagonal", 0, 0, 11, 11},
    {"antidiagonal", 11, 0, 0, 11}, {"half steps", 0, 0, 4, 2},   {"shallow", 0, 5, 15, 6},
};

TEST(RasterLine, OctantsDrawBothEndsConnectedAndMatchTheReference) {
  for (const LineCase& c : kOctants) {
    SCOPED_TRACE(c.name);
    Page page(16, 12);
    raster::Line(page.surface, c.x1, c.y1, c.x2, c.y2, 7);
    const Pixels got = page.Set();
    EXPECT_EQ(got, ReferenceLine(c.x1, c.y1, c.x2, c.y2, 16, 12));
    EXPECT_TRUE(got.count({c.x1, c.y1}));
    EXPECT_TRUE(got.count({c.x2, c.y2}));
    // One pixel per step of the longer axis.
    EXPECT_EQ(got.size(), size_t(std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1));
    EXPECT_EQ(page.At(c.x1, c.y1), 7);
  }
}

// The two drawings are compared with each other and not with the reference. The "half steps" entry
// matters most here, since its offsets of 0.5 and 1.5 are where a direction-dependent rounding
// would show.
TEST(RasterLine, SamePixelsWhicheverEndComesFirst) {
  for (const LineCase& c : kOctants) {
    SCOPED_TRACE(c.name);
    Page forward(16, 12), backward(16, 12);
    raster::Line(forward.surface, c.x1, c.y1, c.x2, c.y2, 1);
    raster::Line(backward.surface, c.x2, c.y2, c.x1, c.y1, 1);
    EXPECT_EQ(forward.Set(), backward.Set());
  }
}

TEST(RasterLine, HalfStepsRoundTowardsTheFarEnd) {
  Page page(6, 4);
  // The call starts at (4,2), but the far end is meant from the lower x, which is (0,0). At x = 1
  // the exact height 0.5 goes to row 1, and at x = 3 the height 1.5 goes to row 2.
  raster::Line(page.surface, 4, 2, 0, 0, 9);
  EXPECT_EQ(page.Picture(),
            "9.....\n"
            ".99...\n"
            "...99.\n"
            "......\n");
}

// Clipped lines keep exactly the pixels the whole line has on the page.
TEST(RasterLine, ClippingKeepsTheUnclippedPixels) {
  // Several entries expect an empty page. "corner graze" steps through (-1,0) and (0,-1) and so
  // just misses (0,0), while "above the page" runs along row -1, the nearest row outside.
  const LineCase cases[] = {
      {"crosses the page", -20, -7, 50, 30},
      {"steep through", 3, -40, 9, 60},
      {"from far left", -30000, 5, 20, 8},
      {"far right off the page", 30000, 2, 30010, 9},
      {"int16 diagonal", -32768, -32768, 32767, 32767},
      {"int16 shallow", -32768, 4, 32767, 7},
      {"int16 steep", 9, 32767, 11, -32768},
      {"above the page", -5, -1, 40, -1},
      {"corner graze", -3, 2, 2, -3},
      {"leaves at bottom", 10, 5, 14, 40},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Swapping the ends changes which one has to be clipped first, yet both orders are held to the
    // same reference.
    for (bool reversed : {false, true}) {
      Page page(24, 16);
      if (reversed)
        raster::Line(page.surface, c.x2, c.y2, c.x1, c.y1, 3);
      else
        raster::Line(page.surface, c.x1, c.y1, c.x2, c.y2, 3);
      EXPECT_EQ(page.Set(), ReferenceLine(c.x1, c.y1, c.x2, c.y2, 24, 16));
    }
  }
}

TEST(RasterLine, SweepOfShortLinesAroundThePageMatchesTheReference) {
  // The fixed seed gives the same 3000 lines on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed](int lo, int hi) {
    // The unsigned arithmetic wraps by definition. The low eight bits are then shifted away
    // because they repeat with short periods in a generator of this kind, and the + 1 below makes
    // hi a possible result.
    seed = seed * 1103515245u + 12345u;
    return lo + int((seed >> 8) % uint32_t(hi - lo + 1));
  };
  for (int n = 0; n < 3000; ++n) {
    // Declarators are evaluated from left to right, so the four draws have a fixed order. As
    // arguments of one call their order would be up to the compiler.
    const int x1 = next(-12, 30), y1 = next(-12, 22), x2 = next(-12, 30), y2 = next(-12, 22);
    Page page(18, 10);
    raster::Line(page.surface, x1, y1, x2, y2, 5);
    // ASSERT stops at the first mismatch and prints its ends, where EXPECT could report thousands
    // of lines.
    ASSERT_EQ(page.Set(), ReferenceLine(x1, y1, x2, y2, 18, 10))
        << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
}

TEST(RasterSpan, ClampsAndTakesEitherOrder) {
  Page page(8, 3);
  // The arguments are two columns, the row and the colour: this paints columns 2 to 5 of row 0 in
  // colour 4.
  raster::Span(page.surface, 5, 2, 0, 4);
  raster::Span(page.surface, -100, 100, 1, 6);
  raster::Span(page.surface, 3, 3, 2, 1);
  raster::Span(page.surface, -9, -1, 2, 2);  // wholly off the page
  // Column 8 and rows -1 and 3 are the first ones outside the 8 by 3 page. These calls use colour
  // 2, which the picture contains nowhere, so a stray pixel would be seen.
  raster::Span(page.surface, 8, 20, 2, 2);
  raster::Span(page.surface, 0, 7, -1, 2);
  raster::Span(page.surface, 0, 7, 3, 2);
  EXPECT_EQ(page.Picture(),
            "..4444..\n"
            "66666666\n"
            "...1....\n");
}

TEST(RasterRect, EveryCornerOrderFillsTheSameBoxCornersIncluded) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // All four name the box of columns 2 to 5 and rows 1 to 3. Colour 12 appears as c in the
  // picture.
  const Case cases[] = {{2, 1, 5, 3}, {5, 3, 2, 1}, {5, 1, 2, 3}, {2, 3, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    Page page(8, 5);
    raster::FillRect(page.surface, c.x1, c.y1, c.x2, c.y2, 12);
    EXPECT_EQ(page.Picture(),
              "........\n"
              "..cccc..\n"
              "..cccc..\n"
              "..cccc..\n"
              "........\n");
  }
}

TEST(RasterRect, ClipsAtEveryEdge) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // expected painted box; left > right: nothing
  };
  // Boxes that miss the page expect 1, 0, 0, 0, whose left is beyond its right, so the inner loop
  // below adds nothing to the wanted set.
  const Case cases[] = {
      {"whole int16 range", -32768, -32768, 32767, 32767, 0, 0, 19, 9},
      {"past the right like the sky box", 0, 0, 650, 4, 0, 0, 19, 4},
      {"past the left", -650, 2, 3, 3, 0, 2, 3, 3},
      {"past the top", 5, -32768, 6, 1, 5, 0, 6, 1},
      {"past the bottom", 5, 8, 6, 32767, 5, 8, 6, 9},
      {"wholly right", 20, 0, 32767, 9, 1, 0, 0, 0},
      {"wholly below", 0, 10, 19, 32767, 1, 0, 0, 0},
      {"wholly above", 0, -32768, 19, -1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(20, 10);
    raster::FillRect(page.surface, c.x1, c.y1, c.x2, c.y2, 2);
    Pixels want;
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x) want.insert({x, y});
    EXPECT_EQ(page.Set(), want);
  }
}

// The points arrive by value, so the shift is made on a copy and the caller's list stays
// unchanged.
std::vector<raster::Point> Offset(std::vector<raster::Point> pts, int dx, int dy) {
  for (auto& p : pts) p = {p.x + dx, p.y + dy};
  return pts;
}

// The crossed quad of the sailboat's pennant: two triangles meeting at a point, not a filled box.
TEST(RasterPolygon, SelfCrossingQuadFillsAsTwoTriangles) {
  Page page(34, 8);
  // The shift gives (2,6), (22,1), (12,1), (32,6), which fits the page with a margin. The two
  // slanted edges cross at x = 17, y = 2.25, where the picture is narrowest.
  const auto quad = Offset({{40, 0}, {60, -5}, {50, -5}, {70, 0}}, -38, 6);
  raster::FillPolygon(page.surface, quad.data(), quad.size(), 1);
  raster::PolygonOutline(page.surface, quad.data(), quad.size(), 15);
  EXPECT_EQ(page.Picture(),
            "..................................\n"
            "............fffffffffff...........\n"
            "..............ffffff..............\n"
            "............ffff11ffff............\n"
            "........ffff1111111111ffff........\n"
            "....ffff111111111111111111ffff....\n"
            "..fffffffffffffffffffffffffffffff.\n"
            "..................................\n");
}

TEST(RasterPolygon, ConvexAndConcaveShapes) {
  Page page(12, 8);
  // The first point is not repeated at the end; the closing edge from (5,3) to (1,1) is still
  // expected in the picture.
  const std::vector<raster::Point> arrow{{1, 1}, {10, 1}, {10, 6}, {1, 6}, {5, 3}};  // notch at left
  raster::FillPolygon(page.surface, arrow.data(), arrow.size(), 4);
  raster::PolygonOutline(page.surface, arrow.data(), arrow.size(), 15);
  EXPECT_EQ(page.Picture(),
            "............\n"
            ".ffffffffff.\n"
            "..ff444444f.\n"
            "....ff4444f.\n"
            "...ff44444f.\n"
            "..f4444444f.\n"
            ".ffffffffff.\n"
            "............\n");
}

TEST(RasterPolygon, EvenOddAndClippingWithInt16Extremes) {
  struct Case {
    const char* name;
    std::vector<raster::Point> pts;
    std::vector<std::pair<int, int>> filled, empty;
  };
  // Only the listed points are sampled. For the sliver, the slanted edge at column 10 lies at 4 +
  // 2 * 40010 / 60000, about 5.33, so row 5 is inside while rows 2 and 8 are well clear.
  const Case cases[] = {
      {"huge triangle over the page", {{-32768, -32768}, {32767, -32768}, {0, 32767}},
       {{0, 0}, {19, 0}, {10, 9}}, {}},
      {"huge triangle with the page outside it", {{-32768, 32767}, {-32768, -32768}, {-100, 0}},
       {}, {{0, 0}, {19, 9}}},
      {"thin sliver crossing the page", {{-30000, 4}, {30000, 4}, {30000, 6}},
       {{10, 5}}, {{10, 2}, {10, 8}}},
      {"left part on page only", {{-32768, 0}, {5, 0}, {5, 9}, {-32768, 9}},
       {{0, 0}, {5, 5}, {0, 8}}, {{6, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(20, 10);
    raster::FillPolygon(page.surface, c.pts.data(), c.pts.size(), 6);
    for (auto [x, y] : c.filled) EXPECT_EQ(page.At(x, y), 6) << x << "," << y;
    for (auto [x, y] : c.empty) EXPECT_EQ(page.At(x, y), 0) << x << "," << y;
  }
}

TEST(RasterPolygon, DegenerateInputsDrawOnlyTheirOutline) {
  Page page(8, 4);
  const std::vector<raster::Point> flat{{1, 1}, {6, 1}, {3, 1}};
  // Three points on one row enclose no area, so the fill must leave nothing. This is checked
  // before the outline is drawn on the same page.
  raster::FillPolygon(page.surface, flat.data(), flat.size(), 4);
  EXPECT_EQ(page.Set(), Pixels{});
  raster::PolygonOutline(page.surface, flat.data(), flat.size(), 2);
  const std::vector<raster::Point> dot{{5, 3}};
  raster::PolygonOutline(page.surface, dot.data(), dot.size(), 3);
  EXPECT_EQ(page.Picture(),
            "........\n"
            ".222222.\n"
            "........\n"
            ".....3..\n");
}

struct Extent {
  // The starting values lie far beyond any page, so the first pixel replaces all four. An empty
  // page leaves left greater than right.
  int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
};

Extent ExtentOf(const Page& page) {
  Extent e;
  for (auto [x, y] : page.Set()) {
    e.left = std::min(e.left, x);
    e.right = std::max(e.right, x);
    e.top = std::min(e.top, y);
    e.bottom = std::max(e.bottom, y);
  }
  return e;
}

TEST(RasterEllipse, RadiiReachExactlyThatFarAndTheShapeIsSymmetric) {
  struct Case {
    int rx, ry;
  };
  const Case cases[] = {{7, 5}, {5, 7}, {30, 30}, {1, 1}, {2, 9}, {12, 3}, {0, 5}, {7, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rx) + "x" + std::to_string(c.ry));
    // A page of 69 is 2 * 34 + 1, so the centre has 34 pixels on each side, enough for the largest
    // radius of 30, and every mirrored coordinate below stays on the page.
    const int cx = 34, cy = 34;
    Page page(69, 69);
    raster::FillEllipse(page.surface, cx, cy, c.rx, c.ry, 1);
    raster::EllipseOutline(page.surface, cx, cy, c.rx, c.ry, 14);
    const Extent e = ExtentOf(page);
    EXPECT_EQ(e.left, cx - c.rx);
    EXPECT_EQ(e.right, cx + c.rx);
    EXPECT_EQ(e.top, cy - c.ry);
    EXPECT_EQ(e.bottom, cy + c.ry);
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {cx - c.rx, cy}, {cx + c.rx, cy}, {cx, cy - c.ry}, {cx, cy + c.ry}})
      EXPECT_EQ(page.At(x, y), 14) << x << "," << y;
    for (auto [x, y] : page.Set()) {
      EXPECT_EQ(page.At(2 * cx - x, y), page.At(x, y));
      EXPECT_EQ(page.At(x, 2 * cy - y), page.At(x, y));
    }
    // With both radii 0 the centre is also a tip, already required to have the outline's colour,
    // so the fill can only be demanded of larger shapes.
    if (c.rx >= 2 && c.ry >= 2) {
      EXPECT_EQ(page.At(cx, cy), 1);
    }
  }
}

TEST(RasterEllipse, SmallEllipseOutlineAndFill) {
  Page page(17, 13);
  raster::FillEllipse(page.surface, 8, 6, 7, 5, 2);
  raster::EllipseOutline(page.surface, 8, 6, 7, 5, 15);
  EXPECT_EQ(page.Picture(),
            ".................\n"
            ".....fffffff.....\n"
            "...ff2222222ff...\n"
            "..f22222222222f..\n"
            "..f22222222222f..\n"
            ".f2222222222222f.\n"
            ".f2222222222222f.\n"
            ".f2222222222222f.\n"
            "..f22222222222f..\n"
            "..f22222222222f..\n"
            "...ff2222222ff...\n"
            ".....fffffff.....\n"
            ".................\n");
}

TEST(RasterEllipse, ClipsToThePageWithHugeRadiiAndCentres) {
  struct Case {
    const char* name;
    int cx, cy, rx, ry;
    bool any;  // some pixel on the page
  };
  // The centre may be off the page while the shape reaches it: -32768 + 65535 = 32767 passes the
  // right edge. "far above" ends at row -32768 + 100 = -32668, so nothing shows.
  const Case cases[] = {
      {"sun in the corner", 20, 0, 6, 6, true},
      {"covers the page", -32768, 5, 65535, 65535, true},
      {"far right", 32767, 5, 10, 10, false},
      {"far above", 10, -32768, 65535, 100, false},
      {"tall thin through", 10, 5, 0, 65535, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(20, 10);
    raster::FillEllipse(page.surface, c.cx, c.cy, c.rx, c.ry, 3);
    raster::EllipseOutline(page.surface, c.cx, c.cy, c.rx, c.ry, 4);
    EXPECT_EQ(!page.Set().empty(), c.any);
  }
  Page page(20, 10);
  // The loop only asked whether anything was painted. Here the reach is exact: the centre is one
  // column off the page, 20 - 6 = 14 is the last column to the left and row 6 the lowest.
  raster::FillEllipse(page.surface, 20, 0, 6, 6, 14);
  EXPECT_EQ(page.At(19, 0), 14);
  EXPECT_EQ(page.At(14, 0), 14);
  EXPECT_EQ(page.At(19, 6), 14);
  EXPECT_EQ(page.At(13, 0), 0);
  EXPECT_EQ(page.At(19, 7), 0);
}

}  // namespace
