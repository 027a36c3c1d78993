// sdl_window_test.cpp -- the real window (under a private X server when there is no display): what
// it shows, at every size, in either presenter, and as it closes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_pacing.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/window_fixture.h"
#include "support/xserver.h"

namespace {

// Draws with the game's text and graphics calls, reads the window back, and compares its pixels
// with the picture computed from the screen state. A test opens the host, draws, then calls Read
// before it looks at w_, h_, At or ExpectShows, since these describe the window as last read.
// ExpectShows takes a part of the picture and the place and size the whole picture should have in
// the window. The last tests cover closing, sleeping and sound by calling the host directly. Tests
// that open several hosts install the headless one before they destroy the current one.
const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new kortest::TestDisplay);
using kortest::Change;
using kortest::PushKey;
using kortest::PushText;
using kortest::TakeKeys;
using kortest::Window;

TEST_F(Window, ShowsTheTextScreenAtFourToThree) {
  Open(960, 720);
  TextBackground(1);
  ClrScr();
  TextColor(14);
  Write("A\xC9\xCD\xBB");
  // Column 80, row 24 covers picture x 711 to 719 and y 368 to 383. Scaled by 960/720 and 720/400
  // that is window x 948 to 959 and y 662 to 691, so the probe at (959, 680) falls inside the red
  // block.
  GotoXY(80, 24);  // not 25: writing the last cell scrolls the screen
  TextColor(12);
  Write("\xDB");
  Read();
  ASSERT_EQ(w_, 960);
  ASSERT_EQ(h_, 720);
  const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
  ExpectShows(pic, 0, 0, 4 * 9, 16, 0, 0, 960, 720);            // the first four cells
  ExpectShows(pic, 79 * 9, 23 * 16, 720, 400, 0, 0, 960, 720);  // the last cells
  EXPECT_EQ(At(480, 360), 0x0000AAu);                            // blue all over
  EXPECT_EQ(At(959, 680), 0xFF5555u);                            // the red block at the right
}

TEST_F(Window, LetterboxesAWideWindow) {
  Open(1000, 600);
  TextBackground(2);
  ClrScr();
  Read();
  ASSERT_EQ(w_, 1000);
  ASSERT_EQ(h_, 600);
  // 800 x 600 in the middle, black bars of 100 on either side.
  EXPECT_EQ(At(50, 300), 0x000000u);
  // The probes sit two or three pixels to either side of the edges at 100 and 900, so rounding or
  // blending right at an edge cannot fail the test.
  EXPECT_EQ(At(98, 300), 0x000000u);
  EXPECT_EQ(At(102, 300), 0x00AA00u);
  EXPECT_EQ(At(500, 0), 0x00AA00u);
  EXPECT_EQ(At(897, 599), 0x00AA00u);
  EXPECT_EQ(At(902, 300), 0x000000u);
}

// Page `page` of the play screen: red top left, light blue bottom right, a yellow diagonal.
void DrawTestPage(uint16_t page) {
  // Leaves `page` as the active page, so a caller that draws elsewhere next must set the active
  // page again. The picture has no symmetry: mirrored, upside down or turned, its colours would
  // land in the wrong corners.
  SetActivePage(page);
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 319, 174);
  SetFillStyle(SolidFill, 9);
  Bar(320, 175, 639, 349);
  SetColor(14);
  Line(0, 349, 639, 0);
}

TEST_F(Window, ShowsTheVisualGraphicsPageAndFollowsModeChanges) {
  Open(960, 720);
  kortest::OpenPlayScreen();
  ASSERT_TRUE(gfx::Active());
  DrawTestPage(0);
  // Page 1 is painted after page 0 while page 0 is the one to be shown. A host that presented the
  // active page, or the last one drawn, would show plain green here.
  SetActivePage(1);
  SetFillStyle(SolidFill, 2);
  Bar(0, 0, 639, 349);
  SetVisualPage(0);
  Read();
  const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
  ASSERT_EQ(pic.width, 640);
  ExpectShows(pic, 0, 0, 640, 350, 0, 0, 960, 720);

  // Nothing is drawn between the two reads, so the change of visual page alone must bring the new
  // picture up.
  SetVisualPage(1);
  Read();
  EXPECT_EQ(At(10, 10), 0x00AA00u);

  CloseGraph();
  TextBackground(5);
  ClrScr();
  Read();
  EXPECT_EQ(At(10, 10), 0xAA00AAu);
}

