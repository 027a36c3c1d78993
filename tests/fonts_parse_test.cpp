// fonts_parse_test.cpp -- the stroke font loader against good, cut and corrupted files; size scaling.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/fonts.h"
#include "support/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A small valid font: height 10, pen 1, glyph 'A' (advance 6, three strokes) and '-' (advance 4,
// one move and one draw). Offsets of interest are named for the mutations below.
constexpr size_t kHeight = 5, kPen = 6, kCount = 7;
// The header takes nine bytes, so 'A' starts at 9 and its strokes at 13, three bytes each. kCount
// and kStrokesA name the low byte of a count, and adding 1 reaches the high byte. Any change to
// the bytes of SmallFont must be carried into these.
constexpr size_t kCodeA = 9, kAdvanceA = 10, kStrokesA = 11;
constexpr size_t kOp1A = 13, kX1A = 14, kY1A = 15, kOp2A = 16, kX2A = 17, kY2A = 18;
Bytes SmallFont() {
  // Counts are stored low byte first, so 2, 0 is two glyphs. A stroke is operation, x, y;
  // operation 0 moves and 1 draws.
  return {'K', 'S', 'F', 0x1A, 1, 10, 1, 2, 0,
          'A', 6, 3, 0,
          0, 0, 10,
          1, 3, 0,
          1, 6, 10,
          '-', 4, 2, 0,
          0, 0, 6,
          1, 3, 6};
}

Bytes ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector and no error, so callers check for that
  // before parsing. Binary mode matters on Windows, where text mode would end the file at the 0x1A
  // of the magic.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StrokeFontParse, ReadsEveryField) {
  auto font = fonts::ParseStrokeFont(SmallFont());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->height, 10);
  EXPECT_EQ(font->pen, 1);
  // The table is indexed by character code; a code without a glyph is a slot that tests false.
  ASSERT_EQ(font->glyphs.size(), 256u);
  ASSERT_TRUE(font->glyphs['A']);
  EXPECT_EQ(font->glyphs['A']->advance, 6);
  ASSERT_EQ(font->glyphs['A']->strokes.size(), 3u);
  const fonts::Stroke& first = font->glyphs['A']->strokes[0];
  const fonts::Stroke& last = font->glyphs['A']->strokes[2];
  EXPECT_FALSE(first.draw);
  EXPECT_EQ(first.y, 10);
  EXPECT_TRUE(last.draw);
  EXPECT_EQ(last.x, 6);
  ASSERT_TRUE(font->glyphs['-']);
  int present = 0;
  for (const auto& g : font->glyphs) present += g ? 1 : 0;
  EXPECT_EQ(present, 2);
}

TEST(StrokeFontParse, NegativeCoordinatesAreSignedBytes) {
  Bytes b = SmallFont();
  b[kX2A] = 0xFB;  // -5, within -height
  auto font = fonts::ParseStrokeFont(b);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyphs['A']->strokes[1].x, -5);
}

TEST(StrokeFontParse, EmptyFontIsValid) {
  Bytes b = {'K', 'S', 'F', 0x1A, 1, 10, 0, 0, 0};
  auto font = fonts::ParseStrokeFont(b);
  ASSERT_TRUE(font);
  for (const auto& g : font->glyphs) EXPECT_FALSE(g);
}

TEST(StrokeFontParse, EveryTruncationIsRefused) {
  const Bytes full = SmallFont();
  // Stops short of the full length, which is valid. A cut at 22 ends neatly after 'A', yet is
  // refused because the header still promises two glyphs.
  for (size_t len = 0; len < full.size(); ++len) {
    Bytes cut(full.begin(), full.begin() + static_cast<long>(len));
    EXPECT_FALSE(fonts::ParseStrokeFont(cut)) << "cut at " << len;
  }
}

TEST(StrokeFontMutation, IsRefused) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // With the stroke count at 2, the third stroke's 1, 6, 10 falls where the next glyph's header
  // belongs, and its stroke count becomes 10 + 45 * 256 = 11530, far past the bytes left. A high
  // byte of 1 in the glyph count makes 2 + 256 = 258.
  const Case cases[] = {
      {"magic", 0, 'X'},
      {"magic end", 3, 0},
      {"version", 4, 2},
      {"height 0", kHeight, 0},
      {"height 128", kHeight, 128},
      {"height below a point", kHeight, 9},
      {"pen wider than 16", kPen, 17},
      {"glyph count too large", kCount, 3},
      {"glyph count above 256", kCount + 1, 1},
      {"too few glyphs for the bytes", kCount, 1},
      {"duplicate code", kCodeA, '-'},
      {"advance 128", kAdvanceA, 128},
      {"stroke count too large", kStrokesA, 4},
      {"stroke count huge", kStrokesA + 1, 0xFF},
      {"stroke count short", kStrokesA, 2},
      {"first stroke draws", kOp1A, 1},
      {"unknown operation", kOp2A, 2},
      {"y below the cell", kY1A, 11},
      {"y above the cell", kY2A, 0xFF},
      {"x left of the cell", kX1A, 0xF5},   // -11 < -height
      {"x right of the cell", kX2A, 17},    // > advance 6 + height 10
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps to one changed byte; ReadsEveryField shows the unchanged
    // bytes load, so a refusal comes from that byte.
    Bytes b = SmallFont();
    b[c.offset] = c.value;
    EXPECT_FALSE(fonts::ParseStrokeFont(b)) << c.what;
  }
}

