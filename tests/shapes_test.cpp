// shapes_test.cpp -- the shape helpers: the state each leaves, and the picture each leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/graph.h"
#include "shapes/shapes.h"
#include "support/fixture.h"
#include "support/page.h"
#include "support/play_screen.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kortest::Pixel;

// ---- On the play screen: the drawing state each routine leaves ----

TEST(Shapes, EachRoutineLeavesItsFillAndOutlineStateInForce) {
  struct Case {
    const char* name;
    void (*draw)();  // pattern 1, fill 12, outline 5 (or 21, which is 5 mod 16)
  };
  const Case cases[] = {
      {"FillTriangle", [] { FillTriangle(10, 10, 30, 10, 20, 20, 1, 12, 5); }},
      {"FillQuad", [] { FillQuad(10, 10, 30, 10, 30, 20, 10, 20, 1, 12, 21); }},
      {"FillPentagon", [] { FillPentagon(10, 10, 30, 10, 30, 20, 20, 25, 10, 20, 1, 28, 5); }},
      {"FillDecagon",
       [] {
         FillDecagon(10, 10, 15, 8, 20, 10, 25, 8, 30, 10, 30, 20, 25, 22, 20, 20, 15, 22, 10, 20,
                     1, 12, 5);
       }},
      {"FillBox", [] { FillBox(10, 10, 30, 20, 1, 12, 5); }},
      {"FillOval", [] { FillOval(20, 15, 10, 5, 1, 12, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kortest::OpenPlayScreen();
    c.draw();
    EXPECT_EQ(gfx::FillPattern(), 1);
    EXPECT_EQ(gfx::FillColor(), 12);
    EXPECT_EQ(gfx::CurrentColor(), 5);
    EXPECT_EQ(Pixel(20, 15), 12);  // inside every shape
    // The next bare line takes the outline colour.
    Line(0, 100, 10, 100);
    EXPECT_EQ(Pixel(5, 100), 5);
  }
}

// A box has no border: its outline colour shows nowhere in it, yet the next Rectangle uses it.
TEST(Shapes, FillBoxHasNoOutlineButSetsTheColourForWhatFollows) {
  kortest::OpenPlayScreen();
  FillBox(0, 0, 120, 20, 1, 2, 3);
  for (int y = 0; y <= 20; ++y)
    for (int x = 0; x <= 120; ++x) ASSERT_EQ(Pixel(x, y), 2) << x << "," << y;
  EXPECT_EQ(Pixel(121, 10), 0);
  EXPECT_EQ(Pixel(60, 21), 0);
  Rectangle(200, 200, 220, 210);
  EXPECT_EQ(Pixel(200, 200), 3);
  EXPECT_EQ(Pixel(220, 210), 3);
}

TEST(Shapes, PolygonsAreFilledAndOutlinedInTheirColours) {
  kortest::OpenPlayScreen();
  FillTriangle(100, 100, 140, 100, 120, 80, 1, 14, 4);
  EXPECT_EQ(Pixel(120, 95), 14);
  EXPECT_EQ(Pixel(120, 100), 4);  // base edge
  EXPECT_EQ(Pixel(120, 80), 4);   // apex
  EXPECT_EQ(Pixel(101, 81), 0);
  FillOval(300, 200, 7, 5, 1, 9, 15);
  EXPECT_EQ(Pixel(300, 200), 9);
  EXPECT_EQ(Pixel(293, 200), 15);
  EXPECT_EQ(Pixel(300, 195), 15);
  EXPECT_EQ(Pixel(292, 200), 0);
}

// The sailboat's pennant: the crossed quad fills as two triangles meeting at a point.
TEST(Shapes, CrossedQuadIsTwoTriangles) {
  kortest::OpenPlayScreen();
  const int16_t x = 200, y = 100;
  FillQuad(x + 40, y, x + 60, y - 5, x + 50, y - 5, x + 70, y, 1, 4, 4);
  EXPECT_EQ(Pixel(x + 55, y - 5), 4);  // top edge of the upper triangle
  EXPECT_EQ(Pixel(x + 55, y - 1), 4);  // inside the lower one
  EXPECT_EQ(Pixel(x + 45, y - 4), 0);  // beside the crossing: left open
  EXPECT_EQ(Pixel(x + 65, y - 4), 0);
  EXPECT_EQ(Pixel(x + 45, y - 5), 0);
}

TEST(Shapes, ShapesOffThePageAreClippedNotRejected) {
  kortest::OpenPlayScreen();
  FillBox(600, 340, 700, 400, 1, 6, 6);
  EXPECT_EQ(Pixel(639, 349), 6);
  FillOval(640, 0, 30, 30, 1, 14, 14);
  EXPECT_EQ(Pixel(620, 5), 14);
  FillTriangle(-32768, 200, 32767, 200, 0, 32767, 1, 3, 3);
  EXPECT_EQ(Pixel(320, 300), 3);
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
    return kortest::PagePicture(0, 0, 639, 19);
  };
  const std::string zero = picture(0), one = picture(1);
  EXPECT_EQ(zero, one);
  EXPECT_NE(std::count(zero.begin(), zero.end(), 'f'), 0);
  EXPECT_EQ(Pixel(40 + 4 * 8, 5), 0);  // four 8-pixel cells, nothing beyond
}

// Only the first 255 characters are drawn: the 256th would land on the page, the rest do not.
TEST(Shapes, DrawLabelDrawsAtMost255Characters) {
  kortest::OpenPlayScreen();
  const std::string text(300, 'X');
  DrawLabel(-8 * 255, 100, 15, 0, 1, text);
  std::vector<uint8_t> page = kortest::PageCopy();
  EXPECT_EQ(std::count(page.begin(), page.end(), 0), 640 * 350);
  DrawLabel(-8 * 254, 100, 15, 0, 1, text);  // now the 255th character lands at x 0
  page = kortest::PageCopy();
  EXPECT_LT(std::count(page.begin(), page.end(), 0), 640 * 350);
}

// ---- On a screen of a few pixels: what each routine draws, pixel by pixel ----

// Graphics opened as the game opens it, from a driver file of its own whose only mode is a
// screen of width x height pixels, so that the whole screen is one small picture and a stray
// pixel anywhere shows in it.
class SmallScreen : public ::testing::Test {
 protected:
  void TearDown() override { kortest::ResetWorld(); }
  void Open(int width, int height) {
    kortest::ResetWorld();
    const fs::path drivers = root_.Path("drivers");
    fs::remove_all(drivers);
    fs::create_directories(drivers);
    std::ofstream(drivers / "EGAVGA.BGI")
        << "KORALIMBUS GRAPHICS DRIVER\nversion 1\ndetect 9 1\nmode 9 1 " << width << " " << height
        << " 1 Small\n";
    for (const char* font : {"LITT.CHR", "TRIP.CHR", "BOLD.CHR"})
      fs::copy_file(fs::path(kortest::SourceDir()) / "drivers" / font, drivers / font);
    gfx::SetFileRoot(root_.Root().string());
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "drivers\\");
    ASSERT_TRUE(gfx::Active());
    ASSERT_EQ(gfx::Width(), width);
    ASSERT_EQ(gfx::Height(), height);
  }
  static std::string Screen() { return kortest::PagePicture(0, 0, gfx::Width() - 1, gfx::Height() - 1); }

  kortest::TempDir root_{"shapes"};
};

TEST_F(SmallScreen, TriangleFilledInItsFillAndOutlinedInItsOutlineColour) {
  ASSERT_NO_FATAL_FAILURE(Open(14, 10));
  FillTriangle(1, 1, 12, 4, 3, 8, 1, 12, 5);
  EXPECT_EQ(Screen(),
            "..............\n"
            ".55...........\n"
            ".5c5555.......\n"
            "..5cccc5555...\n"
            "..5cccccccc55.\n"
            "..5cccccc55...\n"
            "..5cccc55.....\n"
            "...5c55.......\n"
            "...55.........\n"
            "..............\n");
}

// The points are joined in the order given, the last back to the first: the same four corners
// make a box in one order and two triangles meeting at a point in another.
TEST_F(SmallScreen, QuadJoinsItsPointsInArgumentOrder) {
  ASSERT_NO_FATAL_FAILURE(Open(10, 8));
  FillQuad(1, 1, 8, 1, 8, 6, 1, 6, 1, 2, 15);
  EXPECT_EQ(Screen(),
            "..........\n"
            ".ffffffff.\n"
            ".f222222f.\n"
            ".f222222f.\n"
            ".f222222f.\n"
            ".f222222f.\n"
            ".ffffffff.\n"
            "..........\n");
  ASSERT_NO_FATAL_FAILURE(Open(10, 8));
  FillQuad(1, 1, 8, 1, 1, 6, 8, 6, 1, 2, 15);
  EXPECT_EQ(Screen(),
            "..........\n"
            ".ffffffff.\n"
            "..ff22ff..\n"
            "....ff....\n"
            "....ff....\n"
            "..ff22ff..\n"
            ".ffffffff.\n"
            "..........\n");
}

TEST_F(SmallScreen, PentagonJoinsItsPointsInArgumentOrder) {
  ASSERT_NO_FATAL_FAILURE(Open(12, 8));
  FillPentagon(1, 1, 10, 1, 10, 6, 1, 6, 5, 3, 1, 4, 15);  // the fifth point notches the left side
  EXPECT_EQ(Screen(),
            "............\n"
            ".ffffffffff.\n"
            "..ff444444f.\n"
            "....ff4444f.\n"
            "...ff44444f.\n"
            "..f4444444f.\n"
            ".ffffffffff.\n"
            "............\n");
}

TEST_F(SmallScreen, DecagonJoinsAllTenPointsInArgumentOrder) {
  ASSERT_NO_FATAL_FAILURE(Open(15, 11));
  // A crown: three points on top, a wavy rim below; each point is a corner of its own.
  FillDecagon(1, 9, 1, 2, 4, 5, 7, 1, 10, 5, 13, 2, 13, 9, 10, 8, 7, 9, 4, 8, 1, 6, 14);
  EXPECT_EQ(Screen(),
            "...............\n"
            ".......e.......\n"
            ".e....e6e....e.\n"
            ".ee..e666e..ee.\n"
            ".e6e.e666e.e6e.\n"
            ".e66e66666e66e.\n"
            ".e66666666666e.\n"
            ".e66666666666e.\n"
            ".e6eee666eee6e.\n"
            ".ee...eee...ee.\n"
            "...............\n");
}

// Corners included, filled to the edge in the fill colour: no border in the outline colour,
// which the bare Rectangle drawn next takes.
TEST_F(SmallScreen, BoxFilledToItsCornersWithoutABorder) {
  ASSERT_NO_FATAL_FAILURE(Open(12, 7));
  FillBox(2, 1, 9, 5, 1, 2, 3);
  EXPECT_EQ(Screen(),
            "............\n"
            "..22222222..\n"
            "..22222222..\n"
            "..22222222..\n"
            "..22222222..\n"
            "..22222222..\n"
            "............\n");
  Rectangle(0, 0, 11, 6);
  EXPECT_EQ(Screen(),
            "333333333333\n"
            "3.22222222.3\n"
            "3.22222222.3\n"
            "3.22222222.3\n"
            "3.22222222.3\n"
            "3.22222222.3\n"
            "333333333333\n");
}

TEST_F(SmallScreen, OvalAroundItsCentreWithItsOwnRadii) {
  ASSERT_NO_FATAL_FAILURE(Open(17, 11));
  FillOval(8, 5, 7, 4, 1, 2, 15);
  EXPECT_EQ(Screen(),
            ".................\n"
            ".....fffffff.....\n"
            "...ff2222222ff...\n"
            "..f22222222222f..\n"
            ".f2222222222222f.\n"
            ".f2222222222222f.\n"
            ".f2222222222222f.\n"
            "..f22222222222f..\n"
            "...ff2222222ff...\n"
            ".....fffffff.....\n"
            ".................\n");
}

TEST_F(SmallScreen, LabelHasItsTopLeftCornerAtItsPointInItsColour) {
  ASSERT_NO_FATAL_FAILURE(Open(12, 10));
  DrawLabel(2, 1, 14, 0, 1, "A");
  EXPECT_EQ(Screen(),
            "............\n"
            "....ee......\n"
            "...eeee.....\n"
            "..ee..ee....\n"
            "..ee..ee....\n"
            "..eeeeee....\n"
            "..ee..ee....\n"
            "..ee..ee....\n"
            "............\n"
            "............\n");
}

// A stroked font skips what it lacks, taking no room for it.
TEST_F(SmallScreen, LabelInAStrokedFontSkipsTheCharactersItLacks) {
  ASSERT_NO_FATAL_FAILURE(Open(40, 20));
  DrawLabel(1, 1, 15, 1, 4, "A\xDB\xDC" "B");
  const std::string skipped = Screen();
  ASSERT_NO_FATAL_FAILURE(Open(40, 20));
  DrawLabel(1, 1, 15, 1, 4, "AB");
  EXPECT_EQ(Screen(), skipped);
  EXPECT_NE(std::count(skipped.begin(), skipped.end(), 'f'), 0);
}

TEST_F(SmallScreen, ShapesReachingOffThePageAreClippedNotRejected) {
  struct Case {
    const char* what;
    void (*draw)();
    const char* picture;
  };
  const Case cases[] = {
      {"box over the top left corner", [] { FillBox(-5, -5, 3, 2, 1, 6, 4); },
       "6666......\n"
       "6666......\n"
       "6666......\n"
       "..........\n"
       "..........\n"
       "..........\n"},
      {"oval centred beyond the bottom right corner", [] { FillOval(10, 6, 4, 3, 1, 14, 4); },
       "..........\n"
       "..........\n"
       "..........\n"
       "........44\n"
       ".......4ee\n"
       "......4eee\n"},
      {"triangle over the whole 16-bit plane",
       [] { FillTriangle(-32768, -32768, 32767, -32768, 0, 32767, 1, 3, 4); },
       "3333333333\n"
       "3333333333\n"
       "3333333333\n"
       "3333333333\n"
       "3333333333\n"
       "3333333333\n"},
      {"pentagon through the page from far outside",
       [] { FillPentagon(-30000, 1, 30000, 1, 30000, 4, 5, 32767, -30000, 4, 1, 9, 4); },
       "..........\n"
       "4444444444\n"
       "9999999999\n"
       "9999999999\n"
       "9999999999\n"
       "9999999999\n"},
      {"quad wholly right of the page", [] { FillQuad(20, 0, 30, 0, 30, 5, 20, 5, 1, 3, 4); },
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"},
      {"label begun left of the page", [] { DrawLabel(-5, 0, 15, 0, 1, "AB"); },
       "...ffffff.\n"
       "....ff..ff\n"
       "f...ff..ff\n"
       "f...fffff.\n"
       "f...ff..ff\n"
       "f...ff..ff\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Open(10, 6));
    c.draw();
    EXPECT_EQ(Screen(), c.picture);
  }
}

}  // namespace
