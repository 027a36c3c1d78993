// frame_cache_test.cpp -- frames drawn with the frame cache match frames drawn anew, pixel for pixel.
//
// Each case plays a few frames as the level loop does (draw into the hidden page, show it, the
// pages taking turns) once with the cache and once without, and compares both pages after every
// frame, and whatever a frame read of its page on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>


#include "boundary/screen.h"
#include "services/crt.h"
#include "services/frame_cache.h"
#include "services/graph.h"
#include "shapes/shapes.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What a frame read of the pages while it drew.
Bytes seen;

// The backdrop of every frame of play: sky and sea over the whole page, then a panel and a text.
void Backdrop() {
  FillBox(0, 0, 650, 100, 1, 9, 3);
  FillBox(0, 100, 650, 350, 1, 1, 3);
  FillBox(0, 0, 120, 20, 1, 2, 3);
  DrawLabel(40, 2, 15, 0, 0, "TLEN");
}

// Something that moves a little every frame.
void Mover(int n) {
  FillTriangle(static_cast<int16_t>(200 + 5 * n), 95, static_cast<int16_t>(250 + 5 * n), 100,
               static_cast<int16_t>(205 + 5 * n), 100, 1, 1, 1);
  FillOval(static_cast<int16_t>(100 + 7 * n), 200, 12, 5, 1, 14, 6);
}

void Steady(int n) {
  Backdrop();
  Mover(n);
}

// The clock's digits change now and then, early in the frame: the calls that repeat become fewer
// for a frame, then more again.
void ClockTicks(int n) {
  FillBox(0, 0, 650, 100, 1, 9, 3);
  FillBox(0, 100, 650, 350, 1, 1, 3);
  DrawLabel(132, 8, 14, 2, 4, std::to_string(99 - n / 4));
  DrawLabel(40, 2, 15, 0, 0, "TLEN");
  Mover(n);
}

// Every kind of call before and among the calls that change now and then: the page after the
// calls that repeat is drawn again only where the changed ones drew.
void EveryKindChanges(int n) {
  FillBox(0, 0, 650, 100, 1, 9, 3);
  FillBox(0, 100, 650, 350, 1, 1, 3);
  FillTriangle(30, 40, 90, 70, 45, 95, 1, 4, 15);
  FillOval(120, 60, 14, 9, 1, 14, 6);
  SetColor(12);
  Line(5, 120, 200, 131);
  Rectangle(20, 150, 80, 190);
  DrawLabel(10, 200, 15, 2, 4, "PUNKTY");
  DrawLabel(60, 60, 14, 2, 4, std::to_string(n / 3));       // over the shapes above
  FillOval(static_cast<int16_t>(40 + 10 * (n / 5)), 70, 6, 4, 1, 2, 10);
  SetColor(14);
  Line(10, 125, static_cast<int16_t>(60 + n / 4), 125);
  FillQuad(100, 130, 140, 128, 150, 170, 95, 160, 1, 5, 0);
  Mover(n);
}

// The mover stops after a few frames: the whole frame repeats.
void MoverStops(int n) {
  Backdrop();
  Mover(n < 4 ? n : 4);
}

// The first call differs every frame.
void FirstCallDiffers(int n) {
  FillBox(0, 0, 650, 100, 1, static_cast<int16_t>(9 + n % 3), 3);
  FillBox(0, 100, 650, 350, 1, 1, 3);
  Mover(n);
}

// Nothing covers the page: what the page held shows through, and differs from page to page.
void PageShowsThrough(int n) {
  FillBox(10, 10, 100, 100, 1, 2, 3);
  FillOval(300, 200, 40, 30, 1, 4, 15);
  Mover(n);
}

// The page is read in the middle of the frame, inside what is held back.
void ReadsMidFrame(int n) {
  Backdrop();
  seen.push_back(gfx::GetPixel(gfx::ActivePage(), 45, 5));
  seen.push_back(gfx::GetPixel(gfx::ActivePage(), 300, 200));
  Mover(n);
  seen.push_back(gfx::GetPixel(gfx::ActivePage(), 202 + 5 * n, 99));
}

