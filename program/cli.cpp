// cli.cpp -- parsing the command line with CLI11.
#include "program/cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "platform/exit.h"

namespace cli {

namespace {

constexpr const char* kVersion = "koralimbus 1.0.0";

// "640x480": two positive whole numbers around an x.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  try {
    size_t used = 0;
    const int w = std::stoi(text.substr(0, x), &used);
    if (used != x) return false;
    const std::string rest = text.substr(x + 1);
    const int h = std::stoi(rest, &used);
    if (used != rest.size() || w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::optional<int> Parse(int argc, const char* const* argv, program::Options& out) {
  CLI::App app{"Koralimbus 2: steer the submarine, rescue the parachutists, twelve levels.",
               "koralimbus"};
  app.set_version_flag("--version", kVersion);
  app.footer(
      "Exit codes: 0 the twelfth level won; 1 Esc, a lost level, no graphics driver or the window\n"
      "closed; 2 bad command line or input file; 3 no display (use --headless); 4 the replay had\n"
      "no key left; 5 the --frames limit reached; 6 an output file could not be written;\n"
      "255 Ctrl-Break.");

  std::string window;
  uint64_t frames = 0;
  app.add_flag("--headless", out.headless, "No window and no sound; a virtual clock, full speed");
  app.add_flag("--echo-console", out.echoConsole,
               "With --headless: copy the text screen's output to standard output");
  app.add_option("--record", out.recordPath, "Write the keys and clock readings of this run to FILE")
      ->type_name("FILE");
  app.add_option("--replay", out.replayPath, "Play the keys and clock readings of FILE (- is stdin)")
      ->type_name("FILE");
  app.add_option("--trace", out.tracePath, "Write one JSON line per frame of play to FILE (- is stdout)")
      ->type_name("FILE");
  auto* framesOption = app.add_option("--frames", frames, "End the run after N frames of play (exit 5)")
                           ->type_name("N")
                           ->check(CLI::Validator(
                               [](std::string& text) -> std::string {
                                 const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
                                 if (!digits || text.find_first_not_of('0') == std::string::npos) {
                                   return "expects a whole number of frames, 1 or more, not \"" + text + "\"";
                                 }
                                 return std::string();
                               },
                               "N >= 1"));
  app.add_option("--shot", out.shots,
                 "Save the picture of these frames of play as PNG (0: graphics title, last+1: "
                 "the screen at the end)")
      ->type_name("FRAME[,FRAME...]")
      ->delimiter(',');
  app.add_option("--shot-dir", out.shotDir, "Folder for pictures (default: current directory)")
      ->type_name("DIR");
  app.add_option("--frame-delay", out.frameDelayMs, "Per-frame wait in ms (default 10; 0 as fast as possible)")
      ->type_name("MS")
      ->check(CLI::Range(0.0, 10000.0));
  app.add_option("--scale", out.scale, "Window size as a multiple of the picture")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  app.add_option("--window", window, "Window size in pixels")->type_name("WxH");
  app.add_flag("--fullscreen", out.fullscreen, "Full screen");
  app.add_flag("--mute", out.mute, "No sound");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, with exit code 0.
    const int code = app.exit(e);
    return code == 0 ? 0 : exitcode::kUsage;
  }
  if (*framesOption) out.frameLimit = frames;
  if (!window.empty() && !ParseWindowSize(window, out.width, out.height)) {
    std::fprintf(stderr, "koralimbus: --window wants WIDTHxHEIGHT, like 1280x960, not \"%s\"\n",
                 window.c_str());
    return exitcode::kUsage;
  }
  if (out.echoConsole && !out.headless) {
    std::fprintf(stderr, "koralimbus: --echo-console works only with --headless\n");
    return exitcode::kUsage;
  }
  return std::nullopt;
}

}  // namespace cli
