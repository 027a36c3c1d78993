// program_settings_test.cpp -- the settings file: what it says, damaged and unreadable files, saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program/settings.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

using program::GameKey;
using program::Settings;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           (std::string("settings-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(Settings, WhatAFileSays) {
  struct Case {
    const char* what;
    const char* text;
    bool (*check)(const Settings&);
  };
  const Case cases[] = {
      {"an empty file: the defaults", "",
       [](const Settings& s) {
         const WindowSetup& w = s.window;
         return w.scale == 0 && w.width == 0 && !w.fullscreen && !w.mute && !w.vsync &&
                w.picture == WindowSetup::Picture::kFourThree && s.keys.empty() && s.buttons.size() == 3 &&
                w.deadzone == 8000;
       }},
      {"the window", "[window]\nscale = 3\nfullscreen = yes\npicture = pixel-exact\nvsync = on\n",
       [](const Settings& s) {
         const WindowSetup& w = s.window;
         return w.scale == 3 && w.fullscreen && w.vsync && w.picture == WindowSetup::Picture::kPixelExact;
       }},
      {"a size, and auto again", "[window]\nsize = 1000x750\n",
       [](const Settings& s) { return s.window.width == 1000 && s.window.height == 750; }},
      {"a size at the largest", "[window]\nsize = 10240X7680\n",
       [](const Settings& s) { return s.window.width == 10240 && s.window.height == 7680; }},
      {"a size at the smallest", "[window]\nsize = 320x240\n",
       [](const Settings& s) { return s.window.width == 320 && s.window.height == 240; }},
      {"size auto", "[window]\nsize = auto\n",
       [](const Settings& s) { return s.window.width == 0 && s.window.height == 0; }},
      {"mute", "[sound]\nmute = true\n", [](const Settings& s) { return s.window.mute; }},
      {"keys, names in any case, several to one game key", "[keys]\nleft = a, Keypad4\nfire = Space\nright=D\n",
       [](const Settings& s) {
         return s.keys.size() == 4 && s.keys[0] == std::pair<std::string, GameKey>{"a", GameKey::kLeft} &&
                s.keys[1].first == "keypad4" && s.keys[2] == std::pair<std::string, GameKey>{"space", GameKey::kFire} &&
                s.keys[3] == std::pair<std::string, GameKey>{"D", GameKey::kRight};
       }},
      {"controller buttons replace the defaults", "[controller]\nfire = b, x\ndeadzone = 12000\n",
       [](const Settings& s) {
         return s.buttons.size() == 2 && s.buttons[0] == std::pair<std::string, GameKey>{"b", GameKey::kFire} &&
                s.window.deadzone == 12000;
       }},
      {"the deadzone alone keeps the default buttons", "[controller]\ndeadzone = 0\n",
       [](const Settings& s) { return s.buttons.size() == 3 && s.window.deadzone == 0; }},
      {"comments and blank lines", "# a comment\n; another\n\n[sound]\n  mute = no  \n",
       [](const Settings& s) { return !s.window.mute; }},
      {"names in any case", "[Window]\nFullScreen = yes\n", [](const Settings& s) { return s.window.fullscreen; }},
      {"a byte-order mark", "\xEF\xBB\xBF[sound]\nmute = yes\n", [](const Settings& s) { return s.window.mute; }},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string error;
    EXPECT_TRUE(program::ParseSettings(c.text, s, error)) << c.what << ": " << error;
    EXPECT_TRUE(c.check(s)) << c.what;
  }
}

TEST(Settings, ADamagedFileSaysWhereAndWhy) {
  struct Case {
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"[window]\nscale = big\n", "[window] scale = big: wants a whole number"},
      {"[window]\nscale = 17\n", "[window] scale = 17"},
      {"[window]\nsize = 10x10\n", "size = 10x10: wants WIDTHxHEIGHT from 320x240 to 10240x7680"},
      {"[window]\nsize = 16384x16384\n", "size = 16384x16384: wants WIDTHxHEIGHT"},
      {"[window]\nsize = 10241x480\n", "size = 10241x480"},
      {"[window]\nsize = 640x7681\n", "size = 640x7681"},
      {"[window]\nsize = 640\n", "size = 640"},
      {"[window]\nfullscreen = maybe\n", "fullscreen = maybe: wants yes or no"},
      {"[window]\npicture = stretched\n", "wants 4:3 or pixel-exact"},
      {"[window]\ncolour = red\n", "[window] has no setting colour"},
      {"[speakers]\nmute = no\n", "no section [speakers]"},
      {"mute = no\n", "[] has no setting mute"},
      {"[keys]\nleft = a,,b\n", "wants names of keys"},
      {"[keys]\njump = a\n", "[keys] has no setting jump"},
      {"[controller]\ndeadzone = -1\n", "deadzone = -1"},
      {"[controller]\ndeadzone = 32001\n", "deadzone = 32001: wants a whole number from 0 to 32000"},
      {"[keys]\ndeadzone = 10\n", "[keys] has no setting deadzone"},
      {"[window]\nmute = yes\n", "[window] has no setting mute"},
      {"[window]\nscale = 2\n[sound]\nmute = loud\n", "[sound] mute = loud"},
  };
  for (const Case& c : cases) {
    Settings s;
    s.window.scale = 5;
    std::string error;
    EXPECT_FALSE(program::ParseSettings(c.text, s, error)) << c.text;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.text << " said: " << error;
    EXPECT_EQ(s.window.scale, 5) << "a damaged file changes nothing";
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  Settings s;
  s.window.scale = 2;
  s.window.width = 1024;
  s.window.height = 768;
  s.window.fullscreen = true;
  s.window.picture = WindowSetup::Picture::kPixelExact;
  s.window.vsync = true;
  s.window.mute = true;
  s.keys = {{"a", GameKey::kLeft}, {"d", GameKey::kRight}, {"w", GameKey::kUp}, {"f5", GameKey::kFire}};
  s.buttons = {{"x", GameKey::kFire}, {"start", GameKey::kEnter}};
  s.window.deadzone = 5000;
  Settings back;
  std::string error;
  ASSERT_TRUE(program::ParseSettings(program::FormatSettings(s), back, error)) << error;
  EXPECT_EQ(program::FormatSettings(back), program::FormatSettings(s));
  EXPECT_EQ(back.keys, s.keys);
  EXPECT_EQ(back.buttons, s.buttons);
  EXPECT_EQ(back.window.width, 1024);
  EXPECT_TRUE(back.window.vsync && back.window.mute && back.window.fullscreen);

  // Each setting's lines alone, under their section, read back as what they say: a line can be
  // written on its own.
  for (const program::SettingRow& row : program::SettingRows()) {
    SCOPED_TRACE(row.name);
    const std::string lines = program::LinesOf(row, s.window);
    EXPECT_EQ(lines.find(std::string("\n") + row.name + " = " + program::ValueOf(row, s.window) + "\n"),
              lines.find('\n'))
        << lines;
    Settings one;
    ASSERT_TRUE(program::ParseSettings(std::string("[") + row.section + "]\n" + lines, one, error)) << error;
    EXPECT_EQ(program::ValueOf(row, one.window), program::ValueOf(row, s.window));
    EXPECT_NE(program::ValueOf(row, one.window), program::ValueOf(row, Settings{}.window)) << "not the default";
  }
  // And the defaults read back as the defaults, the controller's buttons among them.
  ASSERT_TRUE(program::ParseSettings(program::FormatSettings(Settings{}), back, error)) << error;
  EXPECT_EQ(program::FormatSettings(back), program::FormatSettings(Settings{}));
  EXPECT_EQ(back.buttons, Settings{}.buttons);
}

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsQuietly) {
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings((dir_ / "none.ini").string());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(loaded.canSave);
  EXPECT_EQ(loaded.settings.window.scale, 0);
}

