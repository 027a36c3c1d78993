// data_dirs.h -- where the driver and font files are looked for, in order, and the place that holds them.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace program {

// What the look-up needs to know of the machine: main reads it (ThisMachine), tests make it up.
struct DataLookup {
  std::filesystem::path currentDir;                 // absolute
  std::optional<std::filesystem::path> executable;  // the running program's own file, if known
  std::optional<std::string> xdgDataHome;           // the environment's values, as given
  std::optional<std::string> xdgDataDirs;
  std::optional<std::string> home;
};

// The folders named `drivers` that may hold the driver and the fonts, in the order they are
// tried, each once:
//   drivers/ below the current directory, where the game always read them;
//   drivers/ beside the executable (a build tree, an unpacked copy);
//   ../share/games/koralimbus/drivers relative to the executable (an installed copy, any prefix);
//   koralimbus/drivers in $XDG_DATA_HOME (default ~/.local/share), then in each of
//   $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// Relative entries in the XDG variables are ignored, as the XDG base directory rules ask.
std::vector<std::filesystem::path> DriverPlaces(const DataLookup& where);

// What the look-up found: every place tried, and the first that holds the graphics driver
// EGAVGA.BGI as a file (the fonts are then read from there too).
struct DataSearch {
  std::vector<std::filesystem::path> places;
  std::optional<std::filesystem::path> found;
};
DataSearch FindData(const DataLookup& where);

// The folder the graphics services read "drivers\NAME" and "NAME" relative to, for what was
// found; none leaves them on the current directory, as the game always was.
std::optional<std::string> FileRoot(const DataSearch& search);

// The line added after the game's own message when no place holds the driver, naming the places
// in the order they were tried. Control bytes in the paths are shown as \xNN, so that a folder's
// name cannot drive the terminal.
std::string NoDriverMessage(const DataSearch& search);

// The machine as it is now: the current directory and the environment, with the executable given.
DataLookup ThisMachine(std::optional<std::filesystem::path> executable);

}  // namespace program
