// sdl_host.h -- the host with a window, a keyboard, game controllers and a speaker, on SDL2.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "boundary/host.h"
#include "boundary/keyboard.h"

// A key or controller button by name, and the codes of the game's key it gives instead of its own.
struct SdlBinding {
  std::string name;
  keyboard::Codes codes;
};

// What the player changed in the window; only what is set changed.
struct SdlChange {
  std::optional<bool> fullscreen;
  std::optional<bool> mute;
  std::optional<bool> pixelExact;
  std::optional<std::pair<int, int>> windowSize;  // the window's size out of full screen, at the end
};

struct SdlOptions {
  int scale = 0;               // window size in steps of 640 x 480; 0: about twice that, fitting the screen
  int width = 0, height = 0;   // window size in pixels, instead of scale
  bool fullscreen = false;
  bool mute = false;
  bool pauseUnfocused = false;  // hold the game while the window does not have the keyboard
  bool pixelExact = false;      // every picture pixel the same whole number of window pixels; else 4:3
  bool vsync = false;           // through SDL's renderer, each picture at the display's refresh
  // More keys for the game's keys. Names of one character are matched by what the key types
  // ("a" also for "A"); longer ones name keys that type nothing of their own ("f5", "kp8").
  // Names of the game's own keys, and names of no key, are left out with one line each.
  std::vector<SdlBinding> keys;
  // Controller buttons by SDL's names ("a", "start", "back", ...); the d-pad and the left stick
  // always give the arrows, past `deadzone` (of 32767).
  std::vector<SdlBinding> buttons;
  int deadzone = 8000;
  std::function<void()> onScreenshot;  // Print Screen or F12 was pressed
  // The player changed a setting with the window's keys (or, told as the host closes, the
  // window's size).
  std::function<void(const SdlChange&)> onChange;
};

// Null, with a one-line reason in `error`, when no window can be opened. A missing audio device
// is not an error: the speaker stays silent.
std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::string& error);

namespace sdlhost {
// What the window shows, read back after showing `s`: size in pixels and 0xRRGGBB pixels. False
// if `host` is not an SDL host or the read failed. For tests.
bool ReadWindowPixels(Host& host, const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb);
}  // namespace sdlhost