// Only the rows that change are drawn again; each picture must still show whole and right.
TEST_F(Window, ShowsEveryPictureWholeWhenOnlyPartsChange) {
  struct Step {
    const char* what;
    void (*draw)();
  };
  // The order matters, because each step changes the picture the one before it left. Colour 1 is
  // the background, so the fifth step erases the first one's bar. The page switches replace the
  // picture without any drawing, and the bar on page 1 leaves that page active.
  const Step steps[] = {
      {"a small bar", [] { SetFillStyle(SolidFill, 12); Bar(300, 100, 310, 102); }},
      {"one pixel in the last row", [] { SetFillStyle(SolidFill, 15); Bar(639, 349, 639, 349); }},
      {"one pixel in the first row", [] { SetFillStyle(SolidFill, 14); Bar(0, 0, 0, 0); }},
      {"a diagonal", [] { SetColor(10); Line(0, 0, 639, 349); }},
      {"the bar taken away", [] { SetFillStyle(SolidFill, 1); Bar(300, 100, 310, 102); }},
      {"the other page shown", [] { SetVisualPage(1); }},
      {"a bar on it", [] { SetActivePage(1); SetFillStyle(SolidFill, 6); Bar(10, 340, 20, 349); }},
      {"back to the first page", [] { SetVisualPage(0); }},
  };
  Open(800, 600);
  kortest::OpenPlayScreen();
  SetActivePage(0);
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 349);
  SetVisualPage(0);
  Read();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.draw();
    Read();
    const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
    // The whole picture is compared, not just the part the step touched, so a row wrongly left
    // stale anywhere is caught.
    ExpectShows(pic, 0, 0, pic.width, pic.height, 0, 0, 800, 600);
  }
}

TEST_F(Window, ShowsEveryTextScreenWholeWhenOnlyPartsChange) {
  struct Step {
    const char* what;
    void (*write)();
  };
  // The scroll moves the Q from row 12 to row 11, and the last step writes a Q on that same cell.
  // By then the colours are 14 on 2 instead of the first Q's, so the cell changes though its
  // character does not.
  const Step steps[] = {
      {"a letter in the middle", [] { GotoXY(40, 12); Write("Q"); }},
      {"another colour in the first row", [] { GotoXY(1, 1); TextColor(14); Write("\xDB\xDB"); }},
      {"the last row", [] { GotoXY(1, 24); TextBackground(2); Write("end"); }},
      {"a scroll", [] { GotoXY(1, 25); Write("\r\n"); }},
      {"the same letter where the scroll put it", [] { GotoXY(40, 11); Write("Q"); }},
  };
  Open(800, 600);
  TextBackground(1);
  ClrScr();
  Read();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.write();
    Read();
    const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
    ExpectShows(pic, 0, 0, pic.width, pic.height, 0, 0, 800, 600);
  }
}

TEST_F(Window, FullscreenRedrawsTheLetterboxedPictureAtTheNewSize) {
  Open(640, 480);
  TextBackground(4);
  ClrScr();
  Read();
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_RETURN;
  ev.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&ev);
  // Sleep counts microseconds, so this is 100 ms.
  host_->Sleep(100'000);  // the window manager's answer, if any
  GotoXY(1, 1);
  Write("x");
  Read();
  if (w_ == 640 && h_ == 480) GTEST_SKIP() << "this display does not do full screen";
  const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
  // As large as fits at 4:3, in the middle, black around it.
  const double width = std::min(w_, h_ * 4 / 3), height = width * 3 / 4;
  // For example, 1920 x 1080 gives a picture of 1440 x 1080 with left 240 and top 0, while 1280 x
  // 1024 gives 1280 x 960 with left 0 and top 32. Bars appear on one axis at most, hence the two
  // guarded checks below.
  const double left = (w_ - width) / 2, top = (h_ - height) / 2;
  ExpectShows(pic, 0, 0, pic.width, pic.height, static_cast<int>(left), static_cast<int>(top), width, height);
  if (left >= 1) {
    EXPECT_EQ(At(0, h_ / 2), 0u);
  }
  if (top >= 1) {
    EXPECT_EQ(At(w_ / 2, 0), 0u);
  }
}


