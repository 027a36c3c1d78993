// text_cache_test.cpp -- labels drawn again from memory match the glyph routines pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "services/fonts.h"
#include "services/graph.h"
#include "services/graph_internal.h"
#include "support/fixture.h"
#include "support/page.h"
#include "support/play_screen.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Checks that text drawn through OutTextXY gives the same page bytes as the glyph routines called
// directly. A test paints stripes, copies the page, lets the raster routines draw the expected
// text on the copy, then draws the same label on the real page and compares the two. The copy must
// be taken before the real drawing, or the expected page would already hold the label. Repeated
// drawings bring in labels kept from earlier calls, and the last test swaps and removes the font
// file between drawings.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fonts::StrokeFont ParseFile(const fs::path& path) {
  auto font = fonts::ParseStrokeFont(ReadFile(path));
  EXPECT_TRUE(font) << path;
  // A failed parse is recorded above without stopping the test, so an empty font is returned
  // instead of dereferencing nothing.
  return font ? *font : fonts::StrokeFont{};
}

// Stripes of every colour, so that a label leaving the pixels around its ink alone shows.
void PaintBackground() {
  for (int16_t y = 0; y < gfx::Height(); y += 5) {
    // Integer division numbers the five-row bands and the colours repeat after 16 of them: row 85
    // is band 17, colour 1.
    SetFillStyle(SolidFill, static_cast<uint16_t>(y / 5 % 16));
    Bar(0, y, static_cast<int16_t>(gfx::Width() - 1), static_cast<int16_t>(y + 4));
  }
}

// The text is a borrowed pointer, so the string behind it must outlive the label.
struct Label {
  const char* what;
  uint16_t font, size;
  int16_t x, y;
  const char* text;
};

// The same texts in several fonts and sizes, and at the page's edges.
const Label kLabels[] = {
    {"status_line", DefaultFont, 0, 10, 340, "Poziom: 3 Uratuj: 7 Martwi: 2/10"},
    {"status_line_size_one", DefaultFont, 1, 10, 340, "Poziom: 3 Uratuj: 7 Martwi: 2/10"},
    {"Czas_bitmap", DefaultFont, 1, 125, -2, "Czas"},
    {"Czas_bitmap_size_three", DefaultFont, 3, 125, -2, "Czas"},
    {"Czas_small", SmallFont, 4, 125, -2, "Czas"},
    {"Czas_small_size_one", SmallFont, 1, 125, -2, "Czas"},
    {"Czas_triplex", TriplexFont, 4, 125, -2, "Czas"},
    {"Czas_bold", BoldFont, 4, 125, -2, "Czas"},
    {"parachutist_canopy", SmallFont, 1, 200, 42, "\xDC\xDB\xDC"},
    {"parachutist_body", SmallFont, 1, 200, 54, "/\xDB\\"},
    {"title", TriplexFont, 6, 180, 200, "KORALIMBUS"},
    {"title_two", BoldFont, 13, 270, 60, "2"},
    {"off_left", SmallFont, 4, -15, 100, "PUNKTY"},
    {"off_right", TriplexFont, 4, 620, 100, "PUNKTY"},
    {"off_top", BoldFont, 4, 300, -12, "PUNKTY"},
    {"off_bottom", DefaultFont, 2, 300, 343, "PUNKTY"},
    {"off_corner", TriplexFont, 8, -30, -20, "WWW"},
    {"wholly_off", SmallFont, 4, -32768, -32768, "PUNKTY"},
    {"far_right", DefaultFont, 1, 32767, 5, "PUNKTY"},
    {"empty", SmallFont, 4, 10, 10, ""},
    {"only_missing_glyphs", TriplexFont, 4, 10, 10, "\xDB\xDC"},
    {"font_without_file", 3, 4, 10, 10, "Czas"},
    {"huge_bitmap", DefaultFont, 200, -30, -40, "\xDB" "A"},
};

class CachedLabels : public kortest::PlayScreenTest {
 protected:
  void TearDown() override { gfx::Reset(); }

  // What the glyph routines themselves draw over the page as it is now.
  Bytes Direct(const Label& l, uint8_t colour) {
    // The expected text goes onto a copy, which leaves the real page clean for Draw. The surface
    // below points into this vector, so it must not be resized while drawing.
    Bytes page = kortest::PageCopy();
    raster::Surface s{page.data(), gfx::Width(), gfx::Height()};
    // A font number with no file here, such as 3, gives null and takes the bitmap branch.
    const char* file = l.font == TriplexFont ? "TRIP.CHR"
                       : l.font == SmallFont ? "LITT.CHR"
                       : l.font == BoldFont  ? "BOLD.CHR"
                                             : nullptr;
    if (file) {
      const fonts::StrokeFont f = ParseFile(fs::path(kortest::SourceDir()) / "drivers" / file);
      fonts::DrawStrokeText(s, f, fonts::StrokeScale(l.size), l.x, l.y, l.text, colour);
    } else {
      // Only the default font keeps its own size. Font 3 at size 4 is expected as bitmap text at
      // size 1.
      fonts::DrawBitmapText(s, l.x, l.y, l.font == DefaultFont ? l.size : 1, l.text, colour);
    }
    return page;
  }

