// program_window_settings_test.cpp -- the window's settings in one run: the command line over the
// file, and the player's changes written back over what was read, and only those.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/cli.h"
#include "program/window_settings.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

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

// The options of a command line, as cli::Parse gives them.
Options CommandLine(std::vector<const char*> args) {
  args.insert(args.begin(), "koralimbus");
  Options o;
  EXPECT_EQ(cli::Parse(static_cast<int>(args.size()), args.data(), o), std::nullopt);
  return o;
}

TEST(WindowSettings, TheCommandLineWinsForThisRun) {
  struct Case {
    std::vector<const char*> args;
    bool (*check)(const WindowSetup&);
  };
  const Case cases[] = {
      {{}, [](const WindowSetup& w) { return w.scale == 2 && w.width == 1000 && w.fullscreen && !w.mute && !w.vsync; }},
      // --scale stands for the file's size too, and --window for its scale.
      {{"--scale", "3"}, [](const WindowSetup& w) { return w.scale == 3 && w.width == 0 && w.height == 0; }},
      {{"--window", "800x600"}, [](const WindowSetup& w) { return w.scale == 0 && w.width == 800 && w.height == 600; }},
      {{"--no-fullscreen"}, [](const WindowSetup& w) { return !w.fullscreen && w.scale == 2; }},
      {{"--mute"}, [](const WindowSetup& w) { return w.mute && w.scale == 2 && w.fullscreen; }},
      {{"--picture", "4:3"}, [](const WindowSetup& w) { return w.picture == WindowSetup::Picture::kFourThree; }},
      {{"--vsync"}, [](const WindowSetup& w) { return w.vsync && w.picture == WindowSetup::Picture::kPixelExact; }},
      {{"--pause-unfocused"}, [](const WindowSetup& w) { return w.pauseUnfocused && w.deadzone == 9000; }},
  };
  const Settings file = Parsed(
      "[window]\nscale = 2\nsize = 1000x750\nfullscreen = yes\npicture = pixel-exact\n[keys]\nleft = a\n"
      "[controller]\ndeadzone = 9000\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const Settings s = program::WithCommandLine(file, CommandLine(c.args));
    EXPECT_TRUE(c.check(s.window));
    EXPECT_EQ(s.keys, file.keys);  // bindings are the file's alone
  }
}

class Keeper : public ::testing::Test {
 protected:
  kortest::TempDir temp_{"window-settings"};
  fs::path dir_ = temp_.Root();
  std::string path_ = (dir_ / "settings.ini").string();
};

TEST_F(Keeper, WritesThePlayersChangesOverWhatWasReadAndNothingElse) {
  std::ofstream(path_) << "[window]\nscale = 2\n[sound]\nmute = no\n[keys]\nfire = x\n";
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path_);
  // The run plays muted and pixel-exact from the command line; the player makes it full screen.
  EXPECT_TRUE(program::WithCommandLine(keeper.Read(), CommandLine({"--mute", "--picture", "pixel-exact"})).window.mute);
  keeper.Keep([](Settings& s) { s.window.fullscreen = true; });
  Settings saved = Parsed(kortest::ReadFile(path_));
  EXPECT_TRUE(saved.window.fullscreen);
  EXPECT_FALSE(saved.window.mute);
  EXPECT_EQ(saved.window.picture, WindowSetup::Picture::kFourThree);
  EXPECT_EQ(saved.window.scale, 2);
  ASSERT_EQ(saved.keys.size(), 1u);
  EXPECT_EQ(saved.keys[0].first, "x");
  // Changes add up, each saved at once.
  keeper.Keep([](Settings& s) { s.window.mute = true; });
  saved = Parsed(kortest::ReadFile(path_));
  EXPECT_TRUE(saved.window.fullscreen && saved.window.mute);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(path_ + ".new"));
}

TEST_F(Keeper, AFileThatCouldNotBeReadIsNeverWritten) {
  fs::create_directories(path_);  // a folder where the file should be: there, and unreadable
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path_);
  keeper.Keep([](Settings& s) { s.window.fullscreen = true; });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot read the settings"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
}

TEST_F(Keeper, ADamagedFileIsKeptAndTheChangesStartAFreshOne) {
  std::ofstream(path_) << "[window]\nscale = lots\n";
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path_);
  keeper.Keep([](Settings& s) { s.window.mute = true; });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(kortest::ReadFile(path_ + ".bad"), "[window]\nscale = lots\n");
  const Settings saved = Parsed(kortest::ReadFile(path_));
  EXPECT_TRUE(saved.window.mute);
  EXPECT_EQ(saved.window.scale, 0);
}