// The window's size, changed by the player, is told when the host closes.
TEST_F(Window, TellsTheWindowsSizeAtTheEnd) {
  std::vector<Change> changes;
  SdlOptions options;
  options.onChange = [&changes](const WindowSetup& now, WindowSetup::Fields changed) {
    changes.push_back({now, changed});
  };
  Open(640, 480, options);
  // Relies on the host's window having SDL id 1.
  SDL_SetWindowSize(SDL_GetWindowFromID(1), 700, 500);
  host_->Sleep(50'000);
  EXPECT_TRUE(changes.empty());
  SetHost(&kortest::Headless());
  // Destroying the host is what sends the report. It must happen while `changes` is still alive,
  // as the callback holds a reference to it.
  host_.reset();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].fields, WindowSetup::kSize);
  EXPECT_EQ(std::make_pair(changes[0].now.width, changes[0].now.height), std::make_pair(700, 500));
}

// Pixel-exact: every picture pixel the same whole block of window pixels, through either presenter.
TEST_F(Window, PixelExactPicturesThroughEitherPresenter) {
  for (const bool vsync : {false, true}) {
    SCOPED_TRACE(vsync ? "the renderer" : "the window's surface");
    SdlOptions options;
    options.window.picture = WindowSetup::Picture::kPixelExact;
    options.window.vsync = vsync;
    testing::internal::CaptureStderr();  // a display without vsync says so
    Open(1300, 1000, options);
    testing::internal::GetCapturedStderr();
    kortest::OpenPlayScreen();
    DrawTestPage(0);
    SetVisualPage(0);
    Read();
    const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
    // Worked out from the size just read, not the 1300 x 1000 asked for, so a display that gives
    // another size is still checked properly.
    const screen::Rect r = screen::FitPixelExact(w_, h_, pic.width, pic.height);
    ASSERT_EQ(r.w % pic.width, 0);
    ASSERT_EQ(r.h % pic.height, 0);
    ExpectShows(pic, 0, 0, pic.width, pic.height, r.x, r.y, r.w, r.h);
    EXPECT_EQ(At(r.x - 1, r.y + r.h / 2), 0u);
    EXPECT_EQ(At(r.x + r.w / 2, r.y + r.h), 0u);
    SetHost(&kortest::Headless());
    host_.reset();
    kortest::ResetWorld();
  }
}


TEST_F(Window, ClosingTheWindowEndsTheProgramWithCode1) {
  struct Case {
    const char* where;
    void (*wait)(Host&);
  };
  const Case cases[] = {
      {"Poll", [](Host& h) { h.Poll(); }},
      {"Sleep", [](Host& h) { h.Sleep(50'000); }},
      {"WaitForKey", [](Host& h) { h.WaitForKey(); }},
  };
  for (const Case& c : cases) {
    Open(640, 480);
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
    // Stays -1 if the wait returns normally, which then fails the comparison with the quit code.
    int code = -1;
    try {
      c.wait(*host_);
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, exitcode::kQuit) << c.where;
    SetHost(&kortest::Headless());
    host_.reset();
  }
}

TEST_F(Window, SleepWaitsOnTheRealClock) {
  Open(640, 480);
  const uint64_t before = host_->Micros();
  host_->Sleep(20'000);
  // Micros is read through the same host before and after, and only the lower bound is checked, so
  // a busy machine cannot fail the test.
  EXPECT_GE(host_->Micros() - before, 20'000u);  // never early; how late is for the benchmark
}

TEST_F(Window, WorksWithTheSpeakerOnOrWithoutAnAudioDevice) {
  std::string error;
  SdlOptions options;
  options.window.width = 320;
  options.window.height = 240;
  // Created directly because the fixture's Open mutes the speaker. The host must come up even
  // where no audio device exists.
  host_ = CreateSdlHost(options, error);
  ASSERT_NE(host_, nullptr) << error;
  SetHost(host_.get());
  Sound(440);
  host_->Sleep(5'000);
  Sound(880);
  // Follows the second tone with no wait between. The check reads the program's own tone state, so
  // it holds with or without a device.
  NoSound();
  EXPECT_EQ(crt::CurrentTone(), 0u);
}


}  // namespace
