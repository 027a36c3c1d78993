// options.h -- how the program runs: the tools around the game and the window, never the rules.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace program {

struct Options {
  bool headless = false;         // no window, no sound, virtual clock, as fast as the machine runs
  bool echoConsole = false;      // headless: copy what the text screen gets to standard output
  std::string recordPath;        // --record: keys and clock readings, to replay the run exactly
  std::string replayPath;        // --replay: "-" reads standard input
  std::string tracePath;         // --trace: one JSON line per frame of play; "-" is standard output
  std::optional<uint64_t> frameLimit;  // --frames
  std::vector<uint64_t> shots;   // --shot: frames of play whose picture is saved
  std::string shotDir = ".";     // --shot-dir: where pictures go, also those of the screenshot key
  double frameDelayMs = 10;      // --frame-delay: the game's per-frame wait, 10 ms as it was made
  int scale = 0;                 // window options, 0: the host's choice
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  bool mute = false;
  bool pauseUnfocused = false;   // --pause-unfocused: the window holds the game while it does not have the keyboard
};

}  // namespace program
