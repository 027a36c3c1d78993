// program_cli_test.cpp -- the command line: what each option sets, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/exit.h"
#include "program/cli.h"

namespace {

// Passes argument lists to cli::Parse and checks both its result and the fields it leaves in the
// options. An empty result means the run may go on, while a number is the exit code to end with at
// once: 0 for help and version, kUsage for a refusal. Most tests go through the local Parse, which
// adds the program name and discards the output; the message test calls cli::Parse directly
// because it needs the error text. Every parse gets new options, so values from one case cannot
// reach the next.
std::optional<int> Parse(std::vector<const char*> args, program::Options& out) {
  // The list was passed by value, so the program name goes into a copy. It fills the place of
  // argv[0], which is not an option.
  args.insert(args.begin(), "koralimbus");
  testing::internal::CaptureStdout();
  // GoogleTest allows one capture per stream at a time, and each must be closed by its Get call
  // below. A test that wants to read the output therefore cannot open its own capture around this
  // helper.
  testing::internal::CaptureStderr();
  auto code = cli::Parse(static_cast<int>(args.size()), args.data(), out);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return code;
}

TEST(CommandLine, Defaults) {
  program::Options o;
  EXPECT_EQ(Parse({}, o), std::nullopt);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.frameDelayMs, 10);
  EXPECT_EQ(o.shotDir, ".");
  EXPECT_FALSE(o.frameLimit);
  EXPECT_TRUE(o.shots.empty());
}

TEST(CommandLine, EveryOption) {
  program::Options o;
  ASSERT_EQ(Parse({"--headless", "--replay", "in.txt", "--record", "out.txt", "--trace", "t.jsonl",
                   "--frames", "300", "--shot", "0,12,300", "--shot", "7", "--shot-dir", "pics",
                   "--frame-delay", "0", "--scale", "3", "--window", "800x600", "--fullscreen",
                   "--mute", "--echo-console", "--picture", "pixel-exact", "--vsync", "--config", "my.ini",
                   "--raw-screenshots"},
                  o),
            std::nullopt);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.replayPath, "in.txt");
  EXPECT_EQ(o.recordPath, "out.txt");
  EXPECT_EQ(o.tracePath, "t.jsonl");
  EXPECT_EQ(o.frameLimit, 300u);
  // A repeated --shot adds to the list and does not replace it, and the order given is kept: 7
  // comes after 300.
  EXPECT_EQ(o.shots, (std::vector<uint64_t>{0, 12, 300, 7}));
  EXPECT_EQ(o.shotDir, "pics");
  // Zero is a valid delay and differs from the default of 10, so this shows that the option was
  // really read.
  EXPECT_EQ(o.frameDelayMs, 0);
  EXPECT_EQ(o.window.scale, 3);
  EXPECT_EQ(o.window.width, 800);
  EXPECT_EQ(o.window.height, 600);
  EXPECT_TRUE(o.window.fullscreen);
  EXPECT_TRUE(o.window.mute);
  EXPECT_TRUE(o.echoConsole);
  EXPECT_EQ(o.window.picture, WindowSetup::Picture::kPixelExact);
  EXPECT_TRUE(o.window.vsync);
  // The comparison is for equality, so it also fails if a bit is set for a window setting that was
  // not on the command line, such as kPauseUnfocused.
  EXPECT_EQ(o.windowGiven, WindowSetup::kScale | WindowSetup::kSize | WindowSetup::kFullscreen | WindowSetup::kMute |
                               WindowSetup::kPicture | WindowSetup::kVsync);
  EXPECT_EQ(o.configPath, "my.ini");
  EXPECT_TRUE(o.rawScreenshots);
}

// What the command line gives of a yes-or-no window setting: nothing, or its value.
std::optional<bool> Given(const program::Options& o, WindowSetup::Field field, bool (*value)(const WindowSetup&)) {
  // The bit is tested before the value, because the field holds something even when no option set
  // it. This keeps "given as false" apart from "not given".
  if ((o.windowGiven & field) == 0) return std::nullopt;
  return value(o.window);
}

