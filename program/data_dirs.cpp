// data_dirs.cpp -- the places the driver and font files are looked for, and the one that holds them.
#include "program/data_dirs.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "system/system.h"

namespace program {

namespace {

namespace fs = std::filesystem;

// Builds an ordered list of candidate folders, looks in each for the driver file, and turns the
// outcome into a root folder or a message. ThisMachine gathers the surroundings into a DataLookup;
// FindData has DriverPlaces make the list from it and stops at the first hit; FileRoot and
// NoDriverMessage read the resulting DataSearch. DriverPlaces works from its argument alone,
// without touching the disk or the environment.
constexpr const char* kDriverFile = "EGAVGA.BGI";

// An XDG variable's value counts when it is set and not empty.
std::optional<std::string> Given(const std::optional<std::string>& value) {
  if (value && !value->empty()) return value;
  return std::nullopt;
}

// Normalising first makes two spellings of one folder compare equal: /opt/bin/../share becomes
// /opt/share. It works on the text alone and follows no links. A repeat is dropped, so the first
// mention keeps its rank.
void AddPlace(std::vector<fs::path>& places, const fs::path& dir) {
  const fs::path place = dir.lexically_normal();
  if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
}

void AddDataDir(std::vector<fs::path>& places, const std::string& dir) {
  const fs::path base(dir);
  if (base.is_absolute()) AddPlace(places, base / "koralimbus" / "drivers");
}

}  // namespace

std::vector<fs::path> DriverPlaces(const DataLookup& where) {
  std::vector<fs::path> places;
  // Windows (its paths are written with backslashes): the folder unpacked or installed holds
  // drivers\ beside the program; the current folder is the one a command prompt was in. No other
  // folder is trusted, least of all a \share at the root of a drive, which any user may make.
  if constexpr (fs::path::preferred_separator == '\\') {
    if (where.executable) AddPlace(places, where.executable->parent_path() / "drivers");
    AddPlace(places, where.currentDir / "drivers");
    return places;
  }
  AddPlace(places, where.currentDir / "drivers");
  if (where.executable) {
    const fs::path dir = where.executable->parent_path();
    AddPlace(places, dir / "drivers");
    // An installed copy keeps its data where Debian's games keep theirs, beside bin/ or games/.
    AddPlace(places, dir / ".." / "share" / "games" / "koralimbus" / "drivers");
  }

  const std::optional<std::string> dataHome = Given(where.xdgDataHome);
  if (dataHome && fs::path(*dataHome).is_absolute()) {
    AddDataDir(places, *dataHome);
  } else if (const auto home = Given(where.home)) {
    AddDataDir(places, *home + "/.local/share");
  }

  const std::string dataDirs = Given(where.xdgDataDirs).value_or("/usr/local/share:/usr/share");
  size_t from = 0;
  while (from <= dataDirs.size()) {
    size_t to = dataDirs.find(':', from);
    if (to == std::string::npos) to = dataDirs.size();
    AddDataDir(places, dataDirs.substr(from, to - from));
    from = to + 1;
  }
  return places;
}

DataSearch FindData(const DataLookup& where) {
  DataSearch search;
  search.places = DriverPlaces(where);
  for (const fs::path& place : search.places) {
    // With an error_code, a folder that cannot be examined gives false instead of throwing, and
    // the search goes on.
    std::error_code ec;
    if (fs::is_regular_file(place / kDriverFile, ec)) {
      search.found = place;
      break;
    }
  }
  return search;
}

std::optional<std::string> FileRoot(const DataSearch& search) {
  if (!search.found) return std::nullopt;
  return sys::TextOf(search.found->parent_path());
}

std::string NoDriverMessage(const DataSearch& search) {
  std::string line = "koralimbus: no graphics driver ";
  line += kDriverFile;
  line += " in any of the places looked in:";
  const char* separator = " ";
  for (const fs::path& place : search.places) {
    line += separator;
    separator = ", ";
    line += sys::Printable(sys::TextOf(place));
  }
  return line;
}

DataLookup ThisMachine(std::optional<fs::path> executable) {
  auto env = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  DataLookup where;
  // Should the current directory be unavailable, current_path gives an empty path here rather than
  // throwing.
  std::error_code ec;
  where.currentDir = fs::current_path(ec);
  where.executable = std::move(executable);
  where.xdgDataHome = env("XDG_DATA_HOME");
  where.xdgDataDirs = env("XDG_DATA_DIRS");
  where.home = env("HOME");
  return where;
}

}  // namespace program
