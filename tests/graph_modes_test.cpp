// graph_modes_test.cpp -- opening graphics: driver look-up and format, modes, pages, state, errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "boundary/exit.h"
#include "services/crt.h"
#include "services/graph.h"
#include "services/graph_internal.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char kMessage[] = "BGI Error: Graphics not initialized (use InitGraph)";

// The text screen as one string, row after row without line breaks, so row n begins at position n
// * kColumns.
std::string ScreenText() {
  std::string s;
  const crt::Cell* cells = crt::Cells();
  for (int i = 0; i < crt::kColumns * crt::kRows; ++i) s += static_cast<char>(cells[i].ch);
  return s;
}

// Reads in binary to keep the bytes as they are. A file that cannot be opened gives an empty
// string, not an error.
std::string ShippedDriver() {
  std::ifstream in(kortest::SourceDir() + "/drivers/EGAVGA.BGI", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own for driver files, used as the file root.
class GraphFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetWorld();
    gfx::SetFileRoot(root_.string());
  }
  void TearDown() override { gfx::Reset(); }
  void Write(const std::string& relative, const std::string& text) {
    // An ofstream does not create folders. The stream on the next line is a temporary, closed at
    // the end of its statement, so the file is complete when InitGraph reads it; binary mode keeps
    // CR LF and zero bytes unchanged.
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  // A driver whose detection opens the given mode, so a test can tell which file was read.
  static std::string DriverDetecting(int mode) {
    // The texts differ in the detect line alone and list both modes, so the mode that InitGraph
    // hands back tells the files apart.
    return "KORALIMBUS GRAPHICS DRIVER\nversion 1\ndetect 9 " + std::to_string(mode) +
           "\nmode 9 1 640 350 2 A\nmode 9 2 640 480 1 B\n";
  }
  // Has to stand before root_, which is initialised from it: members are initialised in the order
  // of declaration.
  const kortest::TempDir dir_{"graph"};
  const fs::path root_ = dir_.Root();
};

TEST(GraphModes, DetectionOpensVgaHiAndWritesBothBack) {
  kortest::ResetWorld();
  // InitGraph takes both variables by reference. With Detect the 0 in mode is no request; it is
  // overwritten with the mode the driver file names.
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "drivers\\");
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHi);
  EXPECT_TRUE(gfx::Active());
  EXPECT_EQ(gfx::Width(), 640);
  EXPECT_EQ(gfx::Height(), 480);
  EXPECT_EQ(gfx::PageCount(), 1);
}

TEST(GraphModes, PlayScreenIsTwoPagesOf640By350) {
  kortest::OpenPlayScreen();
  EXPECT_EQ(gfx::Width(), 640);
  EXPECT_EQ(gfx::Height(), 350);
  EXPECT_EQ(gfx::PageCount(), 2);
}

TEST(GraphModes, ExplicitDriverAndModeOpenWithoutDetection) {
  struct Case {
    int16_t driver, mode;
    bool opens;
    int height, pages;
  };
  // A mode number counts together with its driver: 2 opens 640 by 480 on VGA and nothing on EGA.
  // Rows that do not open expect height and page count 0, and the caller's two variables left as
  // they were.
  const Case cases[] = {
      {VGA, VGAMed, true, 350, 2}, {VGA, VGAHi, true, 480, 1}, {EGA, EGAHi, true, 350, 2},
      {VGA, 0, true, 200, 4},      {VGA, 3, false, 0, 0},      {EGA, 2, false, 0, 0},
      {1, 0, false, 0, 0},         {-2, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.driver) + "/" + std::to_string(c.mode));
    kortest::ResetWorld();
    int16_t driver = c.driver, mode = c.mode;
    InitGraph(driver, mode, "drivers\\");
    EXPECT_EQ(gfx::Active(), c.opens);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(gfx::Height(), c.height);
    EXPECT_EQ(gfx::PageCount(), c.pages);
  }
}

