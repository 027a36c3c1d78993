// shapes_test.cpp -- the shape helpers: the state each leaves, its vertex buffer, what it paints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "shapes/shapes.h"
#include "support/fixture.h"

namespace {

struct StateCase {
  const char* name;
  std::function<void()> draw;  // pattern 1, fill 12, outline 5 (or 21, which is 5 mod 16)
};

const StateCase kShapes[] = {
    {"FillTriangle", [] { FillTriangle(10, 10, 30, 10, 20, 20, 1, 12, 5); }},
    {"FillQuad", [] { FillQuad(10, 10, 30, 10, 30, 20, 10, 20, 1, 12, 21); }},
    {"FillPentagon", [] { FillPentagon(10, 10, 30, 10, 30, 20, 20, 25, 10, 20, 1, 28, 5); }},
    {"FillDecagon",
     [] {
       FillDecagon(10, 10, 15, 8, 20, 10, 25, 8, 30, 10, 30, 20, 25, 22, 20, 20, 15, 22, 10, 20, 1,
                   12, 5);
     }},
    {"FillBox", [] { FillBox(10, 10, 30, 20, 1, 12, 5); }},
    {"FillOval", [] { FillOval(20, 15, 10, 5, 1, 12, 5); }},
};

TEST(Shapes, EachRoutineLeavesItsFillAndOutlineStateInForce) {
  for (const StateCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    kortest::OpenPlayScreen();
    c.draw();
    EXPECT_EQ(gfx::FillPattern(), 1);
    EXPECT_EQ(gfx::FillColor(), 12);
    EXPECT_EQ(gfx::CurrentColor(), 5);
    EXPECT_EQ(gfx::GetPixel(0, 20, 15), 12);  // inside every shape
    // The next bare line takes the outline colour.
    Line(0, 100, 10, 100);
    EXPECT_EQ(gfx::GetPixel(0, 5, 100), 5);
  }
}

// A box has no border: its outline colour shows nowhere in it, yet the next Rectangle uses it.
TEST(Shapes, FillBoxHasNoOutlineButSetsTheColourForWhatFollows) {
  kortest::OpenPlayScreen();
  FillBox(0, 0, 120, 20, 1, 2, 3);
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 120; ++x) ASSERT_EQ(gfx::GetPixel(0, x, y), 2) << x << "," << y;
  EXPECT_EQ(gfx::GetPixel(0, 121, 10), 0);
  EXPECT_EQ(gfx::GetPixel(0, 60, 21), 0);
  Rectangle(200, 200, 220, 210);
  EXPECT_EQ(gfx::GetPixel(0, 200, 200), 3);
  EXPECT_EQ(gfx::GetPixel(0, 220, 210), 3);
}

TEST(Shapes, PolygonsAreFilledAndOutlinedInTheirColours) {
  kortest::OpenPlayScreen();
  FillTriangle(100, 100, 140, 100, 120, 80, 1, 14, 4);
  EXPECT_EQ(gfx::GetPixel(0, 120, 95), 14);
  EXPECT_EQ(gfx::GetPixel(0, 120, 100), 4);  // base edge
  EXPECT_EQ(gfx::GetPixel(0, 120, 80), 4);   // apex
  EXPECT_EQ(gfx::GetPixel(0, 101, 81), 0);
  FillOval(300, 200, 7, 5, 1, 9, 15);
  EXPECT_EQ(gfx::GetPixel(0, 300, 200), 9);
  EXPECT_EQ(gfx::GetPixel(0, 293, 200), 15);
  EXPECT_EQ(gfx::GetPixel(0, 300, 195), 15);
  EXPECT_EQ(gfx::GetPixel(0, 292, 200), 0);
}

