// window_setup.h -- how the window host is set up: the window's size, full screen, how the picture
// fills it, vsync, sound, the pause while unfocused and the stick's deadzone; with the one set of
// limits that the command line, the settings file and the host all keep to.
#pragma once
#include <algorithm>

struct WindowSetup {
  // How the picture fills the window: the largest 4:3 rectangle, as on a 4:3 monitor; or every
  // picture pixel the same whole number of window pixels (screen::FitPixelExact).
  enum class Picture { kFourThree, kPixelExact };

  // The limits. A scale is a step of the 640 x 480 picture; a size in pixels goes from what the
  // window lets the player shrink it to up to what the largest scale gives.
  static constexpr int kMaxScale = 16;
  static constexpr int kMinWidth = 320, kMinHeight = 240;
  static constexpr int kMaxWidth = 640 * kMaxScale, kMaxHeight = 480 * kMaxScale;
  static constexpr int kMaxDeadzone = 32000;  // of the stick's 32767

  int scale = 0;              // 1 to kMaxScale; 0: about twice 640 x 480, smaller if the screen is
  int width = 0, height = 0;  // in pixels, within the limits, in place of the scale; 0: none
  bool fullscreen = false;
  Picture picture = Picture::kFourThree;
  bool vsync = false;           // through SDL's renderer, each picture at the display's refresh
  bool mute = false;
  bool pauseUnfocused = false;  // hold the game while the window does not have the keyboard
  int deadzone = 8000;          // how far the left stick must go before it steers
  bool bestGames = true;        // the program's end shows the best ten games kept

  // Each setting by name, to say which of them a command line gives or the player changed. The
  // size is width and height together.
  enum Field : unsigned {
    kScale = 1u << 0,
    kSize = 1u << 1,
    kFullscreen = 1u << 2,
    kPicture = 1u << 3,
    kVsync = 1u << 4,
    kMute = 1u << 5,
    kPauseUnfocused = 1u << 6,
    kDeadzone = 1u << 7,
  };
  using Fields = unsigned;

  // Takes the `fields` of `from` in place of its own.
  void Take(const WindowSetup& from, Fields fields) {
    if (fields & kScale) scale = from.scale;
    if (fields & kSize) {
      width = from.width;
      height = from.height;
    }
    if (fields & kFullscreen) fullscreen = from.fullscreen;
    if (fields & kPicture) picture = from.picture;
    if (fields & kVsync) vsync = from.vsync;
    if (fields & kMute) mute = from.mute;
    if (fields & kPauseUnfocused) pauseUnfocused = from.pauseUnfocused;
    if (fields & kDeadzone) deadzone = from.deadzone;
  }

  // A size the window had, brought within the limits.
  static int ClampedWidth(int w) { return std::clamp(w, kMinWidth, kMaxWidth); }
  static int ClampedHeight(int h) { return std::clamp(h, kMinHeight, kMaxHeight); }
};
