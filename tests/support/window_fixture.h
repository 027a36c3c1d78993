// window_fixture.h -- a real window of the SDL host for the window's tests (under a private X
// server when there is no display), with SDL's events pushed in and the window's pixels read back.
// For sdl_window_test.cpp and sdl_window_keys_test.cpp, which link the SDL host.
#pragma once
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
// Defined here, not inline, so that the leak checker finds it: each window test includes this once.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace kortest {

inline void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = sym;
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  ev.key.keysym.mod = mod;
  SDL_PushEvent(&ev);
}

inline void PushText(const char* utf8) {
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

inline std::vector<int> TakeKeys() {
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

}  // namespace kortest
