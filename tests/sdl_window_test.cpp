// sdl_window_test.cpp -- the real window (under a private X server when there is no display): pixels, keys.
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
#include "support/xserver.h"

// The X input method, D-Bus and OpenGL libraries that SDL loads keep memory for the life of the
// process, some of it from modules unloaded before the leak report can name them. Leaks of our
// own code are looked for by the headless tests, which run the same services without them.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new kortest::TestDisplay);

void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = sym;
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  ev.key.keysym.mod = mod;
  SDL_PushEvent(&ev);
}

void PushText(const char* utf8) {
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  SDL_strlcpy(ev.text.text, utf8, sizeof ev.text.text);
  SDL_PushEvent(&ev);
}

// What the host said the player changed.
struct Change {
  WindowSetup now;
  WindowSetup::Fields fields;
};

std::vector<int> TakeKeys() {
  std::vector<int> got;
  while (keyboard::Pending() > 0) got.push_back(keyboard::TakeKey());
  return got;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kortest::TestDisplay::Available()) GTEST_SKIP() << kortest::TestDisplay::WhyNot();
    kortest::ResetWorld();
  }
  void TearDown() override {
    SetHost(&kortest::Headless());
    host_.reset();
    kortest::ResetWorld();
  }

  void Open(int width, int height, SdlOptions options = {}) {
    options.window.width = width;
    options.window.height = height;
    options.window.mute = true;
    std::string error;
    host_ = CreateSdlHost(options, error);
    // Thrown rather than asserted: an assertion would leave only this helper, and the test
    // would go on with no window.
    if (host_ == nullptr) throw std::runtime_error("no window: " + error);
    SetHost(host_.get());
  }

  // The window's pixels now, with its size.
  void Read() {
    ASSERT_TRUE(sdlhost::ReadWindowPixels(*host_, crt::ScreenNow(0), w_, h_, rgb_));
    ASSERT_EQ(rgb_.size(), static_cast<size_t>(w_) * static_cast<size_t>(h_));
  }
  uint32_t At(int x, int y) const { return rgb_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }

  // Compares the middle of every source pixel in [x0, x1) x [y0, y1) of the picture with where it
  // lands in the window, given the picture's rectangle in the window.
  void ExpectShows(const screen::Image& pic, int x0, int y0, int x1, int y1, double left, double top,
                   double width, double height) {
    int wrong = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const int wx = static_cast<int>(left + (x + 0.5) * width / pic.width);
        const int wy = static_cast<int>(top + (y + 0.5) * height / pic.height);
        const uint32_t want = pic.rgb[static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)];
        if (At(wx, wy) != want && ++wrong <= 5) {
          ADD_FAILURE() << "picture pixel " << x << "," << y << " (window " << wx << "," << wy << "): got 0x"
                        << std::hex << At(wx, wy) << ", want 0x" << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::unique_ptr<Host> host_;
  int w_ = 0, h_ = 0;
  std::vector<uint32_t> rgb_;
};

TEST_F(Window, ShowsTheTextScreenAtFourToThree) {
  Open(960, 720);
  TextBackground(1);
  ClrScr();
  TextColor(14);
  Write("A\xC9\xCD\xBB");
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
  EXPECT_EQ(At(98, 300), 0x000000u);
  EXPECT_EQ(At(102, 300), 0x00AA00u);
  EXPECT_EQ(At(500, 0), 0x00AA00u);
  EXPECT_EQ(At(897, 599), 0x00AA00u);
  EXPECT_EQ(At(902, 300), 0x000000u);
}

// Page `page` of the play screen: red top left, light blue bottom right, a yellow diagonal.
void DrawTestPage(uint16_t page) {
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
  SetActivePage(1);
  SetFillStyle(SolidFill, 2);
  Bar(0, 0, 639, 349);
  SetVisualPage(0);
  Read();
  const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
  ASSERT_EQ(pic.width, 640);
  ExpectShows(pic, 0, 0, 640, 350, 0, 0, 960, 720);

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
    ExpectShows(pic, 0, 0, pic.width, pic.height, 0, 0, 800, 600);
  }
}

