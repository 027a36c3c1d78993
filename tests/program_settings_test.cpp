// program_settings_test.cpp -- the settings file: what it says, damaged and unreadable files, saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program/settings.h"
#include "program/window_settings.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using program::GameKey;
using program::Settings;

// Drives settings from text to a Settings value and back, then through real files and the
// environment. Tables of text go straight to ParseSettings, which fills a Settings or gives an
// error naming the trouble, and FormatSettings output is parsed again to show that nothing is
// lost. The file tests write bytes into a temporary folder, call LoadSettings, SaveSettings or a
// SettingsKeeper, and then look at both the result and what is left on disk. Messages are checked
// by capturing stderr around the call, so each capture has to be started before the load and
// collected before the text is examined.
class SettingsFile : public ::testing::Test {
 protected:
  kortest::TempDir temp_{"settings"};
  // Members are initialised in the order they are declared, so temp_ has to stay above dir_, which
  // takes its path from it.
  fs::path dir_ = temp_.Root();
};

TEST(Settings, WhatAFileSays) {
  struct Case {
    const char* what;
    const char* text;
    // A plain function pointer is enough because the lambdas below capture nothing; one that
    // captured a local would not convert to it.
    bool (*check)(const Settings&);
  };
  const Case cases[] = {
      {"an empty file: the defaults", "",
       [](const Settings& s) {
         const WindowSetup& w = s.window;
         // Zero for scale and width is the unset state, the same 0 by 0 that "size = auto" gives
         // further down. The three default buttons matter to the controller cases, which tell a
         // replaced list from an untouched one by its length.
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
         // Entries follow the file's order, one for each name: "left = a, Keypad4" fills 0 and 1,
         // Space fills 2 and D fills 3. Longer names come back in lower case, while the single
         // letter D keeps the case it was written in.
         return s.keys.size() == 4 && s.keys[0] == std::pair<std::string, GameKey>{"a", GameKey::kLeft} &&
                s.keys[1].first == "keypad4" && s.keys[2] == std::pair<std::string, GameKey>{"space", GameKey::kFire} &&
                s.keys[3] == std::pair<std::string, GameKey>{"D", GameKey::kRight};
       }},
      {"controller buttons replace the defaults", "[controller]\nfire = b, x\ndeadzone = 12000\n",
       [](const Settings& s) {
         // Naming any button drops the whole default list: two names leave two entries, not the
         // three defaults with two added. The deadzone case below sets no button and so still
         // counts three.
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
    // Each case starts from a fresh Settings, so a value read by one case cannot make the next one
    // pass.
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
  // Each expected text is a fragment looked for inside the message. Limits are tried one step
  // outside and one side at a time: 10241x480 is too wide only, 640x7681 too high only, and
  // deadzone fails at -1 and 32001. A setting before any header is reported under an empty section
  // name, "[]". The last case puts a good scale ahead of the damage, so a half-applied file would
  // show.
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
    // 5 is neither the default 0 nor a value in the table, so it survives only if a failed parse
    // writes nothing to its output. In the last case a parser that stored as it went would leave 2
    // here, and one that cleared first would leave 0.
    s.window.scale = 5;
    std::string error;
    EXPECT_FALSE(program::ParseSettings(c.text, s, error)) << c.text;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.text << " said: " << error;
    EXPECT_EQ(s.window.scale, 5) << "a damaged file changes nothing";
  }
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  Settings s;
  // Every value that has a row in SettingRows must differ from its default here, since the loop
  // below insists on it. A new row therefore needs a non-default value in this block, or the test
  // fails under that row's name.
  s.window.scale = 2;
  s.window.width = 1024;
  s.window.height = 768;
  s.window.fullscreen = true;
  s.window.picture = WindowSetup::Picture::kPixelExact;
  s.window.vsync = true;
  s.window.mute = true;
  s.window.bestGames = false;
  s.keys = {{"a", GameKey::kLeft}, {"d", GameKey::kRight}, {"w", GameKey::kUp}, {"f5", GameKey::kFire}};
  s.buttons = {{"x", GameKey::kFire}, {"start", GameKey::kEnter}};
  s.window.deadzone = 5000;
  Settings back;
  std::string error;
  ASSERT_TRUE(program::ParseSettings(program::FormatSettings(s), back, error)) << error;
  // Comparing the two texts covers whatever FormatSettings writes. A field it left out would be
  // absent from both and still compare equal, which is why some fields are also compared directly
  // below.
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
    // The match must begin at the first line end, so "name = value" is the second line, right
    // after a single line of comment. For mute that is "# yes / no: no sound (Ctrl+M)", then "mute
    // = yes".
    EXPECT_EQ(lines.find(std::string("\n") + row.name + " = " + program::ValueOf(row, s.window) + "\n"),
              lines.find('\n'))
        << lines;
    Settings one;
    // LinesOf gives no section header, so the row's own section is put in front; without it the
    // name would be refused as belonging to no section.
    ASSERT_TRUE(program::ParseSettings(std::string("[") + row.section + "]\n" + lines, one, error)) << error;
    EXPECT_EQ(program::ValueOf(row, one.window), program::ValueOf(row, s.window));
    // Without this check a line that was read but ignored could pass, because the untouched
    // default would equal the value expected.
    EXPECT_NE(program::ValueOf(row, one.window), program::ValueOf(row, Settings{}.window)) << "not the default";
  }
  // And the defaults read back as the defaults, the controller's buttons among them.
  ASSERT_TRUE(program::ParseSettings(program::FormatSettings(Settings{}), back, error)) << error;
  // back still held the values of the first round trip when it was parsed into again, so equality
  // here also shows that none of them stayed behind.
  EXPECT_EQ(program::FormatSettings(back), program::FormatSettings(Settings{}));
  EXPECT_EQ(back.buttons, Settings{}.buttons);
}

TEST_F(SettingsFile, AMissingFileGivesTheDefaultsQuietly) {
  testing::internal::CaptureStderr();
  // Nothing creates none.ini. Absence is an ordinary first start: no message, default values, and
  // saving still allowed.
  const auto loaded = program::LoadSettings((dir_ / "none.ini").string());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(loaded.canSave);
  EXPECT_EQ(loaded.settings.window.scale, 0);
}

TEST_F(SettingsFile, ADamagedFileIsReportedOnceAndKeptAsBad) {
  const fs::path file = dir_ / "settings.ini";
  // The good scale comes before the bad fullscreen, so a loader that kept what it had read so far
  // would return 3 instead of 0.
  const std::string damaged = "[window]\nscale = 3\nfullscreen = perhaps\n";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadSettings opens it.
  std::ofstream(file) << damaged;
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings(file.string());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.settings.window.scale, 0) << "the defaults, not half of the file";
  // Saving stays allowed because the damaged file has been moved to the .bad name, leaving nothing
  // at the old path to overwrite.
  EXPECT_TRUE(loaded.canSave);
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(said.rfind("koralimbus: ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("fullscreen = perhaps"), std::string::npos) << said;
  EXPECT_NE(said.find("settings.ini.bad"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(kortest::ReadFile(dir_ / "settings.ini.bad"), damaged) << "the player's file is kept whole";
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsLeftAloneAndNotSavedOver) {
  const fs::path folder = dir_ / "settings.ini";
  // A folder at the file's path cannot be read as a file, even by root, whom permission bits would
  // not stop. The folder inside it shows afterwards whether the path was moved aside or replaced.
  fs::create_directories(folder / "inside");
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings(folder.string());
  const std::string said = testing::internal::GetCapturedStderr();
  // This differs from damage: the contents are unknown and still in place, so the caller is told
  // not to save over them.
  EXPECT_FALSE(loaded.canSave);
  EXPECT_NE(said.find("koralimbus: cannot read the settings"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(folder / "inside"));
}

TEST_F(SettingsFile, SavingMakesTheFolderAndWritesWholeOrNotAtAll) {
  // Neither "new" nor "folder" exists yet, so the save has to create both levels before it can
  // write.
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
  // A file cannot take the place of a folder that has something in it, so this save must fail at
  // its target. The checks below want the obstacle intact and no ".new" file left beside it.
  fs::create_directories(blocked / "a-folder-in-the-way");
  EXPECT_FALSE(program::SaveSettings(blocked.string(), s, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(blocked / "a-folder-in-the-way"));
  EXPECT_FALSE(fs::exists(blocked.string() + ".new"));
  const fs::path underAFile = dir_ / "plain";
  // Here the parent is a regular file, so the failure comes earlier: no folder can be made under
  // it.
  std::ofstream(underAFile) << "x";
  EXPECT_FALSE(program::SaveSettings((underAFile / "settings.ini").string(), s, error));
}

TEST(Settings, TheFolderComesFromTheEnvironment) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;
    std::string want;
  };
  // An absolute XDG_CONFIG_HOME wins and "koralimbus/settings.ini" is added to it; otherwise HOME
  // is used with ".config" between. With neither set the path is empty, meaning there is no
  // settings file.
  const Case cases[] = {
      {"/x/config", "/home/p", "/x/config/koralimbus/settings.ini"},
      {nullptr, "/home/p", "/home/p/.config/koralimbus/settings.ini"},
      {"relative/dir", "/home/p", "/home/p/.config/koralimbus/settings.ini"},  // ignored, as XDG says
      {nullptr, nullptr, ""},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate what getenv returned. After
  // the loop the two saved pointers are only tested for null, to tell an unset variable from an
  // empty one.
  const std::string xdgBefore = savedXdg ? savedXdg : "", homeBefore = savedHome ? savedHome : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    // EXPECT rather than ASSERT matters here: a failing case must not leave the test before the
    // environment is put back.
    EXPECT_EQ(program::DefaultSettingsPath(), c.want) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  // The environment belongs to the whole process, so tests that run later would otherwise see the
  // last case, with both variables unset.
  savedXdg ? setenv("XDG_CONFIG_HOME", xdgBefore.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  savedHome ? setenv("HOME", homeBefore.c_str(), 1) : unsetenv("HOME");
}

// A settings file that is a link to something else entirely (the system's list of users): damaged,
// and set aside as the link; what it names is never renamed or written.
TEST(Settings, ADamagedLinkIsSetAsideAsTheLink) {
  kortest::TempDir dir("settings-link");
  const fs::path other = dir.Path("passwd");
  // The line has neither an equals sign nor a section header, so it is damage from the first line
  // on.
  const std::string users = "root:x:0:0:root:/root:/bin/bash\n";
  std::ofstream(other, std::ios::binary) << users;
  const fs::path link = dir.Path("settings.ini");
  fs::create_symlink(other, link);
  testing::internal::CaptureStderr();
  program::SettingsKeeper keeper(link.string());
  // The change is saved after the link has been moved aside, so it creates a regular file at the
  // old path instead of writing through to the other file.
  keeper.Keep([](Settings& s) { s.window.mute = true; });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("is no name = value"), std::string::npos) << said;
  EXPECT_EQ(kortest::ReadFile(other), users);
  EXPECT_TRUE(fs::is_symlink(dir.Path("settings.ini.bad")));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_TRUE(program::LoadSettings(link.string()).settings.window.mute) << "the change starts a file of its own";
}

}  // namespace

// Each line is a blank, a comment, a [section] or name = value, in UTF-8 text within the limits:
// anything else is damage, said and set aside, never taken silently and lost at the next save.
TEST(Settings, LinesTheFormatHasNotAreDamage) {
  struct Case {
    // A std::string, since some texts hold zero bytes: the explicit lengths below carry them
    // along, where a plain C string would end at the first one.
    std::string text;
    const char* said;
  };
  const std::string longComment = "# " + std::string(1200, 'x') + "\n";
  // Each added line is a valid comment well under the line limit, and adding stops at the first
  // size past 65536 bytes, so only the total size can be at fault.
  std::string large = "[window]\n";
  while (large.size() <= 64 * 1024) large += "# a comment the player wrote, over and over\n";
  const Case cases[] = {
      {"[window]\nfullscreen yes\n", "line 2: \"fullscreen yes\" is no name = value"},
      {"[window]\nscale: 2\n", "line 2: \"scale: 2\" is no name = value"},
      {"[window\nscale = 2\n", "line 1: \"[window\" is no [section]"},
      {"[]\n", "line 1: \"[]\" is no [section]"},
      {"[window]\n= 2\n", "line 2: \"= 2\" is no name = value"},
      {std::string("[window]\nscale = 2\0\nfullscreen = maybe\n", 37), "line 2: a control byte \\x00"},
      {"[window]\nscale = 2\rfullscreen = yes\n", "line 2: a control byte \\x0d"},
      {"# \x1b[2J\n", "line 1: a control byte \\x1b"},
      {std::string("\xFF\xFE[\0w\0", 6), "UTF-16 text"},
      {std::string("\xFE\xFF\0[\0w", 6), "UTF-16 text"},
      {std::string("[\0s\0o\0u\0n\0d\0]\0", 14), "line 1: a control byte \\x00"},  // UTF-16 with no mark
      {"[window]\n" + longComment, "line 2: longer than 1000 bytes"},
      {large, "larger than 64 KiB"},
      {"[window]\nscale = 2\n[sound]\nmute = no\n[WINDOW]\nScale = 3\n", "line 6: [window] scale is given twice, first on line 2"},
      {"[speakers]\n", "line 1: no section [speakers]"},
  };
  for (const Case& c : cases) {
    Settings s;
    std::string error;
    // Failures are labelled with the expected message, not the text, which may be over 64 KiB or
    // hold control bytes.
    EXPECT_FALSE(program::ParseSettings(c.text, s, error)) << c.said;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.said << " said: " << error;
  }
}

// What is written reads back as what it says, buttons for no game key among it: a [controller]
// that names none must not come back as the default buttons.
TEST(Settings, ButtonsReadBackAsWrittenNoneAmongThem) {
  using Bindings = std::vector<std::pair<std::string, GameKey>>;
  const Bindings cases[] = {
      {},
      {{"x", GameKey::kFire}},
      {{"start", GameKey::kEnter}},
      {{"b", GameKey::kLeft}},
      {{"a", GameKey::kFire}, {"start", GameKey::kEnter}},
      Settings{}.buttons,
  };
  for (const Bindings& buttons : cases) {
    SCOPED_TRACE(testing::PrintToString(buttons));
    Settings s;
    s.buttons = buttons;
    // back begins with the three default buttons. For the empty list the written text must
    // therefore say outright that there are none, or the defaults would still be here after
    // parsing.
    Settings back;
    std::string error;
    ASSERT_TRUE(program::ParseSettings(program::FormatSettings(s), back, error)) << error;
    EXPECT_EQ(back.buttons, buttons) << program::FormatSettings(s);
  }
  Settings none;
  std::string error;
  // An empty value is a statement, not damage: it binds nothing to fire and, like any button line,
  // replaces the defaults.
  ASSERT_TRUE(program::ParseSettings("[controller]\nfire =\n", none, error)) << error;
  EXPECT_TRUE(none.buttons.empty());
}

TEST(Settings, ASaveChangesTheChangedLinesAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;  // with mute = yes
  };
  const std::string muteLines = "# yes / no: no sound (Ctrl+M)\nmute = yes\n";
  // A new line goes after the last line of its section that is not blank, so the blank line before
  // the next header stays where it was. A new section gets a blank line before it except in an
  // empty file, and a last line without an end is ended first: "scale = 2" is followed by a line
  // end, a blank line and [sound]. Added lines take the file's own line ends, CRLF included.
  const Case cases[] = {
      {"the value in its line, spacing and case as they were", "# mine\n[Sound]\n  MUTE\t=  no  \n; the end\n",
       "# mine\n[Sound]\n  MUTE\t=  yes  \n; the end\n"},
      {"CRLF line ends and a byte-order mark", "\xEF\xBB\xBF[window]\r\nscale = 2\r\n\r\n[sound]\r\nmute = off\r\n",
       "\xEF\xBB\xBF[window]\r\nscale = 2\r\n\r\n[sound]\r\nmute = yes\r\n"},
      {"a setting with no line: at the end of its section", "[sound]\n# just mine\n\n[window]\nscale = 2\n",
       "[sound]\n# just mine\n" + muteLines + "\n[window]\nscale = 2\n"},
      {"no section: one at the end, in the file's line ends", "[window]\r\nscale = 2\r\n",
       "[window]\r\nscale = 2\r\n\r\n[sound]\r\n# yes / no: no sound (Ctrl+M)\r\nmute = yes\r\n"},
      {"no line end at the end", "; mine\n[window]\nscale = 2", "; mine\n[window]\nscale = 2\n\n[sound]\n" + muteLines},
      {"an empty file", "", "[sound]\n" + muteLines},
      {"a section given twice: its last stretch", "[sound]\n[window]\nscale = 1\n[sound]\n; here\n\n",
       "[sound]\n[window]\nscale = 1\n[sound]\n; here\n" + muteLines + "\n"},
      {"bindings as they were", "[keys]\nfire = x,   KP0\n[sound]\nmute = no\n", "[keys]\nfire = x,   KP0\n[sound]\nmute = yes\n"},
  };
  kortest::TempDir dir("settings-edit");
  const std::string path = dir.Path("settings.ini").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Binary mode keeps CR and LF exactly as given, and opening the file again empties it of the
    // previous case's result.
    std::ofstream(path, std::ios::binary) << c.before;
    // A new keeper for each case, so that it reads these bytes and carries no change over from the
    // case before.
    program::SettingsKeeper keeper(path);
    keeper.Keep([](Settings& s) { s.window.mute = true; });
    EXPECT_EQ(kortest::ReadFile(path), c.after);
  }
}

TEST(Settings, AnOlderDamagedFileIsKeptToo) {
  kortest::TempDir dir("settings-bad");
  const fs::path file = dir.Path("settings.ini");
  const char* damaged[] = {"[window]\nscale = one\n", "[window]\nscale = two\n", "[window]\nscale = three\n"};
  const char* kept[] = {"settings.ini.bad", "settings.ini.bad.1", "settings.ini.bad.2"};
  for (int i = 0; i < 3; ++i) {
    // The previous round moved the file away, so each round puts a new damaged one at the same
    // path and the next free name is needed: .bad, then .bad.1, then .bad.2.
    std::ofstream(file, std::ios::binary) << damaged[i];
    testing::internal::CaptureStderr();
    program::LoadSettings(file.string());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("the file kept as ") + (dir.Path(kept[i]).string())), std::string::npos) << said;
  }
  // Contents are compared only after all three rounds, so a later file written over an earlier one
  // would be caught.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kortest::ReadFile(dir.Path(kept[i])), damaged[i]) << kept[i];
  EXPECT_FALSE(fs::exists(file));
}

