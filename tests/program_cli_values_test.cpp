// program_cli_values_test.cpp -- every value an option is given is checked: what is refused, with one
// line of ours naming the option, and what is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/exit.h"
#include "program/cli.h"

namespace {

// Runs cli::Parse on made-up command lines and checks the exit code, the text on both standard
// streams and the Options it fills. The Parse helper puts the program's name before the arguments
// and captures the streams; a code of nullopt means the line was accepted, a number means the
// program is to end with it. One test feeds values that must be refused, one the extreme values
// that must be taken, and the last two read the text of --help.
struct Parsed {
  std::optional<int> code;
  std::string out;
  std::string err;
};

// args is taken by value, so inserting argv[0] leaves the caller's table row as it was. o belongs
// to the caller and is not reset here: pass a fresh one unless leftovers of an earlier parse are
// wanted.
Parsed Parse(std::vector<const char*> args, program::Options& o) {
  args.insert(args.begin(), "koralimbus");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Parsed p;
  p.code = cli::Parse(static_cast<int>(args.size()), args.data(), o);
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

TEST(CommandLineValues, RefusedWithOneLineNamingTheOption) {
  struct Case {
    std::vector<const char*> args;
    const char* names;  // what the message must contain
  };
  // Several rows sit one step past a limit: 18446744073709551616 is 2^64, one more than a uint64_t
  // holds, 10241 is one pixel too wide, and 319 and 239 are one short of 320x240.
  const Case cases[] = {
      {{"--frames", "18446744073709551616"}, "--frames"},
      {{"--frames", "99999999999999999999999"}, "--frames"},
      {{"--frames", "+5"}, "--frames"},
      {{"--frames", " 5"}, "--frames"},
      {{"--shot", "-1"}, "--shot"},
      {{"--shot", ""}, "--shot"},
      {{"--shot", "1,,2"}, "--shot"},
      {{"--shot", "18446744073709551616"}, "--shot"},
      {{"--record", ""}, "--record"},
      {{"--trace", ""}, "--trace"},
      {{"--replay", ""}, "--replay"},
      {{"--shot-dir", ""}, "--shot-dir"},
      {{"--frame-delay", "nan"}, "--frame-delay"},
      {{"--frame-delay", "inf"}, "--frame-delay"},
      {{"--frame-delay", "-0"}, "--frame-delay"},
      {{"--frame-delay", "0x10"}, "--frame-delay"},
      {{"--frame-delay", "1e3"}, "--frame-delay"},
      {{"--frame-delay", "10000.5"}, "--frame-delay"},
      {{"--frame-delay", "5."}, "--frame-delay"},
      {{"--scale", "abc"}, "--scale wants a whole number"},
      {{"--scale", "17"}, "--scale"},
      {{"--scale", "2.5"}, "--scale"},
      {{"--window", "99999x99999"}, "--window"},
      {{"--window", "10241x480"}, "--window"},
      {{"--window", "-640x480"}, "--window"},
      {{"--window", "319x240"}, "--window wants WIDTHxHEIGHT in pixels, like 1280x960, from 320x240 to 10240x7680"},
      {{"--window", "320x239"}, "--window"},
      {{"--window", "1x1"}, "--window"},
      {{"--headless", "--echo-console", "--trace", "-"}, "--echo-console and --trace -"},
      {{"--headless", "--echo-console", "--record", "-"}, "--echo-console and --record -"},
      {{"--no-such-option"}, "--no-such-option"},
      {{"--frames"}, "--frames"},
  };
  for (const Case& c : cases) {
    // The last two rows hold a single argument, so args[1] may be read only after the size check.
    SCOPED_TRACE(std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : ""));
    program::Options o;
    const Parsed p = Parse(c.args, o);
    EXPECT_EQ(p.code, exitcode::kUsage);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(p.err.rfind("koralimbus: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find(c.names), std::string::npos) << p.err;
    // Exactly one line end: a usage text printed after the message would fail here.
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
  }
}

TEST(CommandLineValues, TakenAtTheirLimits) {
  program::Options o;
  ASSERT_EQ(Parse({"--frames", "18446744073709551615", "--shot", "0,18446744073709551615", "--frame-delay", "10000",
                   "--scale", "16", "--window", "10240x7680", "--pause-unfocused"},
                  o)
                .code,
            std::nullopt);
  EXPECT_EQ(o.frameLimit, 18446744073709551615u);
  EXPECT_EQ(o.shots, (std::vector<uint64_t>{0, 18446744073709551615u}));
  EXPECT_EQ(o.frameDelayMs, 10000);
  EXPECT_EQ(o.window.scale, 16);
  EXPECT_EQ(o.window.width, 10240);
  EXPECT_EQ(o.window.height, 7680);
  EXPECT_TRUE(o.window.pauseUnfocused);
  // windowGiven is a bit mask kept beside the values, so the flag must set its bit as well as the
  // value itself.
  EXPECT_TRUE(o.windowGiven & WindowSetup::kPauseUnfocused);

  program::Options fraction;
  // The fraction must survive, and 320x240 is the smallest window taken.
  ASSERT_EQ(Parse({"--frame-delay", "2.5", "--window", "320x240"}, fraction).code, std::nullopt);
  EXPECT_EQ(fraction.frameDelayMs, 2.5);
  EXPECT_EQ(fraction.window.width, 320);
  EXPECT_EQ(fraction.window.height, 240);
}

// The exit codes listed by --help are every code the program has.
TEST(CommandLineValues, HelpListsEveryExitCode) {
  program::Options o;
  const Parsed p = Parse({"--help"}, o);
  EXPECT_EQ(p.code, 0);
  // Each entry joins a code to the first words of its meaning, so a renumbered code fails even if
  // its text stays.
  for (const char* code : {"0 the twelfth", "1 Esc", "2 bad", "3 no display", "4 the replay", "5 the --frames",
                           "6 an output", "101 a console write", "129 SIGHUP", "143 SIGTERM", "255 Ctrl-Break"}) {
    EXPECT_NE(p.out.find(code), std::string::npos) << code;
  }
  EXPECT_NE(p.out.find("--pause-unfocused"), std::string::npos);
}

// A flag with a --no- form is named with it, and with nothing of CLI11's own around them.
TEST(CommandLineValues, HelpNamesBothFormsOfAFlagCleanly) {
  program::Options o;
  const Parsed p = Parse({"--help"}, o);
  EXPECT_EQ(p.code, 0);
  // The whole help text is searched, so a brace in any other option's description fails this too.
  EXPECT_EQ(p.out.find('{'), std::string::npos) << p.out;
  for (const char* pair : {"--fullscreen, --no-fullscreen", "--mute, --no-mute", "--vsync, --no-vsync"}) {
    EXPECT_NE(p.out.find(pair), std::string::npos) << pair << "\n" << p.out;
  }
}

}  // namespace