TEST_F(Window, ShowsEveryTextScreenWholeWhenOnlyPartsChange) {
  struct Step {
    const char* what;
    void (*write)();
  };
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
  host_->Sleep(100'000);  // the window manager's answer, if any
  GotoXY(1, 1);
  Write("x");
  Read();
  if (w_ == 640 && h_ == 480) GTEST_SKIP() << "this display does not do full screen";
  const screen::Image pic = screen::Snapshot(crt::ScreenNow(0));
  // As large as fits at 4:3, in the middle, black around it.
  const double width = std::min(w_, h_ * 4 / 3), height = width * 3 / 4;
  const double left = (w_ - width) / 2, top = (h_ - height) / 2;
  ExpectShows(pic, 0, 0, pic.width, pic.height, static_cast<int>(left), static_cast<int>(top), width, height);
  if (left >= 1) {
    EXPECT_EQ(At(0, h_ / 2), 0u);
  }
  if (top >= 1) {
    EXPECT_EQ(At(w_ / 2, 0), 0u);
  }
}

TEST_F(Window, KeysReachTheKeyboardBuffer) {
  bool shot = false;
  SdlOptions options;
  options.onScreenshot = [&] {
    shot = true;
    return std::string();
  };
  Open(640, 480, options);
  auto key = [](SDL_Keycode sym, Uint16 mod = KMOD_NONE) { PushKey(sym, mod); };
  const auto text = PushText;
  key(SDLK_RETURN);
  key(SDLK_ESCAPE);
  key(SDLK_BACKSPACE);
  key(SDLK_TAB);
  text(" kM");
  text("\xC3\xA4\xE2\x96\x88");  // a-umlaut and a full block, as the layout typed them
  text("\xE2\x82\xAC");          // the euro sign has no byte: nothing
  key(SDLK_UP);
  key(SDLK_LEFT);
  key(SDLK_RIGHT);
  key(SDLK_DOWN);
  key(SDLK_HOME);
  key(SDLK_END);
  key(SDLK_PAGEUP);
  key(SDLK_PAGEDOWN);
  key(SDLK_INSERT);
  key(SDLK_DELETE);
  key(SDLK_F1);
  key(SDLK_F10);
  key(SDLK_KP_8);          // the keypad's arrow with Num Lock off
  key(SDLK_KP_8, KMOD_NUM);  // with Num Lock on its digit comes as text input
  key(SDLK_F12);           // the window's own screenshot key
  key(SDLK_PRINTSCREEN);
  key(SDLK_a);             // a letter comes as text input, not as a key of its own
  key(SDLK_LSHIFT);
  EXPECT_TRUE(KeyPressed());
  std::vector<int> got;
  while (keyboard::Pending() > 0) got.push_back(static_cast<uint8_t>(ReadKey()));
  const std::vector<int> want = {13, 27, 8,  9,  ' ', 'k', 'M', 0x84, 0xDB, 0, 72, 0, 75, 0, 77, 0, 80,
                                 0,  71, 0,  79, 0,   73,  0,   81,   0,    82, 0, 83, 0, 59, 0, 68, 0, 72};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(shot);
}

// The settings' keys give the game's keys in place of their own, and nothing of what they type;
// K M H P, the arrows and unbound keys stay as they are.
TEST_F(Window, BoundKeysGiveTheGameKeyAndNotTheirText) {
  SdlOptions options;
  options.keys = {{"a", keyboard::CodesOf(keyboard::Key::kLeft)},
                  {"kp0", {' ', 0}},
                  {"f5", keyboard::CodesOf(keyboard::Key::kEsc)},
                  {"k", {' ', 0}}};  // one of the game's own: left out, with a line
  testing::internal::CaptureStderr();
  Open(640, 480, options);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"k\", one of the game's own keys"), std::string::npos) << err;
  struct Case {
    const char* what;
    void (*press)();
    std::vector<int> want;
  };
  const Case cases[] = {
      {"a bound letter", [] { PushKey(SDLK_a); PushText("a"); }, {0, 75}},
      {"and with Shift", [] { PushKey(SDLK_a, KMOD_LSHIFT); PushText("A"); }, {0, 75}},
      {"a bound keypad digit with Num Lock on types nothing of its own",
       [] { PushKey(SDLK_KP_0, KMOD_NUM); PushText("0"); }, {' '}},
      {"a bound function key", [] { PushKey(SDLK_F5); }, {27}},
      {"K keeps steering", [] { PushKey(SDLK_k); PushText("k"); }, {'k'}},
      {"an unbound letter", [] { PushKey(SDLK_b); PushText("b"); }, {'b'}},
      {"the arrows", [] { PushKey(SDLK_LEFT); }, {0, 75}},
      {"the text of a key after a bound one", [] { PushKey(SDLK_F5); PushKey(SDLK_z); PushText("z"); }, {27, 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.press();
    KeyPressed();
    EXPECT_EQ(TakeKeys(), c.want);
  }
}

// The window's own keys change a setting, say so to the program, and give the game nothing.
TEST_F(Window, MuteAndPictureKeysReportTheChange) {
  std::vector<Change> changes;
  SdlOptions options;
  options.onChange = [&changes](const WindowSetup& now, WindowSetup::Fields changed) {
    changes.push_back({now, changed});
  };
  Open(800, 600, options);
  TextBackground(2);
  ClrScr();
  PushKey(SDLK_m, KMOD_LCTRL);
  PushKey(SDLK_p, KMOD_LCTRL);
  PushKey(SDLK_m, KMOD_LCTRL);
  EXPECT_FALSE(KeyPressed());
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].fields, WindowSetup::kMute);  // only what changed
  EXPECT_FALSE(changes[0].now.mute);                 // Open mutes: the first press sounds again
  EXPECT_EQ(changes[1].fields, WindowSetup::kPicture);
  EXPECT_EQ(changes[1].now.picture, WindowSetup::Picture::kPixelExact);
  EXPECT_EQ(changes[2].fields, WindowSetup::kMute);
  EXPECT_TRUE(changes[2].now.mute);
  // The picture is now pixel-exact: 720 x 400 in blocks of one across, one down (near 9:10 of
  // its 4:3 shape), in the middle of 800 x 600.
  Read();
  const screen::Rect r = screen::FitPixelExact(800, 600, 720, 400);
  EXPECT_EQ(At(r.x + r.w / 2, r.y + 1), 0x00AA00u);
  EXPECT_EQ(At(r.x - 1, r.y + r.h / 2), 0u);
  EXPECT_EQ(At(r.x + r.w / 2, r.y + r.h), 0u);
}