TEST(StrokeFontParse, TrailingBytesAreRefused) {
  Bytes b = SmallFont();
  b.push_back(0);
  EXPECT_FALSE(fonts::ParseStrokeFont(b));
}

TEST(StrokeFontParse, PenWiderThanCellIsRefused) {
  Bytes b = {'K', 'S', 'F', 0x1A, 1, 3, 4, 0, 0};
  EXPECT_FALSE(fonts::ParseStrokeFont(b));
  // Pen 4 was under the limit of 16 but over the height of 3; a pen equal to the height is
  // accepted.
  b[kPen] = 3;
  EXPECT_TRUE(fonts::ParseStrokeFont(b));
}

// The committed fonts: they load, and every cut of one is refused without a crash.
struct CommittedFont {
  const char* file;
  int height;
  // Whether codes 0xDB, 0xDC and 0xDF have glyphs; checked both ways, so an unexpected glyph fails
  // too.
  bool blocks;
};

const CommittedFont kCommittedFonts[] = {
    {"LITT.CHR", 12, true},
    {"TRIP.CHR", 27, false},
    {"BOLD.CHR", 38, false},
};

void ExpectLoadsWithTheCharactersTheGameDraws(const CommittedFont& c) {
  const Bytes bytes = ReadFile(kortest::SourceDir() + "/drivers/" + c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  auto font = fonts::ParseStrokeFont(bytes);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->height, c.height);
  for (unsigned char ch : std::string("0123456789 -:KORALIMBUSCzasLudekZYCIAPUNKTo/\\")) {
    EXPECT_TRUE(font->glyphs[ch]) << c.file << " lacks '" << ch << "'";
  }
  for (int block : {0xDB, 0xDC, 0xDF}) {
    EXPECT_EQ(bool(font->glyphs[block]), c.blocks) << int(block);
  }
}

TEST(CommittedFonts, LoadWithTheCharactersTheGameDraws) {
  for (const CommittedFont& c : kCommittedFonts) {
    SCOPED_TRACE(c.file);
    ExpectLoadsWithTheCharactersTheGameDraws(c);  // a fatal failure ends only this font
  }
}

void ExpectEveryCutRefused(const CommittedFont& c) {
  const Bytes bytes = ReadFile(kortest::SourceDir() + "/drivers/" + c.file);
  ASSERT_FALSE(bytes.empty());
  // Tries lengths 0, 7, 14 and so on. Seven is not a multiple of the three-byte stroke, so
  // successive cuts fall at different places within a stroke.
  for (size_t len = 0; len < bytes.size(); len += 7) {
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
    EXPECT_FALSE(fonts::ParseStrokeFont(cut)) << "cut at " << len;
  }
}

TEST(CommittedFonts, EveryCutIsRefused) {
  for (const CommittedFont& c : kCommittedFonts) {
    SCOPED_TRACE(c.file);
    ExpectEveryCutRefused(c);
  }
}

TEST(StrokeScale, FollowsTheSizeTable) {
  struct Case {
    unsigned size;
    int num, den;
  };
  // Sizes 13 and 65535 expect the 4/1 of size 10, and size 0 the 1/1 of size 4.
  const Case cases[] = {{0, 1, 1}, {1, 3, 5}, {2, 2, 3}, {3, 3, 4}, {4, 1, 1},  {5, 4, 3},
                        {6, 5, 3}, {7, 2, 1}, {8, 5, 2}, {9, 3, 1}, {10, 4, 1}, {13, 4, 1},
                        {65535, 4, 1}};
  for (const Case& c : cases) {
    fonts::Scale s = fonts::StrokeScale(c.size);
    // Compared as a ratio, so 2/2 and 1/1 would both pass.
    EXPECT_EQ(s.num * c.den, c.num * s.den) << "size " << c.size;
  }
}

TEST(StrokeScale, RoundsHalfUpOnBothSidesOfZero) {
  struct Case {
    int v;
    unsigned size;
    int want;
  };
  // The rule is the floor of the scaled value plus a half. For -1 at 3/5 that is the floor of (-6
  // + 5) / 10, which is -1, where C++ integer division would cut it to 0. Rounding halves away
  // from zero would turn -2.5 into -3, not -2.
  const Case cases[] = {
      {0, 1, 0},   {1, 1, 1},    {2, 1, 1},   {5, 1, 3},   {-1, 1, -1},  // -0.6 -> -1
      {-2, 1, -1},                                                          // -1.2 -> -1
      {3, 2, 2},   {-3, 2, -2},  {1, 8, 3},   {-1, 8, -2},                 // 2.5 -> 3, -2.5 -> -2
      {7, 4, 7},   {-7, 4, -7},  {27, 6, 45}, {38, 13, 152}, {100, 3, 75},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fonts::ScaleDesign(c.v, fonts::StrokeScale(c.size)), c.want)
        << c.v << " at size " << c.size;
  }
}

}  // namespace