// The same calls in another state: fill pattern, fill colour, outline colour, text style.
void StateChanges(int n) {
  FillBox(0, 0, 650, 350, 1, 1, 3);
  FillBox(0, 0, 120, 20, static_cast<int16_t>(n % 2), 2, 3);  // empty fill every other frame
  SetFillStyle(SolidFill, static_cast<uint16_t>(n % 3 == 0 ? 4 : 5));
  SetColor(static_cast<uint16_t>(n % 4 == 0 ? 15 : 14));
  const PointType tri[] = {{300, 100}, {350, 150}, {280, 160}};
  FillPoly(3, tri);
  SetTextStyle(static_cast<uint16_t>(n % 5 < 2 ? SmallFont : TriplexFont), HorizDir,
               static_cast<uint16_t>(n % 3 + 1));
  OutTextXY(200, 200, "PUNKTY");
  SetTextStyle(DefaultFont, HorizDir, static_cast<uint16_t>(n % 2 + 1));
  OutTextXY(10, 300, "Poziom");
  Line(10, 10, static_cast<int16_t>(n % 2 == 0 ? 110 : 60), 10);
  Mover(n);
}

// Polygons of the same first points, one point more or less, or the points in another order.
void PolygonShapes(int n) {
  FillBox(0, 0, 650, 350, 1, 1, 3);
  const PointType four[] = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};
  const PointType turned[] = {{200, 100}, {200, 150}, {100, 150}, {100, 100}};
  FillPoly(static_cast<uint16_t>(n % 3 == 0 ? 3 : 4), n % 4 == 1 ? turned : four);
  Mover(n);
}

// The page about to be drawn is shown before the frame ends; the frame goes on drawing on it.
void ShownMidFrame(int n) {
  Backdrop();
  if (n % 3 == 0) SetVisualPage(static_cast<uint16_t>(gfx::ActivePage()));
  Mover(n);
}

// A frame now and then draws on the page shown, as the titles do.
void SometimesOnShownPage(int n) {
  if (n % 4 == 3) SetActivePage(static_cast<uint16_t>(gfx::VisualPage()));
  Steady(n);
}

// The backdrop changes in a frame drawn on the page shown, where nothing is held back; the frames
// after it repeat the new backdrop.
void ChangesOnShownPage(int n) {
  if (n % 4 == 3) SetActivePage(static_cast<uint16_t>(gfx::VisualPage()));
  FillBox(0, 0, 650, 100, 1, static_cast<int16_t>(9 + (n + 1) / 4 % 2), 3);
  FillBox(0, 100, 650, 350, 1, 1, 3);
  Mover(n);
}

// The whole picture drawn from the far side of the page inwards, clipped.
void HugeShapes(int n) {
  FillBox(-32768, -32768, 32767, 32767, 1, 2, 3);
  SetColor(3);
  Line(-32768, -32768, 32767, 32767);
  FillEllipse(-32768, 175, 65535, 65535);
  Mover(n);
}

struct Case {
  const char* name;
  void (*draw)(int frame);
  int frames;
  bool held;  // the cache should have held calls back and drawn fewer
};

const Case cases[] = {
    {"steady", Steady, 12, true},
    {"clock_ticks", ClockTicks, 24, true},
    {"mover_stops", MoverStops, 12, true},
    {"every_kind_changes", EveryKindChanges, 40, true},
    {"first_call_differs", FirstCallDiffers, 8, false},
    {"page_shows_through", PageShowsThrough, 8, false},
    {"reads_mid_frame", ReadsMidFrame, 8, true},
    {"state_changes", StateChanges, 30, true},
    {"polygon_shapes", PolygonShapes, 12, true},
    {"shown_mid_frame", ShownMidFrame, 12, true},
    {"sometimes_on_shown_page", SometimesOnShownPage, 16, true},
    {"changes_on_shown_page", ChangesOnShownPage, 16, true},
    {"huge_shapes", HugeShapes, 8, true},
};

struct Played {
  std::vector<Bytes> pages;  // after every frame: what the monitor shows, then both pages
  Bytes seen;
  uint64_t drawn = 0;
  uint64_t copies = 0;
  uint64_t changes = 0;
};

Bytes PageCopy(int page) {
  const uint8_t* p = gfx::PagePixels(page);
  return Bytes(p, p + static_cast<size_t>(gfx::Width()) * gfx::Height());
}