// The window's size, changed by the player, is told when the host closes.
TEST_F(Window, TellsTheWindowsSizeAtTheEnd) {
  std::vector<Change> changes;
  SdlOptions options;
  options.onChange = [&changes](const WindowSetup& now, WindowSetup::Fields changed) {
    changes.push_back({now, changed});
  };
  Open(640, 480, options);
  SDL_SetWindowSize(SDL_GetWindowFromID(1), 700, 500);
  host_->Sleep(50'000);
  EXPECT_TRUE(changes.empty());
  SetHost(&kortest::Headless());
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

TEST_F(Window, CtrlBreakEndsTheNextWriteWith255) {
  Open(640, 480);
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_PAUSE;
  ev.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&ev);
  EXPECT_FALSE(KeyPressed());
  try {
    Write("x");
    ADD_FAILURE() << "Write went on after Ctrl-Break";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, exitcode::kBreak);
  }
}

TEST_F(Window, AltEnterTogglesFullscreenAndTypesNothing) {
  Open(640, 480);
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = SDLK_RETURN;
  ev.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&ev);
  SDL_PushEvent(&ev);  // and back
  EXPECT_FALSE(KeyPressed());
  host_->Sleep(1000);
  EXPECT_EQ(keyboard::Pending(), 0u);
}