  void Draw(const Label& l, uint16_t colour) {
    SetColor(colour);
    SetTextStyle(l.font, HorizDir, l.size);
    OutTextXY(l.x, l.y, l.text);
  }
};

TEST_F(CachedLabels, EveryDrawingMatchesTheGlyphRoutines) {
  // The first round renders each label, the later ones draw it from memory in other colours.
  for (uint16_t colour : {uint16_t{15}, uint16_t{4}, uint16_t{20}}) {
    for (const Label& l : kLabels) {
      PaintBackground();
      // The glyph routines get the final pixel value, while Draw passes the colour unreduced: 20
      // must come out as 4.
      const Bytes want = Direct(l, static_cast<uint8_t>(colour % 16));
      Draw(l, colour);
      ASSERT_EQ(kortest::PageCopy(), want) << l.what << " in colour " << colour;
    }
  }
}

TEST_F(CachedLabels, ManyDifferentLabelsStayRight) {
  // More labels than are kept: the early ones come back rendered afresh.
  const Label clock{"clock", SmallFont, 4, 132, 8, ""};
  std::vector<std::string> texts;
  // Multiples of 37 from "0" to "25863", all different, so no text repeats within the first round.
  for (int i = 0; i < 700; ++i) texts.push_back(std::to_string(i * 37));
  for (int round = 0; round < 2; ++round) {
    // The first round draws all 700 texts; the second samples every 61st, indexes 0 to 671, which
    // is 12 labels.
    for (size_t i = 0; i < texts.size(); i += round == 0 ? 1 : 61) {
      Label l = clock;
      // Borrowed from texts, which is complete by now and no longer changes, so the pointer stays
      // valid.
      l.text = texts[i].c_str();
      PaintBackground();
      const Bytes want = Direct(l, 14);
      Draw(l, 14);
      ASSERT_EQ(kortest::PageCopy(), want) << texts[i] << " round " << round;
    }
  }
}

TEST(CachedLabelFonts, AFontFileChangedAndForgottenDrawsInTheNewFont) {
  kortest::ResetWorld();
  const kortest::TempDir dir("label-cache");
  const fs::path root = dir.Root();
  fs::create_directories(root / "drivers");
  for (const char* f : {"EGAVGA.BGI", "LITT.CHR", "TRIP.CHR"})
    fs::copy_file(fs::path(kortest::SourceDir()) / "drivers" / f, root / "drivers" / f);
  gfx::SetFileRoot(root.string());
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "drivers\\");
  SetGraphMode(VGAMed);
  ASSERT_TRUE(gfx::Active());

  // Returns the page as drawn and the page as expected. A null font means that the bitmap font at
  // size 1 is expected in place of the small one.
  auto drawn = [](const fonts::StrokeFont* f) {
    PaintBackground();
    Bytes want = kortest::PageCopy();
    raster::Surface s{want.data(), gfx::Width(), gfx::Height()};
    if (f) {
      fonts::DrawStrokeText(s, *f, fonts::StrokeScale(4), 125, 0, "Czas", 15);
    } else {
      fonts::DrawBitmapText(s, 125, 0, 1, "Czas", 15);
    }
    SetColor(15);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(125, 0, "Czas");
    return std::make_pair(kortest::PageCopy(), want);
  };
  // Both fonts are parsed before the files are swapped, so the expected glyphs don't depend on
  // what LITT.CHR holds later.
  const fonts::StrokeFont small = ParseFile(root / "drivers" / "LITT.CHR");
  const fonts::StrokeFont triplex = ParseFile(root / "drivers" / "TRIP.CHR");
  // Drawn twice, so that the repeat of a label is checked as well as its first drawing.
  for (int i = 0; i < 2; ++i) {
    auto [got, want] = drawn(&small);
    EXPECT_EQ(got, want) << "small, drawing " << i;
  }
  fs::copy_file(root / "drivers" / "TRIP.CHR", root / "drivers" / "LITT.CHR",
                fs::copy_options::overwrite_existing);
  // A font once read stays in memory, so without this call the replaced file would go unnoticed.
  gfx_internal::ForgetFonts();
  for (int i = 0; i < 2; ++i) {
    auto [got, want] = drawn(&triplex);
    EXPECT_EQ(got, want) << "swapped file, drawing " << i;
  }
  fs::remove(root / "drivers" / "LITT.CHR");
  gfx_internal::ForgetFonts();
  for (int i = 0; i < 2; ++i) {
    auto [got, want] = drawn(nullptr);
    EXPECT_EQ(got, want) << "missing file, drawing " << i;
  }
  gfx::Reset();
}

}  // namespace
