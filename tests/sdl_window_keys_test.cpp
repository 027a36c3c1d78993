// sdl_window_keys_test.cpp -- the real window's keys: what reaches the keyboard buffer, bound keys,
// the window's own keys (mute, picture, full screen, Ctrl-Break), and how it waits for a key.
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

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new kortest::TestDisplay);
using kortest::Change;
using kortest::PushKey;
using kortest::PushText;
using kortest::TakeKeys;
using kortest::Window;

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
