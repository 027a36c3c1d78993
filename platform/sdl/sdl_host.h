// sdl_host.h -- the host with a window, a keyboard and a speaker, on SDL2.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

struct SdlOptions {
  int scale = 0;               // window size in steps of 640 x 480; 0: about twice that, fitting the screen
  int width = 0, height = 0;   // window size in pixels, instead of scale
  bool fullscreen = false;
  bool mute = false;
  bool pauseUnfocused = false;  // hold the game while the window does not have the keyboard
  std::function<void()> onScreenshot;  // Print Screen or F12 was pressed
};

// Null, with a one-line reason in `error`, when no window can be opened. A missing audio device
// is not an error: the speaker stays silent.
std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::string& error);

namespace sdlhost {
// What the window shows, read back from its surface after showing `s`: size in pixels and
// 0xRRGGBB pixels. False if `host` is not an SDL host or the read failed. For tests.
bool ReadWindowPixels(Host& host, const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb);
}  // namespace sdlhost