TEST_F(SettingsFile, ADamagedFileIsReportedOnceAndKeptAsBad) {
  const fs::path file = dir_ / "settings.ini";
  const std::string damaged = "[window]\nscale = 3\nfullscreen = perhaps\n";
  std::ofstream(file) << damaged;
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings(file.string());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.settings.window.scale, 0) << "the defaults, not half of the file";
  EXPECT_TRUE(loaded.canSave);
  EXPECT_EQ(said.rfind("koralimbus: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("fullscreen = perhaps"), std::string::npos) << said;
  EXPECT_NE(said.find("settings.ini.bad"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(kortest::ReadFile(dir_ / "settings.ini.bad"), damaged) << "the player's file is kept whole";
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsLeftAloneAndNotSavedOver) {
  const fs::path folder = dir_ / "settings.ini";
  fs::create_directories(folder / "inside");
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings(folder.string());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(loaded.canSave);
  EXPECT_NE(said.find("koralimbus: cannot read the settings"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(folder / "inside"));
}

TEST_F(SettingsFile, SavingMakesTheFolderAndWritesWholeOrNotAtAll) {
  const fs::path file = dir_ / "new" / "folder" / "settings.ini";
  Settings s;
  s.window.mute = true;
  std::string error;
  ASSERT_TRUE(program::SaveSettings(file.string(), s, error)) << error;
  Settings back;
  ASSERT_TRUE(program::ParseSettings(kortest::ReadFile(file), back, error)) << error;
  EXPECT_TRUE(back.window.mute);
  EXPECT_FALSE(fs::exists(file.string() + ".new"));

  // A save that cannot be finished leaves the old file as it was.
  const fs::path blocked = dir_ / "blocked.ini";
  fs::create_directories(blocked / "a-folder-in-the-way");
  EXPECT_FALSE(program::SaveSettings(blocked.string(), s, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(blocked / "a-folder-in-the-way"));
  EXPECT_FALSE(fs::exists(blocked.string() + ".new"));
  const fs::path underAFile = dir_ / "plain";
  std::ofstream(underAFile) << "x";
  EXPECT_FALSE(program::SaveSettings((underAFile / "settings.ini").string(), s, error));
}

TEST(Settings, TheFolderComesFromTheEnvironment) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;
    std::string want;
  };
  const Case cases[] = {
      {"/x/config", "/home/p", "/x/config/koralimbus/settings.ini"},
      {nullptr, "/home/p", "/home/p/.config/koralimbus/settings.ini"},
      {"relative/dir", "/home/p", "/home/p/.config/koralimbus/settings.ini"},  // ignored, as XDG says
      {nullptr, nullptr, ""},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string xdgBefore = savedXdg ? savedXdg : "", homeBefore = savedHome ? savedHome : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(program::DefaultSettingsPath(), c.want) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  savedXdg ? setenv("XDG_CONFIG_HOME", xdgBefore.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  savedHome ? setenv("HOME", homeBefore.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
