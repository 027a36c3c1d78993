// text_draw_test.cpp -- OutTextXY on the play screen: style state, fallbacks, and the game's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "services/graph.h"
#include "services/graph_internal.h"
#include "support/fixture.h"
#include "support/page.h"
#include "support/play_screen.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < 0; }
};

// Bounding box of the pixels in colour c.
Box Ink(uint8_t c) {
  Box b;
  for (int y = 0; y < gfx::Height(); ++y)
    for (int x = 0; x < gfx::Width(); ++x)
      if (kortest::Pixel(x, y) == c) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

void Text(int16_t x, int16_t y, uint16_t colour, uint16_t font, uint16_t size, std::string_view s) {
  SetColor(colour);
  SetTextStyle(font, HorizDir, size);
  OutTextXY(x, y, s);
}

// The page after drawing one text on a clear page.
std::vector<uint8_t> Drawn(uint16_t font, uint16_t size, std::string_view s) {
  kortest::PaintPage(0);
  Text(100, 50, 15, font, size, s);
  return kortest::PageCopy();
}

class TextOnPlayScreen : public kortest::PlayScreenTest {
 protected:
  void TearDown() override { gfx::Reset(); }
};

TEST(TextWithoutGraphics, EndsTheProgramLikeEveryDrawingCall) {
  kortest::ResetWorld();
  SetTextStyle(SmallFont, HorizDir, 4);  // setting the style alone is allowed
  try {
    OutTextXY(0, 0, "x");
    FAIL() << "OutTextXY returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  gfx::Reset();
}

TEST_F(TextOnPlayScreen, StyleHoldsUntilOpeningAModeResetsIt) {
  EXPECT_EQ(gfx::TextFont(), DefaultFont);
  EXPECT_EQ(gfx::TextSize(), 1);
  SetTextStyle(BoldFont, HorizDir, 13);
  OutTextXY(0, 0, "2");
  EXPECT_EQ(gfx::TextFont(), BoldFont);
  EXPECT_EQ(gfx::TextSize(), 13);
  SetGraphMode(1);
  EXPECT_EQ(gfx::TextFont(), DefaultFont);
  EXPECT_EQ(gfx::TextSize(), 1);
}

TEST_F(TextOnPlayScreen, DrawsInTheCurrentColourModSixteen) {
  kortest::PaintPage(0);
  Text(10, 10, 20, DefaultFont, 1, "A");
  EXPECT_FALSE(Ink(4).Empty());
  Text(10, 30, 14, SmallFont, 4, "A");
  EXPECT_FALSE(Ink(14).Empty());
  Box b = Ink(4);
  EXPECT_EQ(b.x0, 10);  // the 8 x 8 'A' spans columns 0..5 and rows 0..6 of its cell
  EXPECT_EQ(b.x1, 15);
  EXPECT_EQ(b.y0, 10);
  EXPECT_EQ(b.y1, 16);
}

TEST_F(TextOnPlayScreen, BitmapSizeZeroIsSizeOne) {
  EXPECT_EQ(Drawn(DefaultFont, 0, "Poziom: 1"), Drawn(DefaultFont, 1, "Poziom: 1"));
}

TEST_F(TextOnPlayScreen, StrokedFontSkipsCharactersItLacks) {
  // The triplex font has no block characters: they take no room.
  EXPECT_EQ(Drawn(TriplexFont, 4, "A\xDB\xDC" "B"), Drawn(TriplexFont, 4, "AB"));
  EXPECT_NE(Drawn(TriplexFont, 4, "A"), Drawn(TriplexFont, 4, "AB"));
}

TEST_F(TextOnPlayScreen, FontWithoutAFileDrawsAsBitmapSizeOne) {
  EXPECT_EQ(Drawn(3, 4, "Czas"), Drawn(DefaultFont, 1, "Czas"));
}

// One text on a clear page: its ink lies inside the box; a fatal failure ends only this text.
void ExpectInkInside(const char* what, int16_t x, int16_t y, uint16_t font, uint16_t size,
                     const char* text, const Box& box) {
  kortest::PaintPage(0);
  Text(x, y, 15, font, size, text);
  Box ink = Ink(15);
  ASSERT_FALSE(ink.Empty()) << what;
  EXPECT_GE(ink.x0, box.x0) << what;
  EXPECT_LE(ink.x1, box.x1) << what;
  EXPECT_GE(ink.y0, box.y0) << what;
  EXPECT_LE(ink.y1, box.y1) << what;
}

// The status panel of the frame: each text lies inside its box.
TEST_F(TextOnPlayScreen, PanelTextSitsInsideItsBox) {
  struct Case {
    const char* what;
    int16_t x, y;
    uint16_t font, size;
    const char* text;
    Box box;  // inclusive
  };
  const Case cases[] = {
      {"Czas", 125, -2, SmallFont, 4, "Czas", {120, 0, 155, 9}},
      {"clock", 132, 8, SmallFont, 4, "99", {120, 10, 155, 20}},
      {"clock_negative", 132, 8, SmallFont, 4, "-9", {120, 10, 155, 20}},
      {"Ludek", 122, 18, SmallFont, 4, "Ludek", {121, 21, 150, 29}},
      {"rescued", 132, 27, SmallFont, 4, "99", {121, 30, 150, 37}},
      {"lives", 1, 24, SmallFont, 4, "ZYCIA : 10", {0, 21, 60, 40}},
      {"PUNKTY", 72, 19, SmallFont, 4, "PUNKTY", {61, 21, 120, 30}},
      {"score", 65, 28, SmallFont, 4, "-32768", {61, 31, 120, 40}},
      {"TLEN", 40, 2, DefaultFont, 0, "TLEN", {0, 0, 120, 9}},
      {"status_line", 10, 340, DefaultFont, 0, "Poziom: 12 Uratuj: 40 Martwi: 255/25", {0, 340, 639, 349}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectInkInside(c.what, c.x, c.y, c.font, c.size, c.text, c.box);
  }
}

TEST_F(TextOnPlayScreen, TitleWordIsAboutThreeHundredPixelsWide) {
  kortest::PaintPage(0);
  Text(180, 200, 14, TriplexFont, 6, "KORALIMBUS");
  Box b = Ink(14);
  EXPECT_GE(b.x0, 180);
  EXPECT_NEAR(b.x1 - b.x0 + 1, 300, 20);
  EXPECT_NEAR(b.y1 - b.y0 + 1, 30, 4);  // capitals only
}

TEST_F(TextOnPlayScreen, TitleTwoIsAboutAHundredPixelsTallAndSizeThirteenActsAsTen) {
  const std::vector<uint8_t> ten = Drawn(BoldFont, 10, "2");
  EXPECT_EQ(Drawn(BoldFont, 13, "2"), ten);
  kortest::PaintPage(0);
  Text(270, 60, 15, BoldFont, 13, "2");
  Box b = Ink(15);
  EXPECT_NEAR(b.y1 - b.y0 + 1, 100, 10);
  EXPECT_GE(b.y0, 60);
  EXPECT_GE(b.x0, 270);
}

TEST_F(TextOnPlayScreen, ParachutistRowsFormOneFigure) {
  // The rows of the figure in the air, 4 pixels apart, at size 1 of the small font.
  kortest::PaintPage(0);
  const int16_t x = 200, y = 50;
  Text(x, y - 8, 2, SmallFont, 1, "\xDC\xDB\xDC");
  Text(x, y - 4, 2, SmallFont, 1, "\\ /");
  Text(x, y, 15, SmallFont, 1, " o");
  Text(x, y + 4, 15, SmallFont, 1, "/\xDB\\");
  Text(static_cast<int16_t>(x + 2), y + 8, 15, SmallFont, 1, "/\\");
  Box canopy = Ink(2), body = Ink(15);
  ASSERT_FALSE(canopy.Empty());
  ASSERT_FALSE(body.Empty());
  EXPECT_LE(canopy.y0, body.y0);
  EXPECT_LE(canopy.x1 - canopy.x0, 12);  // a small figure, about 10 pixels wide
  EXPECT_LE(body.y1 - canopy.y0, 24);
  EXPECT_GE(body.y0, canopy.y0 + 4);
}

// Font files are taken from a folder of our own, to be removed or spoilt one at a time.
class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetWorld();
    fs::remove_all(root_ / "drivers");  // a test that starts afresh calls SetUp again
    fs::create_directories(root_ / "drivers");
    for (const char* f : {"EGAVGA.BGI", "LITT.CHR", "TRIP.CHR", "BOLD.CHR"})
      fs::copy_file(fs::path(kortest::SourceDir()) / "drivers" / f, root_ / "drivers" / f);
    gfx::SetFileRoot(root_.string());
    Open();
  }
  void TearDown() override { gfx::Reset(); }
  void Open() {
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "drivers\\");
    SetGraphMode(1);
    ASSERT_TRUE(gfx::Active());
  }
  Bytes Read(const char* f) {
    std::ifstream in(root_ / "drivers" / f, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Write(const char* f, const Bytes& b) {
    std::ofstream out(root_ / "drivers" / f, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  void ExpectBitmapFallback(const std::function<void(Bytes&)>& change);
  const kortest::TempDir dir_{"fonts"};
  const fs::path root_ = dir_.Root();
};

// The small font's file spoilt by `change` (or removed, when it is empty) after one text was
// drawn with it: the next texts come out in the bitmap font at size 1. A fatal failure ends only
// the spoilt file at hand.
void FontFiles::ExpectBitmapFallback(const std::function<void(Bytes&)>& change) {
  const std::vector<uint8_t> bitmap = Drawn(DefaultFont, 1, "Czas 99");
  const std::vector<uint8_t> stroked = Drawn(SmallFont, 4, "Czas 99");
  ASSERT_NE(stroked, bitmap);
  gfx_internal::ForgetFonts();
  if (change) {
    Bytes b = Read("LITT.CHR");
    change(b);
    Write("LITT.CHR", b);
  } else {
    fs::remove(root_ / "drivers" / "LITT.CHR");
  }
  EXPECT_EQ(Drawn(SmallFont, 4, "Czas 99"), bitmap);
  EXPECT_EQ(gfx::TextFont(), SmallFont);  // the style itself stays as set
  EXPECT_EQ(Drawn(SmallFont, 1, "Czas 99"), bitmap);
  // The other fonts are not affected.
  EXPECT_NE(Drawn(TriplexFont, 4, "Czas 99"), bitmap);
}

TEST_F(FontFiles, SpoiltFontTextComesOutInTheBitmapFontAtSizeOne) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;  // empty: the file is removed
  };
  const Case cases[] = {
      {"missing", {}},
      {"empty", [](Bytes& b) { b.clear(); }},
      {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }},
      {"last_byte_cut", [](Bytes& b) { b.pop_back(); }},
      {"bad_magic", [](Bytes& b) { b[0] = 'X'; }},
      {"glyph_count_too_large", [](Bytes& b) { b[7] = 0xFF; }},
      {"stroke_count_too_large", [](Bytes& b) { b[11] = 0xFF, b[12] = 0xFF; }},
      {"coordinate_out_of_range", [](Bytes& b) { b[15] = 0x7F; }},
      {"trailing_garbage", [](Bytes& b) { b.push_back(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // the files as shipped again
    ExpectBitmapFallback(c.change);
  }
}

TEST_F(FontFiles, FontIsReadOnceAndForgottenOnRequest) {
  const std::vector<uint8_t> bitmap = Drawn(DefaultFont, 1, "PUNKTY");
  const std::vector<uint8_t> stroked = Drawn(SmallFont, 4, "PUNKTY");
  fs::remove(root_ / "drivers" / "LITT.CHR");
  EXPECT_EQ(Drawn(SmallFont, 4, "PUNKTY"), stroked);  // still in memory
  gfx_internal::ForgetFonts();
  EXPECT_EQ(Drawn(SmallFont, 4, "PUNKTY"), bitmap);
}

TEST_F(FontFiles, FontIsFoundByItsBareNameToo) {
  const std::vector<uint8_t> stroked = Drawn(TriplexFont, 4, "KORALIMBUS");
  gfx_internal::ForgetFonts();
  fs::rename(root_ / "drivers" / "TRIP.CHR", root_ / "TRIP.CHR");
  EXPECT_EQ(Drawn(TriplexFont, 4, "KORALIMBUS"), stroked);
}

}  // namespace
