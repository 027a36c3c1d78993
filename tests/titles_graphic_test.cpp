// titles_graphic_test.cpp -- the graphics title's picture, its detection, its key and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/state.h"
#include "game/titles.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "services/graph.h"
#include "shapes/shapes.h"
#include "support/fixture.h"
#include "support/page.h"
#include "support/temp_dir.h"
#include "support/text_screen.h"

namespace {

namespace fs = std::filesystem;

// Runs the graphics title against the headless host and checks its pixels, the detected adapter,
// the key that ends it and what happens without fonts or a driver. RunTitle installs a key
// supplier that copies the visible page at the moment the title asks for a key, then queues one so
// that the title can finish. The copy has to be made there, because graphics is closed again when
// the title returns. Extent then finds a colour's bounding box in the copy, and TempRoot points
// the graphics code at a private drivers folder for the failure cases.
constexpr uint8_t kBlue = 1, kYellow = 14, kWhite = 15;

// The page on screen while the title waits for its key.
struct Picture {
  // Pixels are stored row by row, one colour byte each. At does no range check, so callers must
  // stay within width and height.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture Snapshot() {
  Picture p;
  p.width = gfx::Width();
  p.height = gfx::Height();
  p.pixels = kortest::PageCopy(gfx::VisualPage());
  return p;
}

struct Box {
  // The start values lie beyond any real pixel, so the first match replaces all four. A right edge
  // still at -1 means that nothing was found; check Empty() first, since Width() and Height() mean
  // nothing then.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// Where the colour stands inside the frame (the frame's own white lines left out).
Box Extent(const Picture& p, uint8_t colour) {
  Box b;
  // The frame's lines stand at 10 and 625 across and at 10 and 465 down, so the scan covers 11 to
  // 624 and 11 to 464. On a 350-row page it stops at row 349.
  for (int y = 11; y < std::min(465, p.height); ++y)
    for (int x = 11; x < 625; ++x)
      if (p.At(x, y) == colour) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// Runs the graphics title; the picture is taken when it asks for its key, which `press` then queues.
Picture RunTitle(const std::function<void()>& press = [] { keyboard::PushChar(' '); }) {
  Picture shot;
  // The picture is taken before the key is queued, while the title is still on screen.
  kortest::Headless().SetKeySupplier([&] {
    shot = Snapshot();
    press();
    return true;
  });
  titles::ShowGraphicTitle();
  // The supplier holds references to shot and press, which end with this call, so it must not stay
  // installed.
  kortest::Headless().SetKeySupplier(nullptr);
  return shot;
}

// A file root of its own: a copy of the committed drivers/ folder, less the files named.
class TempRoot {
 public:
  // With withDrivers false the drivers folder exists but stays empty, so no driver can be loaded
  // from it.
  explicit TempRoot(const std::vector<std::string>& leaveOut, bool withDrivers = true) {
    fs::create_directories(Dir() / "drivers");
    if (withDrivers) {
      for (const auto& entry : fs::directory_iterator(fs::path(kortest::SourceDir()) / "drivers")) {
        const std::string name = entry.path().filename().string();
        bool skip = false;
        for (const auto& out : leaveOut) skip = skip || name == out;
        if (!skip) fs::copy_file(entry.path(), Dir() / "drivers" / name);
      }
    }
    gfx::SetFileRoot(Dir().string());
  }
  // The root is pointed back at the source folder before dir_ is destroyed, as members go after
  // the destructor's body.
  ~TempRoot() { gfx::SetFileRoot(kortest::SourceDir()); }
  fs::path Dir() const { return dir_.Root(); }

 private:
  kortest::TempDir dir_{"titles"};
};

class GraphicTitle : public ::testing::Test {
 protected:
  void SetUp() override { kortest::ResetWorld(); }
  // Clears the supplier again for the case where an exception leaves RunTitle before its own
  // clearing line.
  void TearDown() override { kortest::Headless().SetKeySupplier(nullptr); }
};

TEST_F(GraphicTitle, DetectsTheAdapterAndLeavesItsDriverAndModeForPlay) {
  // Zero is BGI's Detect value, so the driver and mode found below come from the title's own
  // detection.
  ASSERT_EQ(game::graphDriver, 0);
  RunTitle();
  EXPECT_EQ(game::graphDriver, VGA);
  EXPECT_EQ(game::graphMode, VGAHi);
  EXPECT_FALSE(gfx::Active()) << "graphics is closed again before play opens it";
}

TEST_F(GraphicTitle, BlueScreenWithTheWholeWhiteFrameAt640x480) {
  const Picture p = RunTitle();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  // Every pixel is blue, white or yellow.
  for (uint8_t px : p.pixels) ASSERT_TRUE(px == kBlue || px == kWhite || px == kYellow) << int{px};
  struct Case {
    int x, y;
    uint8_t colour;
    const char* what;
  };
  const Case cases[] = {
      {0, 0, kBlue, "top-left corner of the screen"},
      {639, 479, kBlue, "bottom-right corner: the box reaches past the screen"},
      {9, 9, kBlue, "outside the frame's corner"},
      {10, 10, kWhite, "frame, top-left corner"},
      {625, 10, kWhite, "frame, top-right corner"},
      {10, 465, kWhite, "frame, bottom-left corner"},
      {625, 465, kWhite, "frame, bottom-right corner"},
      {300, 10, kWhite, "top edge"},
      {300, 465, kWhite, "bottom edge"},
      {10, 240, kWhite, "left side"},
      {625, 240, kWhite, "right side"},
      {11, 11, kBlue, "just inside the frame"},
      {626, 240, kBlue, "just right of the frame"},
      {300, 466, kBlue, "just below the frame"},
      {624, 464, kBlue, "inside the bottom-right corner"},
  };
  for (const Case& c : cases) EXPECT_EQ(p.At(c.x, c.y), c.colour) << c.what;
  // The edges are whole lines.
  for (int x = 10; x <= 625; ++x) {
    ASSERT_EQ(p.At(x, 10), kWhite) << "top edge, x " << x;
    ASSERT_EQ(p.At(x, 465), kWhite) << "bottom edge, x " << x;
  }
  for (int y = 10; y <= 465; ++y) {
    ASSERT_EQ(p.At(10, y), kWhite) << "left side, y " << y;
    ASSERT_EQ(p.At(625, y), kWhite) << "right side, y " << y;
  }
}

TEST_F(GraphicTitle, BigWhiteTwoAndYellowTitleWordInTheirStrokedFonts) {
  const Picture p = RunTitle();
  // Extent skips the frame's lines, so the white that remains is the "2".
  const Box two = Extent(p, kWhite);
  ASSERT_FALSE(two.Empty()) << "no white \"2\"";
  EXPECT_GE(two.left, 270);
  EXPECT_GE(two.top, 60);
  EXPECT_GT(two.Height(), 40) << "the bold font at four times its design size, not the 8 x 8 font";
  EXPECT_LT(two.bottom, 200) << "the \"2\" stands above the title word";

  const Box word = Extent(p, kYellow);
  ASSERT_FALSE(word.Empty()) << "no yellow title word";
  EXPECT_GE(word.left, 180);
  EXPECT_GE(word.top, 200);
  // Ten characters in 8-pixel cells would be only 80 pixels wide, so a width above 200 rules out
  // the fallback font.
  EXPECT_GT(word.Width(), 200) << "triplex at 5/3 of its design size, not the 8 x 8 font";
  EXPECT_LT(word.right, 625) << "the word stays inside the frame";
}

TEST_F(GraphicTitle, SizeThirteenDrawsTheTwoAsSizeTen) {
  const Picture title = RunTitle();
  // The same picture built by hand with size 10.
  int16_t driver = Detect, mode = 0;
  // RunTitle left graphics closed, so it is opened again for the picture built by hand.
  InitGraph(driver, mode, "drivers\\");
  FillBox(0, 0, 650, 500, 1, 1, 15);
  DrawLabel(270, 60, 15, 10, 10, "2");
  // Must come before CloseGraph, while there is still a page to copy.
  const Picture byHand = Snapshot();
  CloseGraph();
  ASSERT_EQ(byHand.pixels.size(), title.pixels.size());
  // Stops above row 200, where the title word starts, because the picture by hand has no word.
  // Only white against not white is compared.
  for (int y = 11; y < 200; ++y)
    for (int x = 11; x < 625; ++x)
      ASSERT_EQ(title.At(x, y) == kWhite, byHand.At(x, y) == kWhite) << "at " << x << ", " << y;
}

TEST_F(GraphicTitle, AnyKeyLeaves) {
  for (uint8_t ch : {uint8_t{' '}, uint8_t{13}, uint8_t{27}, uint8_t{'a'}}) {
    SCOPED_TRACE(int{ch});
    kortest::ResetWorld();
    RunTitle([ch] { keyboard::PushChar(ch); });
    EXPECT_FALSE(gfx::Active());
    // The key must be used up, or it would still be waiting when play starts.
    EXPECT_EQ(keyboard::Pending(), 0u);
  }
}

TEST_F(GraphicTitle, AnArrowLeavesItsScanCodeForTheFirstFrame) {
  struct Case {
    uint8_t scan;
  };
  const Case cases[] = {{keyboard::scan::kRight}, {keyboard::scan::kLeft}, {keyboard::scan::kUp},
                        {keyboard::scan::kDown}, {keyboard::scan::kF1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.scan});
    kortest::ResetWorld();
    // An extended key is queued as two codes, a zero and then the scan code. The title takes the
    // first, which leaves one pending.
    keyboard::PushExtended(c.scan);  // pressed before the title asks: read at once
    titles::ShowGraphicTitle();
    ASSERT_EQ(keyboard::Pending(), 1u);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(static_cast<uint8_t>(ReadKey()), c.scan);
  }
}

TEST_F(GraphicTitle, OnAnEgaScreenTheFrameRunsOffTheBottom) {
  TempRoot root({});
  // This adapter's detection finds EGA and its 640 x 350 mode.
  const fs::path driver = root.Dir() / "drivers" / "EGAVGA.BGI";
  // Edits the copy in the temporary root, never the committed driver. Only lines that start with
  // "detect " are replaced; the others pass through unchanged.
  std::ifstream in(driver);
  std::string text, line;
  while (std::getline(in, line)) text += (line.rfind("detect ", 0) == 0 ? "detect 3 1" : line) + "\n";
  // Closed before the same path is opened for writing, which truncates it.
  in.close();
  // The temporary stream is flushed and closed at the end of this statement, so the title reads a
  // complete file.
  std::ofstream(driver) << text;

  const Picture p = RunTitle();
  EXPECT_EQ(game::graphDriver, EGA);
  EXPECT_EQ(game::graphMode, EGAHi);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 350);
  for (int y = 10; y < 350; ++y) {
    ASSERT_EQ(p.At(10, y), kWhite) << "left side, y " << y;
    ASSERT_EQ(p.At(625, y), kWhite) << "right side, y " << y;
  }
  // Row 349 is the last on this screen and the bottom edge belongs at 465. The sides at 10 and 625
  // are left out, as they are white down to the last row.
  for (int x = 11; x < 625; ++x) ASSERT_NE(p.At(x, 349), kWhite) << "no bottom edge on screen, x " << x;
}

TEST_F(GraphicTitle, AMissingFontFallsBackToTheSmallFontAndNothingElseChanges) {
  // Taken with all the fonts present, as the reference for both cases.
  const Picture full = RunTitle();
  struct Case {
    const char* file;
    uint8_t fallen;  // the colour of the text that falls back
    int x, y;        // its top-left corner
    int length;      // characters
  };
  const Case cases[] = {{"BOLD.CHR", kWhite, 270, 60, 1}, {"TRIP.CHR", kYellow, 180, 200, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kortest::ResetWorld();
    TempRoot root({c.file});
    const Picture p = RunTitle();
    const Box b = Extent(p, c.fallen);
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.left, c.x);
    EXPECT_GE(b.top, c.y);
    // For the title word this is 180 + 8 * 10, so its ink must end before column 260; the "2" must
    // end before 278.
    EXPECT_LT(b.right, c.x + 8 * c.length) << "8 x 8 cells at size 1";
    EXPECT_LT(b.bottom, c.y + 8);
    // With the fallen text painted out of both pictures, they are the same.
    auto without = [&](const Picture& pic, int x, int y) {
      // The frame is white like the "2", so only the interior is painted out and the frame itself
      // is still compared.
      const bool interior = x > 10 && x < 625 && y > 10 && y < 465;
      return interior && pic.At(x, y) == c.fallen ? kBlue : pic.At(x, y);
    };
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        ASSERT_EQ(without(p, x, y), without(full, x, y)) << "at " << x << ", " << y;
  }
}

TEST_F(GraphicTitle, NoDriverEndsTheProgramWithTheMessageUnderTheTextTitle) {
  for (const char* typed : {"", "abc"}) {
    SCOPED_TRACE(typed);
    kortest::ResetWorld();
    TempRoot root({}, /*withDrivers=*/false);
    // The typed text and Enter are queued before the text title runs, so it finds its input
    // waiting.
    for (const char* p = typed; *p != 0; ++p) keyboard::PushChar(static_cast<uint8_t>(*p));
    keyboard::PushChar(13);
    titles::ShowTextTitle();
    try {
      titles::ShowGraphicTitle();
      // Reached only if no ProgramExit was thrown, so a normal return counts as a failure.
      FAIL() << "the graphics title went on without a driver";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 1);
    }
    EXPECT_FALSE(gfx::Active());
    // Enter scrolled the typed line up to row 24; the message was written on row 25 and its
    // line end scrolled once more.
    EXPECT_EQ(kortest::TextRow(23), typed);
    EXPECT_EQ(kortest::TextRow(24), "BGI Error: Graphics not initialized (use InitGraph)");
    EXPECT_EQ(kortest::TextRow(25), "");
    EXPECT_EQ(kortest::TextRow(22), std::string(34, ' ') + "- ENTER -") << "the text title is still on screen above";
    // Cells() counts rows from 0 and TextRow from 1, so index 23 * 80 is the first cell of text
    // row 24, where the message stands.
    EXPECT_EQ(crt::Cells()[23 * 80].attr, 0x0F) << "written in the title's white on black";
  }
}

}  // namespace
