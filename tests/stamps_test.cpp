// stamps_test.cpp -- shapes laid from stamps match the rasterizer pixel for pixel, wherever they
// are laid, clipped or not, the first time and every time after.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "services/raster.h"
#include "services/stamps.h"
#include "support/page.h"

namespace {

using kortest::Page;

// Stripes of every colour, so that a stamp leaving its clear pixels alone shows.
void Stripes(Page& p) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.data[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>((x + 3 * y) % 16);
}

struct Shape {
  const char* name;
  std::vector<raster::Point> points;  // a polygon; empty: the ellipse below
  int cx = 0, cy = 0, rx = 0, ry = 0;
  uint8_t fill = 4, outline = 14;
};

// The shape moved by dx, dy, by the rasterizer or from its stamp.
void Draw(Page& p, const Shape& s, int dx, int dy, bool stamped) {
  if (s.points.empty() && stamped) {
    stamps::Ellipse(p.surface, s.cx + dx, s.cy + dy, s.rx, s.ry, s.fill, s.outline);
  } else if (s.points.empty()) {
    raster::Ellipse(p.surface, s.cx + dx, s.cy + dy, s.rx, s.ry, s.fill, s.outline);
  }
  if (s.points.empty()) return;
  std::vector<raster::Point> moved = s.points;
  for (raster::Point& q : moved) q = raster::Point{q.x + dx, q.y + dy};
  if (stamped) {
    stamps::Polygon(p.surface, moved.data(), moved.size(), s.fill, s.outline);
  } else {
    raster::FillPolygon(p.surface, moved.data(), moved.size(), s.fill);
    raster::PolygonOutline(p.surface, moved.data(), moved.size(), s.outline);
  }
}

// Where the two pages first differ, or nothing.
std::string Difference(const Page& want, const Page& got) {
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      if (want.At(x, y) != got.At(x, y))
        return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(want.At(x, y)) +
               " drawn, " + std::to_string(got.At(x, y)) + " laid";
  return "";
}

class Stamps : public ::testing::Test {
 protected:
  void SetUp() override { stamps::Forget(); }
  void TearDown() override {
    stamps::SetEnabled(true);
    stamps::Forget();
  }
};

TEST_F(Stamps, ShapesMatchTheRasterizerWhereverTheyAreLaid) {
  Shape many{"sixteen_sides_and_more", {}};
  for (int i = 0; i < 20; ++i) many.points.push_back(raster::Point{10 + (i * 7) % 13, 5 + (i * 5) % 11});
  const Shape shapes[] = {
      {"triangle", {{10, 10}, {20, 15}, {12, 22}}},
      {"box", {{5, 5}, {25, 5}, {25, 12}, {5, 12}}},
      {"self_crossing", {{5, 5}, {25, 15}, {25, 5}, {5, 15}}},
      {"concave", {{5, 5}, {30, 5}, {18, 10}, {30, 20}, {5, 20}}},
      {"tower", {{10, 10}, {15, 2}, {30, 2}, {32, 10}, {20, 12}}, 0, 0, 0, 0, 8, 7},
      {"one_point", {{12, 12}}},
      {"two_points", {{3, 4}, {28, 17}}},
      {"flat", {{3, 9}, {28, 9}, {15, 9}}},
      {"empty_fill_colour", {{5, 5}, {25, 8}, {9, 20}}, 0, 0, 0, 0, 0, 15},
      {"too_big_for_a_stamp", {{-500, -400}, {600, 10}, {30, 700}}},
      many,
      {"ellipse", {}, 20, 15, 12, 5},
      {"round", {}, 20, 15, 3, 3, 11, 0},
      {"flat_ellipse", {}, 20, 15, 9, 0},
      {"thin_ellipse", {}, 20, 15, 0, 7},
      {"dot", {}, 20, 15, 0, 0},
      {"huge_ellipse", {}, 20, 15, 65535, 3000},
  };
  // The same shape laid again and again: inside, across every edge and corner, wholly off.
  const int moves[][2] = {{0, 0}, {3, 2}, {-15, 0}, {40, 0}, {0, -14}, {0, 30}, {-18, -16}, {45, 35}, {500, 0}, {0, -300}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    for (const auto& m : moves) {
      SCOPED_TRACE("moved by " + std::to_string(m[0]) + ", " + std::to_string(m[1]));
      Page want(53, 37), got(53, 37);
      Stripes(want);
      Stripes(got);
      Draw(want, s, m[0], m[1], false);
      Draw(got, s, m[0], m[1], true);
      ASSERT_EQ(Difference(want, got), "");
    }
  }
}

TEST_F(Stamps, OffTheyAreTheRasterizersOwn) {
  stamps::SetEnabled(false);
  const Shape s{"box", {{5, 5}, {25, 5}, {25, 12}, {5, 12}}};
  Page want(40, 30), got(40, 30);
  Draw(want, s, 2, 1, false);
  Draw(got, s, 2, 1, true);
  EXPECT_EQ(Difference(want, got), "");
}

// Random small shapes, many of them alike, around and across a small page; more shapes than the
// stamps kept, so the stamps are emptied and drawn anew on the way.
TEST_F(Stamps, RandomShapesMatchTheRasterizer) {
  std::mt19937 random(17);
  const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  Page want(61, 43), got(61, 43);
  Stripes(want);
  Stripes(got);
  for (int i = 0; i < 20000; ++i) {
    Shape s{"random", {}};
    s.fill = static_cast<uint8_t>(pick(0, 15));
    s.outline = static_cast<uint8_t>(pick(0, 3));  // few colours: shapes come back
    if (pick(0, 3) == 0) {
      s.rx = pick(0, 9);
      s.ry = pick(0, 9);
    } else {
      const int n = pick(1, 7);
      for (int k = 0; k < n; ++k) s.points.push_back(raster::Point{pick(0, 12), pick(0, 12)});
    }
    const int dx = pick(-20, 70), dy = pick(-20, 50);
    Draw(want, s, dx, dy, false);
    Draw(got, s, dx, dy, true);
    if (i % 500 == 0 || i == 19999) {
      ASSERT_EQ(Difference(want, got), "") << "after shape " << i;
    }
  }
}

}  // namespace