// What the monitor shows is read first: reading a page brings it up to date.
void KeepPages(Played& played) {
  const screen::Screen& shown = crt::ScreenNow(0);
  Bytes picture;
  for (int y = 0; y < shown.Height(); ++y) picture.insert(picture.end(), shown.Row(y), shown.Row(y) + shown.Width());
  played.pages.push_back(picture);
  for (int page = 0; page < gfx::PageCount(); ++page) played.pages.push_back(PageCopy(page));
}

// One frame as the level loop draws it: the hidden page, shown at the end.
void PlayFrame(void (*draw)(int), int n) {
  const auto page = static_cast<uint16_t>(n % 2);
  SetActivePage(page);
  draw(n);
  SetVisualPage(page);
}

// `between`, when given, runs before every frame.
Played Play(const Case& c, bool cached, void (*between)(int) = nullptr) {
  kortest::OpenPlayScreen();
  frame_cache::SetEnabled(cached);
  seen.clear();
  const frame_cache::Counts before = frame_cache::Counted();
  Played played;
  for (int n = 0; n < c.frames; ++n) {
    if (between) between(n);
    PlayFrame(c.draw, n);
    KeepPages(played);
  }
  played.seen = seen;
  played.drawn = frame_cache::Counted().drawn - before.drawn;
  played.copies = frame_cache::Counted().copies - before.copies;
  played.changes = frame_cache::Counted().changes - before.changes;
  return played;
}

// The first picture where the two differ, or nothing.
std::string FirstDifference(const Played& cached, const Played& anew) {
  if (cached.pages.size() != anew.pages.size()) return "a different number of pictures";
  const char* const what[] = {"the picture shown", "page 0", "page 1"};
  for (size_t i = 0; i < cached.pages.size(); ++i) {
    if (cached.pages[i] == anew.pages[i]) continue;
    size_t at = 0;
    while (at < cached.pages[i].size() && at < anew.pages[i].size() && cached.pages[i][at] == anew.pages[i][at]) ++at;
    const int width = gfx::Width();
    return "frame " + std::to_string(i / 3) + ", " + what[i % 3] + ", first at (" +
           std::to_string(at % width) + ", " + std::to_string(at / width) + ")";
  }
  if (cached.seen != anew.seen) return "what the frames read of their pages";
  return "";
}

class FrameCache : public ::testing::Test {
 protected:
  void TearDown() override {
    frame_cache::SetEnabled(true);
    kortest::ResetWorld();
  }
};

TEST_F(FrameCache, FramesMatchFramesDrawnAnew) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played cached = Play(c, true);
    const Played anew = Play(c, false);
    ASSERT_TRUE(gfx::Active());
    EXPECT_EQ(FirstDifference(cached, anew), "");
    if (c.held) {
      EXPECT_LT(cached.drawn, anew.drawn);
    } else {
      EXPECT_EQ(cached.drawn, anew.drawn);
    }
  }
}

TEST_F(FrameCache, SteadyFramesDrawOnlyWhatMoves) {
  const Played cached = Play(cases[0], true);
  // The first two frames draw everything (the second from its log, for the copy); then each
  // frame draws the mover's two shapes alone.
  const uint64_t backdrop = 4, mover = 2;
  EXPECT_EQ(cached.drawn, 2 * (backdrop + mover) + 10 * mover);
  EXPECT_EQ(cached.copies, 1u);
}

// The clock's digits change every fourth frame: the copy, taken once, loses the digits and takes
// the new ones in part, as do the pages.
TEST_F(FrameCache, TheCopyChangesInPartWhereTheClockChanges) {
  const Played cached = Play(cases[1], true);
  EXPECT_EQ(cached.copies, 1u);
  EXPECT_EQ(cached.changes, 2u * (24 / 4 - 1));  // a tick: fewer calls repeat, then more again
}