TEST_F(Keeper, AFileThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  const std::string path = (dir_ / "blocker" / "settings.ini").string();
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(path);
  keeper.Keep([](Settings& s) { s.window.mute = true; });
  keeper.Keep([](Settings& s) { s.window.fullscreen = true; });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("koralimbus: cannot save the settings " + path + ": ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line for both
}

TEST_F(Keeper, NoFileNoSaving) {
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper("");
  keeper.Keep([](Settings& s) { s.window.mute = true; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(keeper.Read().window.mute);
}

// Two windows, and an editor, on one file: each save reads the file again and writes only its
// own change into it, so nobody's change is lost.
TEST(SettingsSaves, TwoWindowsAndAnEditorEachKeepTheirChanges) {
  kortest::TempDir dir("settings-two");
  const std::string path = dir.Path("settings.ini").string();
  std::ofstream(path, std::ios::binary) << "[window]\nscale = 2\n[sound]\nmute = no\n";
  program::SettingsKeeper a(path), b(path);
  a.Keep([](Settings& s) { s.window.mute = true; });
  b.Keep([](Settings& s) { s.window.picture = WindowSetup::Picture::kPixelExact; });
  // The player edits the file while both play.
  std::string edited = kortest::ReadFile(path);
  edited.replace(edited.find("scale = 2"), 9, "scale = 3\n# my note");
  std::ofstream(path, std::ios::binary) << edited;
  a.Keep([](Settings& s) { s.window.fullscreen = true; });
  const std::string text = kortest::ReadFile(path);
  const Settings saved = Parsed(text);
  EXPECT_TRUE(saved.window.mute) << text;
  EXPECT_EQ(saved.window.picture, WindowSetup::Picture::kPixelExact) << text;
  EXPECT_TRUE(saved.window.fullscreen) << text;
  EXPECT_EQ(saved.window.scale, 3) << text;
  EXPECT_NE(text.find("# my note\n"), std::string::npos) << text;
  // Nothing beside the file: no temporary file is left.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Root())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});
}

// Links: one planted where a temporary file could go is never followed; a settings file that is
// a link (into a folder of dotfiles) stays one, and what it names takes the change.
TEST(SettingsSaves, LinksAreWrittenThroughAndNeverFollowedByAccident) {
  kortest::TempDir dir("settings-links");
  const fs::path dotfiles = dir.Path("dotfiles");
  fs::create_directories(dotfiles);
  fs::create_directories(dir.Path("config"));
  const fs::path victim = dir.Path("victim.txt");
  std::ofstream(victim) << "not the settings\n";
  struct Case {
    const char* what;
    bool targetThere;  // the link names a file that is there, or one to be made
    bool relative;
  };
  const Case cases[] = {{"a link to a file", true, false}, {"a relative link", true, true}, {"a link to none yet", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = dotfiles / (std::string(c.what) + ".ini");
    const fs::path link = dir.Path("config") / "settings.ini";
    fs::remove(link);
    if (c.targetThere) std::ofstream(target, std::ios::binary) << "# kept in dotfiles\n[sound]\nmute = no\n";
    fs::create_symlink(c.relative ? fs::path("..") / "dotfiles" / target.filename() : target, link);
    // Links at the names a save could have used for its temporary file.
    for (const fs::path& beside : {link.parent_path(), dotfiles}) {
      fs::remove(beside / "settings.ini.new");
      fs::create_symlink(victim, beside / "settings.ini.new");
    }
    program::SettingsKeeper keeper(link.string());
    keeper.Keep([](Settings& s) { s.window.mute = true; });
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
    EXPECT_TRUE(Parsed(kortest::ReadFile(target)).window.mute) << kortest::ReadFile(target);
    if (c.targetThere) {
      EXPECT_EQ(kortest::ReadFile(target).rfind("# kept in dotfiles\n", 0), 0u);
    }
    EXPECT_EQ(kortest::ReadFile(victim), "not the settings\n");
  }
}

// What the file holds when a change is saved: damaged meanwhile (an editor's half-done edit), it
// is left as it is, said once; a change that could not be saved goes with the next one.
TEST(SettingsSaves, AFileDamagedMeanwhileIsNotSavedOverAndNoChangeIsDropped) {
  kortest::TempDir dir("settings-meanwhile");
  const std::string path = dir.Path("settings.ini").string();
  std::ofstream(path, std::ios::binary) << "[sound]\nmute = no\n";
  program::SettingsKeeper keeper(path);
  const std::string halfDone = "[sound]\nmute = no\n[window\n";
  std::ofstream(path, std::ios::binary) << halfDone;
  testing::internal::CaptureStderr();
  keeper.Keep([](Settings& s) { s.window.mute = true; });
  keeper.Keep([](Settings& s) { s.window.fullscreen = true; });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(kortest::ReadFile(path), halfDone);
  EXPECT_NE(said.find("damaged now (line 3: \"[window\" is no [section])"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  // The player finishes the edit: the next change saves the earlier ones with it.
  std::ofstream(path, std::ios::binary) << "[sound]\nmute = no\n[window]\n";
  keeper.Keep([](Settings& s) { s.window.picture = WindowSetup::Picture::kPixelExact; });
  const Settings saved = Parsed(kortest::ReadFile(path));
  EXPECT_TRUE(saved.window.mute && saved.window.fullscreen) << kortest::ReadFile(path);
  EXPECT_EQ(saved.window.picture, WindowSetup::Picture::kPixelExact);
}

}  // namespace
