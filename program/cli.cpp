// cli.cpp -- parsing the command line with CLI11, and checking every value it was given.
#include "program/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "boundary/exit.h"

namespace cli {

namespace {

// Turns the command line into program::Options and a WindowSetup, or into an exit code that ends
// the run. CLI11 splits the arguments; numbers, sizes and the picture mode arrive as plain text
// and go through the small parsers here, so a bad value gives one line on standard error and the
// usage code. Parse then marks which window settings were given, so that those alone replace the
// settings file's, and last refuses options that cannot work together. The parsers write their
// results only on success.
constexpr const char* kVersion = "koralimbus " KOR_VERSION;  // the project's version, from CMake

// A whole number written in decimal digits alone (no sign, no spaces, no 0x), within [min, max].
bool ParseWhole(const std::string& text, uint64_t min, uint64_t max, uint64_t& out) {
  // The digit test comes first because from_chars alone would stop quietly at the first other
  // character. Leading zeros pass, so "007" gives 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits comes back as an error in ec, not as a wrapped value, so
  // 18446744073709551616 is refused even when max is the largest uint64_t.
  if (ec != std::errc{} || end != text.data() + text.size() || value < min || value > max) return false;
  out = value;
  return true;
}

// Milliseconds written as digits with an optional decimal fraction ("10", "2.5"): no sign,
// exponent, hexadecimal, infinity or NaN can get through.
bool ParseMillis(const std::string& text, double max, double& out) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  // Without a point the fraction counts as "0", so "10" passes the digit test below. With a point
  // both sides need digits: "10." and ".5" are refused, and so is "1.2.3", whose fraction would be
  // "2.3".
  const std::string fraction = point == std::string::npos ? "0" : text.substr(point + 1);
  const auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(whole) || !digits(fraction)) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The range test is written as a negated "inside", so a value that compares false with
  // everything would be refused too.
  if (ec != std::errc{} || end != text.data() + text.size() || !(value >= 0 && value <= max)) return false;
  out = value;
  return true;
}

// "640x480": two whole numbers around an x, each within the window's limits.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  // Splits at the first x, of either case. A second one stays in the height's text, so "640x480x2"
  // fails on "480x2".
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  uint64_t w = 0, h = 0;
  // Both numbers go to locals first, so a good width with a bad height leaves the caller's size as
  // it was.
  if (!ParseWhole(text.substr(0, x), WindowSetup::kMinWidth, WindowSetup::kMaxWidth, w) ||
      !ParseWhole(text.substr(x + 1), WindowSetup::kMinHeight, WindowSetup::kMaxHeight, h)) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// One line naming the option and the value it was refused.
int Refuse(const char* option, const std::string& wants, const std::string& value) {
  // Returns the usage code so that a caller can print and leave Parse in one statement.
  std::fprintf(stderr, "koralimbus: %s wants %s, not \"%s\"\n", option, wants.c_str(), value.c_str());
  return exitcode::kUsage;
}

// The limits, as the help and the refusals say them.
const std::string kScales = "1 to " + std::to_string(WindowSetup::kMaxScale);
const std::string kSizes = std::to_string(WindowSetup::kMinWidth) + "x" + std::to_string(WindowSetup::kMinHeight) +
                           " to " + std::to_string(WindowSetup::kMaxWidth) + "x" +
                           std::to_string(WindowSetup::kMaxHeight);

// The help names a flag and its --no- form as "--mute, --no-mute", without the value CLI11
// gives the --no- form ("{false}"), which means nothing to a player.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* opt, bool positional) const override {
    std::string name = CLI::Formatter::make_option_name(opt, positional);
    const size_t brace = name.find('{');
    if (brace == std::string::npos) return name;
    // Erases from the brace through its closing partner: "--mute,--no-mute{false}" becomes
    // "--mute,--no-mute".
    name.erase(brace, name.find('}', brace) - brace + 1);
    // The next search starts at comma + 2, past the space just inserted after this comma.
    for (size_t comma = name.find(','); comma != std::string::npos; comma = name.find(',', comma + 2)) {
      name.insert(comma + 1, " ");
    }
    return name;
  }
};

}  // namespace

