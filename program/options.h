// options.h -- how the program runs: the tools around the game and the window, never the rules.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boundary/window_setup.h"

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
  bool shotDirGiven = false;     // else the screenshot key's go to DefaultShotDir() (os.h)
  double frameDelayMs = 10;      // --frame-delay: the game's per-frame wait, 10 ms as it was made
  // The window as the command line gives it, for this run: `window` holds what it gives and
  // `windowGiven` says which of it that is (--scale and --window give both the scale and the size,
  // the other one 0); the rest comes from the settings file (--config, or the player's own).
  // --scale, --window WxH, --fullscreen/--no-fullscreen, --mute/--no-mute, --picture,
  // --vsync/--no-vsync, --pause-unfocused.
  WindowSetup window;
  WindowSetup::Fields windowGiven = 0;
  std::string configPath;        // --config: the settings file
  bool rawScreenshots = false;   // --raw-screenshots: the screenshot key saves the picture at its own size
  std::string watchGame;         // --watch FILE|N: a kept game (N: its rank in the table) played again
  bool noBestGames = false;      // --no-best-games: the window closes at the end without the best ten
};

}  // namespace program