TEST(Settings, AFileOverTheLimitIsDamagedAndReadNoFurther) {
  kortest::TempDir dir("settings-large");
  const fs::path file = dir.Path("settings.ini");
  {
    std::ofstream out(file, std::ios::binary);
    // This setting lies well inside the part that is read and is valid, yet the load must give
    // scale 0: a file over the limit counts for nothing, not for its beginning.
    out << "[window]\nscale = 2\n";
    const std::string line = "# " + std::string(900, '-') + "\n";
    // Each line is 903 bytes, and 20480 of them make 18493440.
    for (int i = 0; i < 20 * 1024; ++i) out << line;  // 18 MB, of which only the first 64 KiB are read
  }
  // Taken after the block has closed the stream, so all bytes are counted, and before the load
  // moves the file.
  const auto size = fs::file_size(file);
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings(file.string());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded.settings.window.scale, 0);
  EXPECT_NE(said.find("larger than 64 KiB"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // Equal sizes show that the whole file was set aside, not just the 64 KiB that had been read.
  EXPECT_EQ(fs::file_size(dir.Path("settings.ini.bad")), size) << "kept whole";
}

// A file's name and what it holds go into messages with their control bytes as \xNN: a settings
// file cannot drive the terminal.
TEST(Settings, ControlBytesNeverReachTheTerminal) {
  kortest::TempDir dir("settings-bytes");
  struct Case {
    std::string name;
    std::string text;
  };
  // The first case has the control byte in the value, the others in the file's name. The last file
  // is not damaged: x and X are the same key, and the message about binding it twice names the
  // file with its line end.
  const Case cases[] = {
      {"plain.ini", "[window]\nscale = \x1b[2J\n"},
      {"name\x1b[31m.ini", "[window]\nscale = big\n"},
      {"bell\x07.ini", "[window\n"},
      {"line\nend.ini", "[keys]\nfire = x\nleft = X\n"},  // a key bound twice, said
  };
  for (const Case& c : cases) {
    const fs::path file = dir.Path(c.name);
    std::ofstream(file, std::ios::binary) << c.text;
    testing::internal::CaptureStderr();
    program::LoadSettings(file.string());
    const std::string said = testing::internal::GetCapturedStderr();
    // Needed by the check on line ends below: with an empty text both of its sides would be npos
    // and it would pass.
    EXPECT_FALSE(said.empty()) << c.name;
    EXPECT_EQ(said.find_first_of("\x1b\x07"), std::string::npos) << said;
    // The first line end must be the last character, so the one in the file's name has to appear
    // escaped.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_NE(said.find("\\x"), std::string::npos) << said;
  }
}

// One key or button for two game keys: the first binding holds, the second is said, naming both.
TEST(Settings, AKeyBoundToTwoGameKeysIsKeptForTheFirst) {
  kortest::TempDir dir("settings-twice");
  const fs::path file = dir.Path("settings.ini");
  // Four bindings come second: A and x to fire after left, kp0 to up after fire, and b to esc
  // after fire. A counts as the a already bound, whatever its case, and keys and buttons are
  // listed apart.
  std::ofstream(file, std::ios::binary) << "[keys]\nleft = a, x\nfire = A, x, kp0\nup = kp0\n"
                                           "[controller]\nfire = b\nesc = b, back\n";
  testing::internal::CaptureStderr();
  const auto loaded = program::LoadSettings(file.string());
  const std::string said = testing::internal::GetCapturedStderr();
  using Bindings = std::vector<std::pair<std::string, GameKey>>;
  // Only the repeated name is dropped, not its line: fire keeps kp0 and esc keeps back. The
  // message quotes "A" as the player wrote it, while the binding kept is "a".
  EXPECT_EQ(loaded.settings.keys, (Bindings{{"a", GameKey::kLeft}, {"x", GameKey::kLeft}, {"kp0", GameKey::kFire}}));
  EXPECT_EQ(loaded.settings.buttons, (Bindings{{"b", GameKey::kFire}, {"back", GameKey::kEsc}}));
  for (const char* line : {"\"A\" to fire, and to left before it; kept for left", "\"x\" to fire, and to left",
                           "\"kp0\" to up, and to fire", "[controller] binds \"b\" to esc, and to fire"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << " in: " << said;
  }
  // One line for each repeat, four in all, so no clash is passed over and none is said twice.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;
  EXPECT_TRUE(fs::exists(file)) << "the file is no damage: kept as it is";
}