// A new mode in the middle of the frames: the pages are cleared and nothing kept may be used.
TEST_F(FrameCache, ModeOpenedAgainBetweenFrames) {
  struct Event {
    const char* name;
    void (*between)(int);
  };
  const Event events[] = {
      {"InitGraph", [](int n) {
         if (n != 5) return;
         int16_t driver = Detect, mode = 0;
         InitGraph(driver, mode, "drivers\\");
         SetGraphMode(1);
       }},
      {"SetGraphMode", [](int n) {
         if (n == 5) SetGraphMode(1);
       }},
      {"CloseGraph", [](int n) {
         if (n != 5) return;
         CloseGraph();
         int16_t driver = Detect, mode = 0;
         InitGraph(driver, mode, "drivers\\");
         SetGraphMode(1);
       }},
  };
  // Frames that draw only part of the page show what the mode left there.
  const Case partial = {"page_shows_through", PageShowsThrough, 10, true};
  for (const Event& e : events) {
    SCOPED_TRACE(e.name);
    for (const Case& c : {cases[0], partial}) {
      SCOPED_TRACE(c.name);
      const Played cached = Play(c, true, e.between);
      const Played anew = Play(c, false, e.between);
      EXPECT_EQ(FirstDifference(cached, anew), "");
    }
  }
}

// Text in a stroked font comes out in the bitmap font while its file cannot be found; once it
// can be (another file root, graphics opened anew), the frames show the stroked font.
TEST_F(FrameCache, FontFileThatAppearsOrGoes) {
  const kortest::TempDir temp("frame-cache-no-fonts");
  const fs::path& bare = temp.Root();
  fs::create_directories(bare / "drivers");
  fs::copy_file(fs::path(kortest::SourceDir()) / "drivers" / "EGAVGA.BGI", bare / "drivers" / "EGAVGA.BGI",
                fs::copy_options::overwrite_existing);
  static std::string withFonts, withoutFonts;
  withFonts = kortest::SourceDir();
  withoutFonts = bare.string();
  const auto reopen = [](const std::string& root) {
    gfx::Reset();
    gfx::SetFileRoot(root);
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "drivers\\");
    SetGraphMode(1);
  };
  struct Event {
    const char* name;
    void (*between)(int);
  };
  static void (*reopenAt)(const std::string&) = +reopen;
  const Event events[] = {
      {"appears", [](int n) {
         if (n == 0) reopenAt(withoutFonts);
         if (n == 6) reopenAt(withFonts);
       }},
      {"goes", [](int n) {
         if (n == 6) reopenAt(withoutFonts);
       }},
      {"root_changes_between_frames", [](int n) {
         if (n == 0) reopenAt(withoutFonts);
         if (n == 6) gfx::SetFileRoot(withFonts);  // fonts once looked for stay as found
       }},
  };
  const Case text = {"stroked_text", [](int n) {
                       Backdrop();
                       DrawLabel(125, -2, 15, 2, 4, "Czas");
                       DrawLabel(180, 200, 14, 1, 6, "KORALIMBUS");
                       Mover(n);
                     },
                     12, true};
  for (const Event& e : events) {
    SCOPED_TRACE(e.name);
    const Played cached = Play(text, true, e.between);
    const Played anew = Play(text, false, e.between);
    EXPECT_EQ(FirstDifference(cached, anew), "");
    EXPECT_LT(cached.drawn, anew.drawn);
  }
}

// A frame that goes on and on without turning pages is drawn as it comes and logs only so much.
TEST_F(FrameCache, LongFrameOnOnePage) {
  kortest::OpenPlayScreen();
  SetActivePage(1);
  for (int i = 0; i < 20000; ++i) {
    SetFillStyle(SolidFill, static_cast<uint16_t>(i % 16));
    Bar(static_cast<int16_t>(i % 600), 10, static_cast<int16_t>(i % 600 + 30), 40);
  }
  EXPECT_EQ(gfx::GetPixel(1, 19999 % 600, 20), 19999 % 16);
  SetActivePage(1);  // the next frame repeats the logged part of that one
  for (int i = 0; i < 20000; ++i) {
    SetFillStyle(SolidFill, static_cast<uint16_t>(i % 16));
    Bar(static_cast<int16_t>(i % 600), 10, static_cast<int16_t>(i % 600 + 30), 40);
  }
  SetFillStyle(SolidFill, 3);
  Bar(0, 0, 5, 5);
  EXPECT_EQ(gfx::GetPixel(1, 19999 % 600, 20), 19999 % 16);
  EXPECT_EQ(gfx::GetPixel(1, 2, 2), 3);
}

}  // namespace