// The window's options are given or not: what is not given comes from the settings file, and the
// negative forms give a value of their own, the last one given winning.
TEST(CommandLine, WindowOptionsGivenOrNot) {
  struct Case {
    std::vector<const char*> args;
    std::optional<bool> fullscreen, mute, vsync, pixelExact;
  };
  // The third row expects false and not an empty value: --no-fullscreen cancels --fullscreen but
  // still counts as given. The fourth shows the same for the opposite order, ending in true.
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {{"--no-fullscreen", "--no-mute", "--no-vsync", "--picture", "4:3"}, false, false, false, false},
      {{"--fullscreen", "--no-fullscreen"}, false, std::nullopt, std::nullopt, std::nullopt},
      {{"--no-mute", "--mute"}, std::nullopt, true, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The arguments are turned into strings so that the trace prints their text without pointer
    // values.
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    program::Options o;
    ASSERT_EQ(Parse(c.args, o), std::nullopt);
    EXPECT_EQ(Given(o, WindowSetup::kFullscreen, [](const WindowSetup& w) { return w.fullscreen; }), c.fullscreen);
    EXPECT_EQ(Given(o, WindowSetup::kMute, [](const WindowSetup& w) { return w.mute; }), c.mute);
    EXPECT_EQ(Given(o, WindowSetup::kVsync, [](const WindowSetup& w) { return w.vsync; }), c.vsync);
    EXPECT_EQ(Given(o, WindowSetup::kPicture,
                    [](const WindowSetup& w) { return w.picture == WindowSetup::Picture::kPixelExact; }),
              c.pixelExact);
    // No row uses these options, so their bits must stay clear whatever else was given.
    EXPECT_EQ(o.windowGiven & (WindowSetup::kScale | WindowSetup::kSize | WindowSetup::kPauseUnfocused), 0u);
  }
}

// --scale and --window each give both the scale and the size, the other one nothing; given
// together, the size wins in the window as it does in the settings file.
TEST(CommandLine, AScaleOrASizeGivesBoth) {
  struct Case {
    std::vector<const char*> args;
    int scale, width, height;
  };
  // In the first two rows the 0 is a given value, not a missing one, as the bits checked below
  // show. In the third both survive in the options, so parsing itself does not choose between
  // them.
  const Case cases[] = {
      {{"--scale", "3"}, 3, 0, 0},
      {{"--window", "800x600"}, 0, 800, 600},
      {{"--window", "800x600", "--scale", "2"}, 2, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    program::Options o;
    ASSERT_EQ(Parse(c.args, o), std::nullopt);
    EXPECT_EQ(o.windowGiven, WindowSetup::kScale | WindowSetup::kSize);
    EXPECT_EQ(o.window.scale, c.scale);
    EXPECT_EQ(o.window.width, c.width);
    EXPECT_EQ(o.window.height, c.height);
  }
}

TEST(CommandLine, Refused) {
  // Many entries are close to something valid: "80x60x2" begins like a size, and "0x600" has the
  // right form but no width. --echo-console is refused alone here, though it is accepted beside
  // --headless in the test of every option.
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},           {"--frames", "0"},        {"--frames", "many"},
      {"--frame-delay", "-1"}, {"--window", "800"},     {"--window", "0x600"},
      {"--window", "80x60x2"}, {"--scale", "0"},        {"--shot", "a"},
      {"--picture", "16:9"},   {"--picture", ""},       {"--config", ""},
      {"--echo-console"},    {"--replay"},             {"extra"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    program::Options o;
    EXPECT_EQ(Parse(args, o), exitcode::kUsage);
  }
}

// A refused frame limit is explained in one short line, not as a range of doubles.
TEST(CommandLine, FrameLimitMessage) {
  // The four values stand for zero, text, a negative number and a fraction, and all must lead to
  // the same message.
  for (const char* bad : {"0", "abc", "-3", "1.5"}) {
    SCOPED_TRACE(bad);
    std::vector<const char*> args = {"koralimbus", "--frames", bad};
    program::Options o;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cli::Parse(static_cast<int>(args.size()), args.data(), o), exitcode::kUsage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("a whole number of frames, 1 or more"), std::string::npos) << err;
    // The length limit catches a message that has the right words but also carries a long range of
    // numbers.
    EXPECT_LT(err.size(), 200u) << err;
  }
}

TEST(CommandLine, HelpAndVersionEndAtOnce) {
  for (const char* flag : {"--help", "--version"}) {
    program::Options o;
    // The result holds 0, which is different from being empty: the run ends here, successfully.
    EXPECT_EQ(Parse({flag}, o), 0) << flag;
  }
}

}  // namespace
