// program_window_settings_test.cpp -- the window's settings in one run: the command line over the
// file, and the player's changes written back over what was read, and only those.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program/window_settings.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

using program::Options;
using program::Settings;

// A text that does not parse fails the test here but does not stop it: the caller still gets
// whatever the parser left in `s`. What the text leaves out keeps the value a new Settings has.
Settings Parsed(const std::string& text) {
  Settings s;
  std::string error;
  EXPECT_TRUE(program::ParseSettings(text, s, error)) << error;
  return s;
}

TEST(WindowSettings, TheCommandLineWinsForThisRun) {
  struct Case {
    const char* what;
    void (*give)(Options&);
    bool (*check)(const Settings&);
  };
  const Case cases[] = {
      {"nothing given: the file's", [](Options&) {},
       [](const Settings& s) { return s.scale == 2 && s.width == 1000 && s.fullscreen && !s.mute && !s.vsync; }},
      {"--scale stands for the file's size too", [](Options& o) { o.scale = 3; },
       [](const Settings& s) { return s.scale == 3 && s.width == 0 && s.height == 0; }},
      {"--window stands for the file's scale too",
       [](Options& o) {
         o.width = 800;
         o.height = 600;
       },
       [](const Settings& s) { return s.scale == 0 && s.width == 800 && s.height == 600; }},
      {"--no-fullscreen", [](Options& o) { o.fullscreen = false; }, [](const Settings& s) { return !s.fullscreen; }},
      {"--mute", [](Options& o) { o.mute = true; }, [](const Settings& s) { return s.mute && s.scale == 2; }},
      {"--picture 4:3", [](Options& o) { o.pixelExact = false; },
       [](const Settings& s) { return s.picture == Settings::Picture::kFourToThree; }},
      {"--vsync", [](Options& o) { o.vsync = true; }, [](const Settings& s) { return s.vsync; }},
  };
  // Scale and size are both set, so the cases for --scale and --window can show that giving one
  // clears the other to 0. Mute and vsync are left out, and the first case expects both off.
  const Settings file = Parsed(
      "[window]\nscale = 2\nsize = 1000x750\nfullscreen = yes\npicture = pixel-exact\n[keys]\nleft = a\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New options for each case, over a file that is const, so no case sees what an earlier one
    // gave.
    Options o;
    c.give(o);
    const Settings s = program::WithCommandLine(file, o);
    EXPECT_TRUE(c.check(s));
    EXPECT_EQ(s.keys, file.keys);  // bindings are the file's alone
  }
}

class Keeper : public ::testing::Test {
 protected:
  void SetUp() override {
    // Of this process alone: the same test may run elsewhere on the machine at the same time.
    dir_ = fs::path(testing::TempDir()) / ("window-settings-" + std::to_string(getpid()));
    // Process ids come round again, so a folder left by a run that was cut short may already have
    // this name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Just the name is made here; each test decides what lies at the path before its keeper opens
    // it.
    path_ = (dir_ / "settings.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

TEST_F(Keeper, WritesThePlayersChangesOverWhatWasReadAndNothingElse) {
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the keeper reads it.
  std::ofstream(path_) << "[window]\nscale = 2\n[sound]\nmute = no\n[keys]\nfire = x\n";
  // Capturing starts before the keeper exists, so a complaint made while reading counts as well as
  // one made while saving.
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path_);
  // The run plays muted and pixel-exact from the command line; the player makes it full screen.
  Options o;
  o.mute = true;
  o.pixelExact = true;
  // The merged settings are used for this check and dropped. The keeper is not told of the
  // options, which is why neither mute nor pixel-exact may turn up in the saved file.
  EXPECT_TRUE(program::WithCommandLine(keeper.Read(), o).mute);
  keeper.Keep([](Settings& s) { s.fullscreen = true; });
  Settings saved = Parsed(kortest::ReadFile(path_));
  EXPECT_TRUE(saved.fullscreen);
  EXPECT_FALSE(saved.mute);
  // The file had no picture line, so pixel-exact here could have come only from the command line.
  EXPECT_EQ(saved.picture, Settings::Picture::kFourToThree);
  EXPECT_EQ(saved.scale, 2);
  // An assertion, not an expectation, since the next line indexes the first binding.
  ASSERT_EQ(saved.keys.size(), 1u);
  EXPECT_EQ(saved.keys[0].first, "x");
  // Changes add up, each saved at once.
  keeper.Keep([](Settings& s) { s.mute = true; });
  saved = Parsed(kortest::ReadFile(path_));
  EXPECT_TRUE(saved.fullscreen && saved.mute);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(path_ + ".new"));
}

TEST_F(Keeper, AFileThatCouldNotBeReadIsNeverWritten) {
  fs::create_directories(path_);  // a folder where the file should be: there, and unreadable
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path_);
  keeper.Keep([](Settings& s) { s.fullscreen = true; });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot read the settings"), std::string::npos) << err;
  // The folder must be neither replaced by a file nor have anything put in it.
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
}

TEST_F(Keeper, ADamagedFileIsKeptAndTheChangesStartAFreshOne) {
  std::ofstream(path_) << "[window]\nscale = lots\n";
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path_);
  keeper.Keep([](Settings& s) { s.mute = true; });
  // Ends the capture and drops the text: what is said about the damage is not part of this test.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(kortest::ReadFile(path_ + ".bad"), "[window]\nscale = lots\n");
  const Settings saved = Parsed(kortest::ReadFile(path_));
  EXPECT_TRUE(saved.mute);
  EXPECT_EQ(saved.scale, 0);
}

TEST_F(Keeper, AFileThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
  // A path that goes through a plain file cannot be opened by any user, root included, which
  // folder permissions would not ensure.
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  const std::string path = (dir_ / "blocker" / "settings.ini").string();
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path);
  keeper.Keep([](Settings& s) { s.mute = true; });
  keeper.Keep([](Settings& s) { s.fullscreen = true; });
  const std::string err = testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // reason after the colon comes from the system and is left open.
  EXPECT_EQ(err.rfind("koralimbus: cannot save the settings " + path + ": ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line for both
}

TEST_F(Keeper, NoFileNoSaving) {
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper("");
  keeper.Keep([](Settings& s) { s.mute = true; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The change is not held in memory either: Read still gives unmuted settings after Keep.
  EXPECT_FALSE(keeper.Read().mute);
}

}  // namespace