// Without a window manager each change of mode costs SDL a wait for an answer that never comes:
// a storm of Alt+Enter changes the mode at most once a picture, to the last one asked for, and
// the keys after it reach the game within a few frames.
TEST_F(Window, AnAltEnterStormChangesTheModeOncePerPicture) {
  struct Case {
    const char* what;
    int presses;     // in one go, before the first frame
    bool fullAfter;  // the mode the last press asked for
  };
  const Case cases[] = {
      {"an even storm: back where it was", 200, false},
      {"an odd storm: full screen", 201, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> changes;
    SdlOptions options;
    options.onChange = [&](const WindowSetup& now, WindowSetup::Fields changed) {
      if (changed & WindowSetup::kFullscreen) changes.push_back(now.fullscreen);
    };
    Open(640, 480, options);
    for (int i = 0; i < c.presses; ++i) PushKey(SDLK_RETURN, KMOD_LALT);
    PushKey(SDLK_x);
    PushText("x");
    constexpr int kFrames = 5;
    int keyAt = -1;  // the frame the key came in
    for (int frame = 0; frame < kFrames; ++frame) {
      GotoXY(1, 1);
      Write(std::to_string(frame));
      Delay(10);  // a frame's wait, the picture handed over first as the game's are
      if (keyAt < 0 && keyboard::Pending() > 0) keyAt = frame;
    }
    EXPECT_GE(keyAt, 0) << "the key after the storm did not arrive";
    EXPECT_LE(keyAt, 1);
    EXPECT_LE(changes.size(), static_cast<size_t>(kFrames)) << "more changes of mode than pictures";
    EXPECT_EQ(changes.empty() ? false : changes.back(), c.fullAfter);
    EXPECT_EQ(TakeKeys(), std::vector<int>{'x'});
    SetHost(&kortest::Headless());
    host_.reset();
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
  EXPECT_GE(host_->Micros() - before, 20'000u);  // never early; how late is for the benchmark
}

TEST_F(Window, WorksWithTheSpeakerOnOrWithoutAnAudioDevice) {
  std::string error;
  SdlOptions options;
  options.window.width = 320;
  options.window.height = 240;
  host_ = CreateSdlHost(options, error);
  ASSERT_NE(host_, nullptr) << error;
  SetHost(host_.get());
  Sound(440);
  host_->Sleep(5'000);
  Sound(880);
  NoSound();
  EXPECT_EQ(crt::CurrentTone(), 0u);
}

// A text screen waiting for a key is shown again only when it may have changed: the game did
// more than hand over its picture, an event came, or the blink took a step (every 125 ms).
TEST(KeyWaits, ShowThePictureAgainOnlyWhenItMayHaveChanged) {
  struct Wait {
    uint64_t entered, ended;  // milliseconds on the host's clock
    bool events = false;
    int presents = 1;  // before it
    bool polled = false;  // the game polled or slept before it
  };
  struct Case {
    const char* what;
    std::vector<Wait> waits;
    std::vector<bool> shows;
  };
  const Case cases[] = {
      {"waits that find no key, within a step", {{0, 20}, {20, 40}, {40, 60}, {60, 80}}, {true, true, false, false}},
      {"the blink's next step", {{0, 20}, {20, 40}, {100, 120}, {120, 126}, {126, 140}}, {true, true, false, false, true}},
      {"an event", {{0, 20}, {20, 40, true}, {40, 60}, {60, 80}}, {true, true, true, false}},
      {"the game went on between", {{0, 20}, {20, 40}, {40, 60, false, 2}, {60, 80, false, 1, true}, {80, 90}},
       {true, true, true, true, true}},
      // Captured between 124 and 126 ms: of either step, so shown again.
      {"a picture captured across a step", {{0, 20}, {20, 124}, {126, 130}, {130, 140}, {140, 150}},
       {true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdlhost::Pacer pacer;
    for (size_t i = 0; i < c.waits.size(); ++i) {
      const Wait& w = c.waits[i];
      if (w.polled) pacer.Polled();
      for (int p = 0; p < w.presents; ++p) pacer.Presented();
      const bool shows = pacer.KeyWaitShows(w.entered);
      EXPECT_EQ(shows, c.shows[i]) << "wait " << i;
      pacer.KeyWaited(w.entered, w.ended, shows, w.events);
    }
  }
}

TEST(KeyWaits, BlockUntilTheBlinksNextStepAndLookForATerminationEvery20Ms) {
  const sdlhost::Pacer pacer;
  EXPECT_EQ(pacer.KeyWaitMillis(0), 20);
  EXPECT_EQ(pacer.KeyWaitMillis(118), 7);
  EXPECT_EQ(pacer.KeyWaitMillis(124), 1);
  EXPECT_EQ(pacer.KeyWaitMillis(125), 20);
}

}  // namespace
