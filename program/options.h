// options.h -- how the program runs: the tools around the game and the window, never the rules.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/os.h"

namespace program {

struct Options {
  bool headless = false;         // no window, no sound, virtual clock, as fast as the machine runs
  bool echoConsole = false;      // headless: copy what the text screen gets to standard output
  std::string recordPath;        // --record: keys and clock readings, to replay the run exactly
  std::string replayPath;        // --replay: "-" reads standard input
  std::string tracePath;         // --trace: one JSON line per frame of play; "-" is standard output
  std::optional<uint64_t> frameLimit;  // --frames
  std::vector<uint64_t> shots;   // --shot: frames of play whose picture is saved
  std::string shotDir = DefaultShotDir();  // --shot-dir: where pictures go, also those of the screenshot key
  double frameDelayMs = 10;      // --frame-delay: the game's per-frame wait, 10 ms as it was made
  // The window as the command line gives it, for this run; what it leaves unset comes from the
  // settings file (--config, or the player's own).
  std::optional<int> scale;      // --scale
  std::optional<int> width;      // --window WxH
  std::optional<int> height;
  std::optional<bool> fullscreen;  // --fullscreen, --no-fullscreen
  std::optional<bool> mute;        // --mute, --no-mute
  std::optional<bool> pixelExact;  // --picture pixel-exact or 4:3
  std::optional<bool> vsync;       // --vsync, --no-vsync
  std::string configPath;        // --config: the settings file
  bool pauseUnfocused = false;   // --pause-unfocused: the window holds the game while it does not have the keyboard
  bool rawScreenshots = false;   // --raw-screenshots: the screenshot key saves the picture at its own size
};

}  // namespace program
