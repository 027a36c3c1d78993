// program_data_dirs_test.cpp -- the places the driver and fonts are looked for, in order, and which wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program/data_dirs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using program::DataLookup;

// Checks which folders are searched for the graphics driver, in what order, and which one wins.
// DriverPlaces gets made-up environments and its whole list is compared; the fixture DataDirsTree
// builds real folders, where FindData must settle on the first place holding EGAVGA.BGI as a file.
// FileRoot and NoDriverMessage are then tried on such a search result. Strings turns paths into
// text first, because comparing fs::path values goes element by element and would not notice a
// doubled slash.
std::vector<std::string> Strings(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.string());
  return out;
}

TEST(DataDirs, PlacesInTheirOrderEachOnce) {
  struct Case {
    const char* what;
    DataLookup where;
    std::vector<std::string> want;
  };
  // Each DataLookup is given as current directory, executable, XDG_DATA_HOME, XDG_DATA_DIRS and
  // HOME. An executable adds two places, its own folder and ../share/games/koralimbus. In the row
  // of relative entries, "share::/b/:./c" splits into share, an empty entry, /b/ and ./c, and only
  // /b/ is absolute. In the last row /p//share/ and /p/bin/../share both fold to /p/share, which
  // is listed once.
  const Case cases[] = {
      {"the package's /usr/games, nothing set but HOME: its data in ../share/games",
       {"/home/ola/gry", fs::path("/usr/games/koralimbus"), std::nullopt, std::nullopt, "/home/ola"},
       {"/home/ola/gry/drivers", "/usr/games/drivers", "/usr/share/games/koralimbus/drivers",
        "/home/ola/.local/share/koralimbus/drivers", "/usr/local/share/koralimbus/drivers",
        "/usr/share/koralimbus/drivers"}},
      {"the XDG variables as given, in their order",
       {"/w", fs::path("/opt/kor/bin/koralimbus"), "/x/data", "/a:/b/share", "/home/ola"},
       {"/w/drivers", "/opt/kor/bin/drivers", "/opt/kor/share/games/koralimbus/drivers",
        "/x/data/koralimbus/drivers", "/a/koralimbus/drivers", "/b/share/koralimbus/drivers"}},
      {"started in its own build folder: the current directory is beside the executable",
       {"/src/build", fs::path("/src/build/koralimbus"), "/d", "/e", std::nullopt},
       {"/src/build/drivers", "/src/share/games/koralimbus/drivers", "/d/koralimbus/drivers",
        "/e/koralimbus/drivers"}},
      {"empty variables count as unset",
       {"/w", std::nullopt, "", "", "/root"},
       {"/w/drivers", "/root/.local/share/koralimbus/drivers", "/usr/local/share/koralimbus/drivers",
        "/usr/share/koralimbus/drivers"}},
      {"relative entries are ignored; a relative XDG_DATA_HOME falls back on HOME",
       {"/w", std::nullopt, "data", "share::/b/:./c", "/root"},
       {"/w/drivers", "/root/.local/share/koralimbus/drivers", "/b/koralimbus/drivers"}},
      {"no HOME and no XDG_DATA_HOME: no home data dir",
       {"/w", std::nullopt, std::nullopt, "/s", std::nullopt},
       {"/w/drivers", "/s/koralimbus/drivers"}},
      {"a relative HOME gives no home data dir",
       {"/w", std::nullopt, std::nullopt, "/s", "home"},
       {"/w/drivers", "/s/koralimbus/drivers"}},
      {"dots and doubled slashes are folded before places are compared",
       {"/w", fs::path("/p/bin/./koralimbus"), "/p//share/", "/p/bin/../share", std::nullopt},
       {"/w/drivers", "/p/bin/drivers", "/p/share/games/koralimbus/drivers",
        "/p/share/koralimbus/drivers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole lists are compared, so a missing, extra, repeated or misplaced entry fails.
    EXPECT_EQ(Strings(program::DriverPlaces(c.where)), c.want);
  }
}

// A tree of folders standing for the current directory, the executable's and the data dirs.
class DataDirsTree : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // The folders again, empty but for the executable's place.
  void Fresh() {
    // Only the children go: root_ itself belongs to dir_ and must stay for the next row.
    for (const fs::directory_entry& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    for (const char* dir : {"cwd", "opt/bin", "opt/share/games/koralimbus", "home/.local/share", "sys"})
      fs::create_directories(root_ / dir);
    // XDG_DATA_HOME is left unset, so the home data dir has to come from HOME as
    // home/.local/share.
    where_.currentDir = root_ / "cwd";
    where_.executable = root_ / "opt/bin/koralimbus";
    where_.home = (root_ / "home").string();
    where_.xdgDataDirs = (root_ / "sys").string();
  }

  // A drivers folder in `dir` holding `file`.
  void Put(const std::string& dir, const std::string& file) {
    fs::create_directories(root_ / dir / "drivers");
    // The temporary stream closes at the end of the statement, so the file is on disk before any
    // search. One byte is enough because the search goes by the name and kind of the file and does
    // not look into it.
    std::ofstream(root_ / dir / "drivers" / file) << "x";
  }
  // The result is given relative to root_, so the expected strings do not depend on where the
  // temporary folder lies.
  std::string Found() {
    const program::DataSearch s = program::FindData(where_);
    return s.found ? s.found->lexically_relative(root_).string() : "none";
  }

  // dir_ must stay declared before root_: members are initialized in the order of declaration, and
  // root_ is taken from dir_.
  const kortest::TempDir dir_{"data-dirs"};
  const fs::path root_ = dir_.Root();
  DataLookup where_;
};

TEST_F(DataDirsTree, TheFirstPlaceHoldingTheDriverWins) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // folder, file in its drivers/
    std::string want;
  };
  // In each row with two files the winner is written last, so a win comes from the place and not
  // from being created first.
  const Case cases[] = {
      {"only the system data dir", {{"sys/koralimbus", "EGAVGA.BGI"}}, "sys/koralimbus/drivers"},
      {"the home data dir before the system's",
       {{"sys/koralimbus", "EGAVGA.BGI"}, {"home/.local/share/koralimbus", "EGAVGA.BGI"}},
       "home/.local/share/koralimbus/drivers"},
      {"../share/games/koralimbus before the data dirs",
       {{"home/.local/share/koralimbus", "EGAVGA.BGI"},
        {"opt/share/games/koralimbus", "EGAVGA.BGI"}},
       "opt/share/games/koralimbus/drivers"},
      {"beside the executable before ../share",
       {{"opt/share/games/koralimbus", "EGAVGA.BGI"}, {"opt/bin", "EGAVGA.BGI"}}, "opt/bin/drivers"},
      {"the current directory first", {{"opt/bin", "EGAVGA.BGI"}, {"cwd", "EGAVGA.BGI"}}, "cwd/drivers"},
      {"a drivers folder with fonts but no driver is passed over",
       {{"cwd", "TRIP.CHR"}, {"sys/koralimbus", "EGAVGA.BGI"}}, "sys/koralimbus/drivers"},
      {"nothing anywhere", {{"cwd", "LITT.CHR"}}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the files of earlier rows would stay and win: a driver left in cwd beats every
    // other place.
    Fresh();
    for (const auto& [dir, file] : c.files) Put(dir, file);
    EXPECT_EQ(Found(), c.want);
  }
}

TEST_F(DataDirsTree, AFolderNamedLikeTheDriverIsNoDriver) {
  // A check for mere existence would accept this folder; the search must ask for a file and go on
  // to later places.
  fs::create_directories(root_ / "cwd/drivers/EGAVGA.BGI");
  EXPECT_EQ(Found(), "none");
  Put("opt/share/games/koralimbus", "EGAVGA.BGI");
  EXPECT_EQ(Found(), "opt/share/games/koralimbus/drivers");
}

TEST_F(DataDirsTree, TheFileRootIsTheFolderAboveTheDriversFolder) {
  EXPECT_FALSE(program::FileRoot(program::FindData(where_)));  // none: the current directory stays
  Put("opt/share/games/koralimbus", "EGAVGA.BGI");
  // What was found ends in /drivers; the root is that path with the last part taken off.
  EXPECT_EQ(program::FileRoot(program::FindData(where_)),
            (root_ / "opt/share/games/koralimbus").string());
}

TEST(DataDirs, TheMessageNamesEveryPlaceInOrder) {
  program::DataSearch search;
  search.places = {"/w/drivers", "/usr/share/koralimbus/drivers"};
  EXPECT_EQ(program::NoDriverMessage(search),
            "koralimbus: no graphics driver EGAVGA.BGI in any of the places looked in: /w/drivers, "
            "/usr/share/koralimbus/drivers");
}

TEST(DataDirs, TheMessageShowsControlBytesOfAPathAsHex) {
  program::DataSearch search;
  // A hex escape in a literal runs on through every hex digit, so it matters that [ and / follow
  // these two. The letters of łódź are bytes of 0x80 and above in UTF-8 and must come through
  // unchanged, while 0x1b and 0x7f are written out as four visible characters each.
  search.places = {"/tmp/\x1b[2J\x7f/łódź/drivers"};
  EXPECT_EQ(program::NoDriverMessage(search),
            "koralimbus: no graphics driver EGAVGA.BGI in any of the places looked in: "
            "/tmp/\\x1b[2J\\x7f/łódź/drivers");
}

}  // namespace
