// sdl_host.h -- the host with a window, a keyboard, game controllers and a speaker, on SDL2.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "boundary/window_setup.h"

// A key or controller button by name, and the codes of the game's key it gives instead of its own.
struct SdlBinding {
  std::string name;
  keyboard::Codes codes;
};

// A picture for the window's icon: width x height pixels, row by row, each 0xRRGGBBAA.
struct SdlIcon {
  int width = 0, height = 0;
  std::vector<uint32_t> rgba;
};

struct SdlOptions {
  // The window's size, full screen, the picture's fit, vsync, mute, the pause while unfocused and
  // the stick's deadzone (of 32767): the d-pad and the left stick always give the arrows, past it.
  WindowSetup window;
  // More keys for the game's keys. Names of one character are matched by what the key types
  // ("a" also for "A"); longer ones name keys that type nothing of their own ("f5", "kp8").
  // Names of the game's own keys, and names of no key, are left out with one line each
  // (sdl_bindings.h).
  std::vector<SdlBinding> keys;
  // Controller buttons by SDL's names ("a", "start", "back", ...).
  std::vector<SdlBinding> buttons;
  // The desktop's name for the program: the window's class on X11 and its app id on Wayland, so
  // that the desktop matches the window with the program's menu entry and icon. Empty: SDL's own.
  std::string appId;
  SdlIcon icon;  // none if empty
  // Print Screen or F12 was pressed: returns what the window says for a few seconds (where the
  // picture went, or why it did not), or nothing.
  std::function<std::string()> onScreenshot;
  // The player changed `changed` of the set-up with the window's keys (full screen, mute, the
  // picture), or, told as the host closes, the window's size out of full screen (kSize): `now`
  // holds the new values.
  std::function<void(const WindowSetup& now, WindowSetup::Fields changed)> onChange;
};

// Null, with a one-line reason in `error`, when no window can be opened. A missing audio device
// is not an error: the speaker stays silent.
std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::string& error);

namespace sdlhost {
// A message box with `text`, for an error that ends the program when there may be no terminal to
// read it on; waits for the player to close it. False (quietly) when no box can be shown: no
// display, say. `appId` as in SdlOptions.
bool ShowErrorBox(const std::string& text, const std::string& appId);

// What the window shows, read back after showing `s`: size in pixels and 0xRRGGBB pixels. False
// if `host` is not an SDL host or the read failed. For tests.
bool ReadWindowPixels(Host& host, const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb);
// Gives the window `title` (a watch's keys); false if `host` is not an SDL host.
bool SetWindowTitle(Host& host, const std::string& title);
}  // namespace sdlhost