// Gives nullopt when the program should go on, otherwise the exit code to end with. Some options
// are bound straight to `out`, so after a refusal it may be partly filled and should not be used.
std::optional<int> Parse(int argc, const char* const* argv, program::Options& out) {
  CLI::App app{"Koralimbus 2: steer the submarine, rescue the parachutists, twelve levels.",
               "koralimbus"};
  app.set_version_flag("--version", kVersion);
  app.formatter(std::make_shared<HelpFormatter>());
  app.footer(
      "Exit codes: 0 the twelfth level won; 1 Esc, a lost level, no graphics driver or the window\n"
      "closed; 2 bad command line or input file; 3 no display (use --headless); 4 the replay had\n"
      "no key left; 5 the --frames limit reached; 6 an output file could not be written;\n"
      "101 a console write failed (\"Runtime error 101\"); 129 SIGHUP; 143 SIGTERM; 255 Ctrl-Break.");

  // Every value is taken as text and checked below, so that each refusal is one line of ours.
  std::string window, frames, frameDelay, scale, picture;
  // These flags are read further down only when their option was given, so the false here never
  // overrides a setting by itself.
  bool fullscreen = false, mute = false, vsync = false, pauseUnfocused = false;
  std::vector<std::string> shots;
  app.add_flag("--headless", out.headless, "No window and no sound; a virtual clock, full speed");
  app.add_flag("--echo-console", out.echoConsole,
               "With --headless: copy the text screen's output to standard output");
  app.add_option("--record", out.recordPath, "Write the keys and clock readings of this run to FILE (- is stdout)")
      ->type_name("FILE");
  app.add_option("--replay", out.replayPath, "Play the keys and clock readings of FILE (- is stdin)")
      ->type_name("FILE");
  app.add_option("--trace", out.tracePath, "Write one JSON line per frame of play to FILE (- is stdout)")
      ->type_name("FILE");
  app.add_option("--frames", frames, "End the run after N frames of play (exit 5)")->type_name("N");
  app.add_option("--shot", shots,
                 "Save the picture of these frames of play as PNG (0: graphics title, last+1: "
                 "the screen at the end)")
      ->type_name("FRAME[,FRAME...]");
  app.add_option("--shot-dir", out.shotDir, "Folder for pictures (default: current directory)")
      ->type_name("DIR");
  app.add_option("--frame-delay", frameDelay, "Per-frame wait in ms, 0 to 10000 (default 10; 0 as fast as possible)")
      ->type_name("MS");
  app.add_option("--scale", scale, "Window size as a multiple of the picture, " + kScales)->type_name("N");
  app.add_option("--window", window, "Window size in pixels, " + kSizes)->type_name("WxH");
  // The "!" makes the second name set the flag to false. Both names belong to one option, so
  // app.count("--fullscreen") also counts --no-fullscreen.
  app.add_flag("--fullscreen,!--no-fullscreen", fullscreen, "Full screen, or a window");
  app.add_flag("--mute,!--no-mute", mute, "No sound, or sound");
  app.add_option("--picture", picture,
                 "4:3 (the picture fills the window as a 4:3 monitor) or pixel-exact (every pixel the same "
                 "whole number of window pixels)")
      ->type_name("MODE");
  app.add_flag("--vsync,!--no-vsync", vsync,
               "Show the picture through SDL's renderer in step with the display's refresh, or not");
  app.add_flag("--pause-unfocused", pauseUnfocused,
               "Pause while the window does not have the keyboard; the game's clock stands still meanwhile");
  app.add_flag("--raw-screenshots", out.rawScreenshots,
               "The screenshot key saves the picture at its own size (640x350), not as shown (640x480)");
  app.add_option("--watch", out.watchGame,
                 "Play a kept game again in the window, FILE or N, its rank in the best ten (keys 1 2 4: speed, "
                 "Space: pause, Esc: stop)")
      ->type_name("FILE|N");
  app.add_flag("--no-best-games", out.noBestGames,
               "Close the window at the program's end without showing the best ten games kept");
  app.add_option("--config", out.configPath,
                 "Read and keep the window's settings in FILE (default: koralimbus/settings.ini in the user's "
                 "folder for settings)")
      ->type_name("FILE");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, with exit code 0; they print on standard output.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "koralimbus: %s (koralimbus --help lists the options)\n", e.what());
    return exitcode::kUsage;
  }

  for (const auto& [name, path] : {std::pair{"--record", &out.recordPath}, std::pair{"--replay", &out.replayPath},
                                   std::pair{"--trace", &out.tracePath}, std::pair{"--shot-dir", &out.shotDir},
                                   std::pair{"--config", &out.configPath}, std::pair{"--watch", &out.watchGame}}) {
    // An empty path stands for "option not given" in later tests, such as the --watch check below,
    // so an explicit empty name has to be refused here or it would be silently ignored.
    if (app.count(name) > 0 && path->empty()) {
      std::fprintf(stderr, "koralimbus: %s wants a name, not an empty one\n", name);
      return exitcode::kUsage;
    }
  }
  out.shotDirGiven = app.count("--shot-dir") > 0;
  // The count guard matters: without the option the text is empty, which ParseWhole would refuse.
  if (app.count("--frames") > 0) {
    uint64_t limit = 0;
    if (!ParseWhole(frames, 1, std::numeric_limits<uint64_t>::max(), limit)) {
      return Refuse("--frames", "a whole number of frames, 1 or more (at most 18446744073709551615)", frames);
    }
    out.frameLimit = limit;
  }
  // Split here rather than by CLI11, which would drop an empty piece ("1,,2") unseen.
  out.shots.clear();
  for (const std::string& list : shots) {
    for (size_t start = 0;;) {
      // Taking the smaller of the two turns "no more commas" into the end of the text. For "3,7"
      // the first piece ends at 1 and gives 3; the second starts at 2, ends at 3, the list's size,
      // and gives 7.
      const size_t comma = std::min(list.find(',', start), list.size());
      uint64_t frame = 0;
      if (!ParseWhole(list.substr(start, comma - start), 0, std::numeric_limits<uint64_t>::max(), frame)) {
        return Refuse("--shot", "frame numbers, 0 or more, separated by commas", list);
      }
      out.shots.push_back(frame);
      if (comma == list.size()) break;
      // After a trailing comma, start equals the list's size and the next piece is empty, so "3,"
      // is refused just as "1,,2" is.
      start = comma + 1;
    }
  }
  if (app.count("--frame-delay") > 0 && !ParseMillis(frameDelay, 10000, out.frameDelayMs)) {
    return Refuse("--frame-delay", "a number of milliseconds from 0 to 10000, like 10 or 2.5", frameDelay);
  }
  // The window's options: each one given is taken in place of the settings file's.
  WindowSetup& w = out.window;
  // Tells whether the option was given and, if so, records its fields in windowGiven. A --no- form
  // counts as given too, so --no-mute can overrule a settings file that has the sound off.
  const auto give = [&app, &out](const char* option, WindowSetup::Fields fields) {
    const bool given = app.count(option) > 0;
    if (given) out.windowGiven |= fields;
    return given;
  };
  // Scale and size are two ways to set the same thing, so either option claims both fields.
  // Otherwise a size from the settings file could survive beside a scale given here.
  if (give("--scale", WindowSetup::kScale | WindowSetup::kSize)) {
    uint64_t n = 0;
    if (!ParseWhole(scale, 1, WindowSetup::kMaxScale, n)) {
      return Refuse("--scale", "a whole number from " + kScales, scale);
    }
    w.scale = static_cast<int>(n);
    w.width = w.height = 0;
  }
  // Must come after --scale, which zeroes the size. With "--scale 2 --window 800x600" the result
  // keeps scale 2 and the size 800x600; with --window alone the scale becomes 0.
  if (give("--window", WindowSetup::kScale | WindowSetup::kSize)) {
    if (!ParseWindowSize(window, w.width, w.height)) {
      return Refuse("--window", "WIDTHxHEIGHT in pixels, like 1280x960, from " + kSizes, window);
    }
    if (app.count("--scale") == 0) w.scale = 0;
  }
  if (give("--picture", WindowSetup::kPicture)) {
    // The match is exact, including case. This test also lets the next line treat whatever is not
    // "pixel-exact" as 4:3.
    if (picture != "4:3" && picture != "pixel-exact") return Refuse("--picture", "4:3 or pixel-exact", picture);
    w.picture = picture == "pixel-exact" ? WindowSetup::Picture::kPixelExact : WindowSetup::Picture::kFourThree;
  }
  if (give("--fullscreen", WindowSetup::kFullscreen)) w.fullscreen = fullscreen;
  if (give("--mute", WindowSetup::kMute)) w.mute = mute;
  if (give("--vsync", WindowSetup::kVsync)) w.vsync = vsync;
  if (give("--pause-unfocused", WindowSetup::kPauseUnfocused)) w.pauseUnfocused = pauseUnfocused;
  if (!out.watchGame.empty() && (out.headless || !out.replayPath.empty() || !out.recordPath.empty())) {
    std::fprintf(stderr, "koralimbus: --watch plays in the window, without --headless, --replay or --record\n");
    return exitcode::kUsage;
  }
  if (out.echoConsole && !out.headless) {
    std::fprintf(stderr, "koralimbus: --echo-console works only with --headless\n");
    return exitcode::kUsage;
  }
  // The text screen's copy would break the JSON or recording lines on standard output.
  for (const auto& [option, path] : {std::pair{"--trace", &out.tracePath}, std::pair{"--record", &out.recordPath}}) {
    // A path of "-" means standard output. A trace or recording that goes to a named file can be
    // combined with --echo-console.
    if (out.echoConsole && *path == "-") {
      std::fprintf(stderr, "koralimbus: --echo-console and %s - cannot share standard output\n", option);
      return exitcode::kUsage;
    }
  }
  return std::nullopt;
}

}  // namespace cli
