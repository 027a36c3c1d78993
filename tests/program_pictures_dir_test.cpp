// program_pictures_dir_test.cpp -- where the screenshot key's pictures go: the pictures folder
// from what xdg-user-dirs writes, and the file it writes read back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program/pictures_dir.h"
#include "support/temp_dir.h"

namespace {

// PicturesDir works on the raw entry, so a leading "$HOME/" is replaced by the home given here,
// not by the environment's. An entry that is empty, relative or just the home folder falls back to
// Pictures under home, and an empty result means the current folder.
TEST(PicturesDir, FromTheHomeAndTheDesktopsEntry) {
  struct Case {
    const char* what;
    const char* home;
    const char* entry;
    const char* want;
  };
  // One trace: "$HOME/Bilder/" with home /home/ann becomes /home/ann/Bilder, its end slash dropped
  // so that none is doubled, and then gets /koralimbus. "$HOMEPAGE/x" shows that matching the five
  // characters "$HOME" is not enough.
  const Case cases[] = {
      {"no entry", "/home/ann", "", "/home/ann/Pictures/koralimbus"},
      {"in the home folder", "/home/ann", "$HOME/Bilder", "/home/ann/Bilder/koralimbus"},
      {"a folder's slash at the end", "/home/ann", "$HOME/Bilder/", "/home/ann/Bilder/koralimbus"},
      {"elsewhere", "/home/ann", "/srv/photos/ann", "/srv/photos/ann/koralimbus"},
      {"the home folder itself: none of its own", "/home/ann", "$HOME/", "/home/ann/Pictures/koralimbus"},
      {"the home folder without a slash", "/home/ann", "$HOME", "/home/ann/Pictures/koralimbus"},
      {"the home folder written out", "/home/ann/", "/home/ann", "/home/ann/Pictures/koralimbus"},
      {"a relative entry is not the desktop's", "/home/ann", "Pictures", "/home/ann/Pictures/koralimbus"},
      {"another variable is not expanded", "/home/ann", "$HOMEPAGE/x", "/home/ann/Pictures/koralimbus"},
      {"no home, an absolute entry", "", "/srv/photos", "/srv/photos/koralimbus"},
      {"no home, no entry: the current folder", "", "", ""},
      {"no home, $HOME in the entry: the current folder", "", "$HOME/Pictures", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program::PicturesDir(c.home, c.entry), c.want) << c.what;
  }
}

// An absolute config folder wins. An empty or relative one gives way to .config under home, and
// with no home either there is no file to name, hence "".
TEST(PicturesDir, TheUserDirsFileIsInTheConfigFolder) {
  EXPECT_EQ(program::UserDirsFile("/cfg", "/home/ann"), "/cfg/user-dirs.dirs");
  EXPECT_EQ(program::UserDirsFile("", "/home/ann"), "/home/ann/.config/user-dirs.dirs");
  EXPECT_EQ(program::UserDirsFile("relative", "/home/ann"), "/home/ann/.config/user-dirs.dirs");
  EXPECT_EQ(program::UserDirsFile("", ""), "");
}

TEST(PicturesDir, ReadsTheEntryAsXdgUserDirsWritesIt) {
  struct Case {
    const char* what;
    const char* text;
    const char* want;
  };
  // The entry comes back with "$HOME" still in it, as PicturesDir expects, but with its backslash
  // escapes undone. A malformed line gives "", the same as no entry.
  const Case cases[] = {
      {"as written",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "$HOME/Pictures"},
      {"absolute, with spaces", "XDG_PICTURES_DIR=\"/media/my photos\"\n", "/media/my photos"},
      {"escaped quote", "XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\"\"\n", "$HOME/say \"cheese\""},
      {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "$HOME/b"},
      {"indented", "  XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "$HOME/Bilder"},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""},
      {"not there", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
      {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", ""},
      {"something after the quote", "XDG_PICTURES_DIR=\"$HOME/a\" rm\n", ""},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Bilder\n", ""},
      {"a longer name", "XDG_PICTURES_DIRS=\"$HOME/x\"\n", ""},
      {"empty file", "", ""},
  };
  kortest::TempDir dir("pictures-dir");
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before it is read back. Truncating keeps a longer earlier case from leaving its tail behind.
    std::ofstream(dir.Path("user-dirs.dirs"), std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(program::ReadPicturesEntry(dir.Path("user-dirs.dirs")), c.want) << c.what;
  }
  // A missing file reads like one without the entry.
  EXPECT_EQ(program::ReadPicturesEntry(dir.Path("missing")), "");
}

}  // namespace