// Both ways in leave the same state: colour 15, solid fill in 15, page shown = drawn = 0, pages 0.
TEST(GraphModes, InitGraphAndSetGraphModeLeaveTheDefaultState) {
  struct Case {
    const char* what;
    void (*open)();
  };
  const Case cases[] = {
      {"InitGraph",
       [] {
         int16_t d = VGA, m = VGAMed;
         InitGraph(d, m, "drivers\\");
       }},
      {"SetGraphMode", [] { SetGraphMode(VGAMed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kortest::OpenPlayScreen();
    // Moves pages, colour and fill away from their defaults. The visual page is still 1 when open
    // runs, so its return to 0 is the work of that call.
    SetActivePage(1);
    SetVisualPage(1);
    SetColor(4);
    SetFillStyle(0, 2);
    Bar(0, 0, 639, 349);
    SetActivePage(0);
    Bar(0, 0, 639, 349);
    c.open();
    EXPECT_EQ(gfx::CurrentColor(), 15);
    EXPECT_EQ(gfx::FillColor(), 15);
    EXPECT_EQ(gfx::FillPattern(), SolidFill);
    EXPECT_EQ(gfx::ActivePage(), 0);
    EXPECT_EQ(gfx::VisualPage(), 0);
    for (int page = 0; page < 2; ++page) {
      const uint8_t* p = gfx::PagePixels(page);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(std::count(p, p + 640 * 350, 0), 640 * 350) << "page " << page;
    }
  }
}

// An accepted mode resets the colour and clears the pages, so the surviving colour 3 and its pixel
// show that a refused one touches nothing.
TEST(GraphModes, SetGraphModeIgnoresAModeTheDriverLacks) {
  kortest::OpenPlayScreen();
  SetColor(3);
  Line(0, 0, 5, 0);
  for (int16_t mode : {int16_t{3}, int16_t{-1}, int16_t{32767}}) SetGraphMode(mode);
  EXPECT_EQ(gfx::Height(), 350);
  EXPECT_EQ(gfx::CurrentColor(), 3);
  EXPECT_EQ(gfx::GetPixel(0, 5, 0), 3);
}

TEST(GraphModes, PagesAreDrawnAndShownSeparately) {
  kortest::OpenPlayScreen();
  SetActivePage(1);
  SetColor(9);
  // A line with equal ends sets one pixel. It lands on page 1 while page 0 is still the one shown.
  Line(10, 10, 10, 10);
  EXPECT_EQ(gfx::ActivePage(), 1);
  EXPECT_EQ(gfx::VisualPage(), 0);
  EXPECT_EQ(gfx::GetPixel(1, 10, 10), 9);
  EXPECT_EQ(gfx::GetPixel(0, 10, 10), 0);
  SetVisualPage(1);
  EXPECT_EQ(gfx::VisualPage(), 1);
  // A page the mode lacks is ignored.
  SetActivePage(2);
  SetVisualPage(7);
  EXPECT_EQ(gfx::ActivePage(), 1);
  EXPECT_EQ(gfx::VisualPage(), 1);
  // Queries outside the range are answered, not refused: a page that does not exist gives a null
  // pointer, and a point left or right of the page reads as 0.
  EXPECT_EQ(gfx::PagePixels(2), nullptr);
  EXPECT_EQ(gfx::GetPixel(0, -1, 0), 0);
  EXPECT_EQ(gfx::GetPixel(0, 640, 0), 0);
}

TEST(GraphModes, ColoursAboveFifteenAreTakenModSixteen) {
  struct Case {
    uint16_t given;
    uint8_t stored;
  };
  // The low four bits are kept: 143 = 8 * 16 + 15 gives 15, and 65524 = 4095 * 16 + 4 gives 4.
  const Case cases[] = {{0, 0}, {15, 15}, {16, 0}, {17, 1}, {31, 15}, {143, 15}, {65535, 15}, {65524, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    kortest::OpenPlayScreen();
    SetColor(c.given);
    SetFillStyle(SolidFill, c.given);
    EXPECT_EQ(gfx::CurrentColor(), c.stored);
    EXPECT_EQ(gfx::FillColor(), c.stored);
    EXPECT_EQ(gfx_internal::DrawColour(), c.stored);
    // With the current colour at 0, what the Bar paints can come from the fill colour alone; the
    // Line afterwards tests the current colour.
    SetColor(0);
    Bar(1, 1, 1, 1);
    SetColor(c.given);
    Line(3, 3, 3, 3);
    EXPECT_EQ(gfx::GetPixel(0, 1, 1), c.stored);
    EXPECT_EQ(gfx::GetPixel(0, 3, 3), c.stored);
  }
}

// The game fills solid only; an empty fill (pattern 0) paints in the background colour.
TEST(GraphModes, EmptyFillPaintsTheBackground) {
  kortest::OpenPlayScreen();
  SetFillStyle(SolidFill, 6);
  Bar(0, 0, 20, 20);
  SetFillStyle(0, 6);
  SetColor(7);
  Bar(5, 5, 10, 10);
  FillEllipse(15, 15, 3, 3);
  EXPECT_EQ(gfx::FillPattern(), 0);
  // The 6 stays stored although pattern 0 does not paint with it: 7,7 in the second bar and 15,15
  // at the ellipse's centre become 0, while 2,2 keeps the 6 of the first bar.
  EXPECT_EQ(gfx::FillColor(), 6);
  EXPECT_EQ(gfx::GetPixel(0, 7, 7), 0);
  EXPECT_EQ(gfx::GetPixel(0, 15, 15), 0);
  EXPECT_EQ(gfx::GetPixel(0, 12, 15), 7);  // the outline is still drawn
  EXPECT_EQ(gfx::GetPixel(0, 2, 2), 6);
}

TEST(GraphModes, PrimitivesOnThePlayScreen) {
  kortest::OpenPlayScreen();
  SetFillStyle(SolidFill, 9);
  SetColor(3);
  Bar(0, 0, 650, 100);  // the sky box reaches past the right edge
  // A bar includes its last row, so y 100 is painted and 101 is not; what lies beyond x 639 is cut
  // off.
  EXPECT_EQ(gfx::GetPixel(0, 639, 100), 9);
  EXPECT_EQ(gfx::GetPixel(0, 0, 101), 0);
  // A bar has no outline in the current colour.
  EXPECT_EQ(gfx::GetPixel(0, 0, 0), 9);

  Rectangle(20, 150, 10, 140);  // corners in any order, edges in the current colour
  for (auto [x, y] : {std::pair{10, 140}, {20, 140}, {10, 150}, {20, 150}, {15, 140}, {10, 145}})
    EXPECT_EQ(gfx::GetPixel(0, x, y), 3) << x << "," << y;
  EXPECT_EQ(gfx::GetPixel(0, 15, 145), 0);

  SetFillStyle(SolidFill, 14);
  SetColor(4);
  FillEllipse(640, 0, 30, 30);  // the sun: only its lower left quarter is on the page
  // Centre 640 and radius 30 put the leftmost outline point at x 610, and 609 still shows the
  // sky's 9. The point 630,10 is about 14 from the centre, so it has the fill colour.
  EXPECT_EQ(gfx::GetPixel(0, 610, 0), 4);
  EXPECT_EQ(gfx::GetPixel(0, 639, 30), 4);
  EXPECT_EQ(gfx::GetPixel(0, 630, 10), 14);
  EXPECT_EQ(gfx::GetPixel(0, 609, 0), 9);

  const PointType tri[] = {{100, 200}, {120, 200}, {110, 190}};
  SetFillStyle(SolidFill, 2);
  SetColor(15);
  FillPoly(3, tri);
  // The base runs along y 200 from x 100 to 120, so 105,200 is outline, as is the corner 110,190;
  // 110,197 lies inside.
  EXPECT_EQ(gfx::GetPixel(0, 110, 197), 2);
  EXPECT_EQ(gfx::GetPixel(0, 110, 190), 15);
  EXPECT_EQ(gfx::GetPixel(0, 105, 200), 15);
}

TEST(GraphModes, FarOffPageShapesDrawOnlyTheirVisiblePart) {
  kortest::OpenPlayScreen();
  SetColor(5);
  SetFillStyle(SolidFill, 6);
  // The coordinates go to the ends of the 16-bit range, where a width such as 32767 - (-32768) =
  // 65535 no longer fits a signed 16-bit number. The calls must still return and keep to the page.
  Line(30000, 10, 30000, 20);
  Line(-32768, -32768, 32767, 32767);
  Bar(-32768, 300, 32767, 32767);
  const PointType huge[] = {{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}};
  FillPoly(4, huge);
  FillEllipse(-32768, -32768, 65535, 65535);
  FillEllipse(32767, 32767, 3, 3);
  // The point is above the bar's top row 300 and off the diagonal, so its 6 comes from the polygon
  // or the first ellipse, both of which cover the whole page.
  EXPECT_EQ(gfx::GetPixel(0, 320, 175), 6);
}

TEST(GraphModes, CloseGraphReturnsToText) {
  kortest::OpenPlayScreen();
  CloseGraph();
  EXPECT_FALSE(gfx::Active());
  // With graphics closed these queries answer 0 or null; they do not end the program as the
  // drawing calls do.
  EXPECT_EQ(gfx::Width(), 0);
  EXPECT_EQ(gfx::PageCount(), 0);
  EXPECT_EQ(gfx::PagePixels(0), nullptr);
  CloseGraph();  // closing twice is harmless
  EXPECT_FALSE(gfx::Active());
}

// Every service that draws or sets drawing state refuses to run with graphics closed.
TEST(GraphModes, DrawingWithGraphicsClosedEndsTheProgramWithTheMessage) {
  const PointType tri[] = {{0, 0}, {5, 0}, {0, 5}};
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"SetGraphMode", [] { SetGraphMode(1); }},
      {"SetActivePage", [] { SetActivePage(0); }},
      {"SetVisualPage", [] { SetVisualPage(0); }},
      {"SetColor", [] { SetColor(1); }},
      {"SetFillStyle", [] { SetFillStyle(1, 1); }},
      {"Line", [] { Line(0, 0, 1, 1); }},
      {"Rectangle", [] { Rectangle(0, 0, 1, 1); }},
      {"Bar", [] { Bar(0, 0, 1, 1); }},
      {"FillPoly", [&tri] { FillPoly(3, tri); }},
      {"FillEllipse", [] { FillEllipse(5, 5, 2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kortest::ResetWorld();
    // GoogleTest allows one stderr capture at a time, so it is opened and ended within each row.
    // ProgramExit is caught in between, or the capture would stay open.
    testing::internal::CaptureStderr();
    int code = -1;
    try {
      c.call();
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(ScreenText().find(kMessage), std::string::npos);
    EXPECT_NE(err.find(kMessage), std::string::npos);
    EXPECT_FALSE(gfx::Active());
  }
}

TEST_F(GraphFiles, PathPlusNameComesFirstThenTheBareName) {
  Write("drivers/EGAVGA.BGI", DriverDetecting(1));
  Write("EGAVGA.BGI", DriverDetecting(2));
  struct Case {
    const char* path;
    int16_t mode;  // which file was read
  };
  // The path is put before the file name as it is, with no separator added: "drivers" gives
  // driversEGAVGA.BGI, which does not exist, so the bare name at the root is read and the mode is
  // 2. The elsewhere row falls back too, as there is no such folder.
  const Case cases[] = {
      {"drivers\\", 1}, {"drivers/", 1}, {"", 2}, {"elsewhere\\", 2}, {"drivers", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Closes graphics but keeps the file root, so the next row searches the same folder.
    gfx::Reset();
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, c.path);
    EXPECT_TRUE(gfx::Active());
    EXPECT_EQ(mode, c.mode);
  }
}

TEST_F(GraphFiles, BackslashesSeparateNestedFoldersAndFontsUseTheSameLookUp) {
  Write("a/b/EGAVGA.BGI", DriverDetecting(1));
  Write("a/b/LITT.CHR", "in the folder");
  Write("TRIP.CHR", "at the root");
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "a\\b\\");
  ASSERT_TRUE(gfx::Active());
  // The path given to InitGraph is kept for later look-ups: LITT.CHR is found under a/b, TRIP.CHR
  // by its bare name at the root, and BOLD.CHR in neither, which gives an empty result.
  auto litt = gfx_internal::ReadGraphicsFile("LITT.CHR");
  auto trip = gfx_internal::ReadGraphicsFile("TRIP.CHR");
  ASSERT_TRUE(litt && trip);
  EXPECT_EQ(std::string(litt->begin(), litt->end()), "in the folder");
  EXPECT_EQ(std::string(trip->begin(), trip->end()), "at the root");
  EXPECT_FALSE(gfx_internal::ReadGraphicsFile("BOLD.CHR"));
}

TEST_F(GraphFiles, ShippedDriverParsesAndCrLfIsAccepted) {
  std::string crlf;
  // Puts a CR before each LF, so the shipped driver's content has to parse with DOS line ends too.
  for (char c : ShippedDriver()) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  Write("EGAVGA.BGI", crlf);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_TRUE(gfx::Active());
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHi);
}

// A broken driver file is as good as none: graphics stays closed, and the first drawing call ends
// the program with the message under whatever the text screen shows.
TEST_F(GraphFiles, MissingOrMalformedDriverLeavesGraphicsClosed) {
  const std::string header = "KORALIMBUS GRAPHICS DRIVER\nversion 1\n";
  const std::string modes = "mode 9 1 640 350 2 A\nmode 9 2 640 480 1 B\n";
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file at all
    std::string text;
  };
  // The binary row states its length, 4, because a plain C string would end at the zero byte. In
  // the last row the text is no file content but the sign for the loop to create a folder.
  const Case cases[] = {
      {"no file", nullptr, ""},
      {"empty", "EGAVGA.BGI", ""},
      {"wrong magic", "EGAVGA.BGI", "SOME OTHER DRIVER\nversion 1\ndetect 9 2\n" + modes},
      {"binary junk", "EGAVGA.BGI", std::string("\x7f\x01\x00\xff", 4)},
      {"version 2", "EGAVGA.BGI", "KORALIMBUS GRAPHICS DRIVER\nversion 2\ndetect 9 2\n" + modes},
      {"no version", "EGAVGA.BGI", "KORALIMBUS GRAPHICS DRIVER\ndetect 9 2\n" + modes},
      {"no detect", "EGAVGA.BGI", header + modes},
      {"detect twice", "EGAVGA.BGI", header + "detect 9 2\ndetect 9 1\n" + modes},
      {"detected mode not listed", "EGAVGA.BGI", header + "detect 9 5\n" + modes},
      {"mode listed twice", "EGAVGA.BGI", header + "detect 9 2\n" + modes + "mode 9 2 320 200 1 C\n"},
      {"bad number", "EGAVGA.BGI", header + "detect 9 2\nmode 9 1 640x 350 2 A\nmode 9 2 640 480 1 B\n"},
      {"no pages", "EGAVGA.BGI", header + "detect 9 2\nmode 9 1 640 350 0 A\nmode 9 2 640 480 1 B\n"},
      {"too wide", "EGAVGA.BGI", header + "detect 9 2\nmode 9 1 99999 350 2 A\nmode 9 2 640 480 1 B\n"},
      {"missing name", "EGAVGA.BGI", header + "detect 9 2\nmode 9 1 640 350 2\nmode 9 2 640 480 1 B\n"},
      {"unknown line", "EGAVGA.BGI", header + "detect 9 2\n" + modes + "palette 16\n"},
      {"a folder by that name", nullptr, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kortest::ResetWorld();
    gfx::SetFileRoot(root_.string());
    // Takes away what the row before left; remove_all also accepts that nothing is there, as in
    // the first row.
    fs::remove_all(root_ / "EGAVGA.BGI");
    if (c.file) Write(c.file, c.text);
    if (c.text == "folder") fs::create_directories(root_ / "EGAVGA.BGI");
    // Fills the first screen row and moves to the next, so the message is expected at position
    // kColumns and the title still at 0.
    WriteLn("title text");
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "drivers\\");
    EXPECT_FALSE(gfx::Active());
    // A failed detection leaves the caller's variable at Detect.
    EXPECT_EQ(driver, Detect);
    testing::internal::CaptureStderr();
    int code = -1;
    try {
      SetColor(4);
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    // Called to end the capture; its text is not needed here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    const std::string screen = ScreenText();
    EXPECT_EQ(screen.find("title text"), 0u);
    EXPECT_EQ(screen.find(kMessage), size_t(crt::kColumns));  // the line under it
  }
}

TEST(GraphModes, ResetClosesGraphicsAndKeepsTheFileRoot) {
  kortest::OpenPlayScreen();
  gfx::Reset();
  EXPECT_FALSE(gfx::Active());
  EXPECT_EQ(gfx::CurrentColor(), 15);
  int16_t driver = Detect, mode = 0;
  // The path is relative, so the driver is found again only if the file root from before the Reset
  // still holds.
  InitGraph(driver, mode, "drivers\\");
  EXPECT_TRUE(gfx::Active());
}

}  // namespace