TEST(Shapes, EachPolygonFillsItsOwnBufferInArgumentOrder) {
  kortest::OpenPlayScreen();
  FillTriangle(1, 2, 3, 4, 5, 6, 1, 1, 1);
  FillQuad(11, 12, 13, 14, 15, 16, 17, 18, 1, 1, 1);
  FillPentagon(21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 1, 1, 1);
  FillDecagon(31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 1, 1,
              1);
  auto flat = [](const auto& buffer) {
    std::vector<int> v;
    for (const PointType& p : buffer) {
      v.push_back(p.x);
      v.push_back(p.y);
    }
    return v;
  };
  EXPECT_EQ(flat(shapes::triPoints), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(flat(shapes::quadPoints), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(flat(shapes::pentaPoints),
            (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
  EXPECT_EQ(flat(shapes::decaPoints),
            (std::vector<int>{31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                              48, 49, 50}));
  // A later triangle touches only its own buffer.
  FillTriangle(-1, -2, -3, -4, -5, -6, 1, 1, 1);
  EXPECT_EQ(flat(shapes::triPoints), (std::vector<int>{-1, -2, -3, -4, -5, -6}));
  EXPECT_EQ(flat(shapes::quadPoints), (std::vector<int>{11, 12, 13, 14, 15, 16, 17, 18}));
}

// The sailboat's pennant: the crossed quad fills as two triangles meeting at a point.
TEST(Shapes, CrossedQuadIsTwoTriangles) {
  kortest::OpenPlayScreen();
  const int16_t x = 200, y = 100;
  FillQuad(x + 40, y, x + 60, y - 5, x + 50, y - 5, x + 70, y, 1, 4, 4);
  EXPECT_EQ(gfx::GetPixel(0, x + 55, y - 5), 4);  // top edge of the upper triangle
  EXPECT_EQ(gfx::GetPixel(0, x + 55, y - 1), 4);  // inside the lower one
  EXPECT_EQ(gfx::GetPixel(0, x + 45, y - 4), 0);  // beside the crossing: left open
  EXPECT_EQ(gfx::GetPixel(0, x + 65, y - 4), 0);
  EXPECT_EQ(gfx::GetPixel(0, x + 45, y - 5), 0);
}

TEST(Shapes, ShapesOffThePageAreClippedNotRejected) {
  kortest::OpenPlayScreen();
  FillBox(600, 340, 700, 400, 1, 6, 6);
  EXPECT_EQ(gfx::GetPixel(0, 639, 349), 6);
  FillOval(640, 0, 30, 30, 1, 14, 14);
  EXPECT_EQ(gfx::GetPixel(0, 620, 5), 14);
  FillTriangle(-32768, 200, 32767, 200, 0, 32767, 1, 3, 3);
  EXPECT_EQ(gfx::GetPixel(0, 320, 300), 3);
}

TEST(Shapes, DrawLabelSetsColourAndTextStyle) {
  kortest::OpenPlayScreen();
  DrawLabel(10, 340, 15, 0, 0, "Poziom: ");
  EXPECT_EQ(gfx::CurrentColor(), 15);
  EXPECT_EQ(gfx::TextFont(), 0);
  DrawLabel(65, 28, 14, 2, 4, "123");
  EXPECT_EQ(gfx::CurrentColor(), 14);
  EXPECT_EQ(gfx::TextFont(), 2);
  EXPECT_EQ(gfx::TextSize(), 4);
}

TEST(Shapes, DrawLabelSizeZeroDrawsLikeSizeOne) {
  auto picture = [](uint8_t size) {
    kortest::OpenPlayScreen();
    DrawLabel(40, 2, 15, 0, size, "TLEN");
    const uint8_t* page = gfx::PagePixels(0);
    return std::vector<uint8_t>(page, page + 640 * 20);
  };
  const std::vector<uint8_t> zero = picture(0), one = picture(1);
  EXPECT_EQ(zero, one);
  EXPECT_NE(std::count(zero.begin(), zero.end(), 15), 0);
  EXPECT_EQ(gfx::GetPixel(0, 40 + 4 * 8, 5), 0);  // four 8-pixel cells, nothing beyond
}

// Only the first 255 characters are drawn: the 256th would land on the page, the rest do not.
TEST(Shapes, DrawLabelDrawsAtMost255Characters) {
  kortest::OpenPlayScreen();
  const std::string text(300, 'X');
  DrawLabel(-8 * 255, 100, 15, 0, 1, text);
  const uint8_t* page = gfx::PagePixels(0);
  EXPECT_EQ(std::count(page, page + 640 * 350, 0), 640 * 350);
  DrawLabel(-8 * 254, 100, 15, 0, 1, text);  // now the 255th character lands at x 0
  EXPECT_LT(std::count(page, page + 640 * 350, 0), 640 * 350);
}

}  // namespace
