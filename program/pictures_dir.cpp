// pictures_dir.cpp -- the player's pictures folder, as xdg-user-dirs writes it down.
#include "program/pictures_dir.h"

#include <cstdlib>
#include <fstream>

namespace program {

namespace {

// Works out the screenshot folder as text, without creating or checking it. PicturesDirHere takes
// two environment variables, has UserDirsFile choose the settings file and ReadPicturesEntry pull
// the raw value from it, then PicturesDir turns that value into a path. "$HOME" is expanded only
// in that last step, and a file that cannot be opened simply counts as an empty entry.
constexpr const char* kFolder = "koralimbus";

std::string Joined(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// Unset and empty variables look the same to callers; a null pointer must not reach std::string.
const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string PicturesDir(const std::string& home, const std::string& entry) {
  std::string pictures;
  if (!entry.empty() && entry.front() == '/') {
    pictures = entry;
  } else if (!home.empty() && entry.rfind("$HOME/", 0) == 0) {
    // Dropping five characters keeps the slash: home "/home/u" with "$HOME/Bilder" gives
    // "/home/u/Bilder".
    pictures = home + entry.substr(5);
  }
  // "$HOME" or "$HOME/": the desktop keeps no pictures folder of its own.
  while (pictures.size() > 1 && pictures.back() == '/') pictures.pop_back();
  // Both sides lose their trailing slashes before they are compared: home "/home/u/" with "$HOME/"
  // gives "/home/u//", which must still count as the home folder. A lone "/" is kept.
  std::string homeBare = home;
  while (homeBare.size() > 1 && homeBare.back() == '/') homeBare.pop_back();
  if (pictures.empty() || pictures == homeBare) {
    if (home.empty()) return pictures.empty() ? "" : Joined(pictures, kFolder);
    pictures = Joined(home, "Pictures");
  }
  return Joined(pictures, kFolder);
}

std::string ReadPicturesEntry(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.compare(start, key.size(), key) != 0) continue;
    // The value in double quotes, with the shell's backslash escapes; the last line wins, as
    // when the file is sourced.
    std::string value;
    bool closed = false;
    for (size_t i = start + key.size(); i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        // Only blanks may follow the closing quote; other text there voids the value.
        closed = line.find_first_not_of(" \t", i + 1) == std::string::npos;
        break;
      } else {
        value += line[i];
      }
    }
    // A malformed later line also clears a good earlier one.
    found = closed ? value : "";
  }
  return found;
}

std::filesystem::path UserDirsFile(const std::string& configHome, const std::string& home) {
  if (!configHome.empty() && configHome.front() == '/') return std::filesystem::path(configHome) / "user-dirs.dirs";
  if (!home.empty()) return std::filesystem::path(home) / ".config" / "user-dirs.dirs";
  return {};
}

std::string PicturesDirHere() {
  const std::string home = Env("HOME");
  const std::filesystem::path file = UserDirsFile(Env("XDG_CONFIG_HOME"), home);
  return PicturesDir(home, file.empty() ? "" : ReadPicturesEntry(file));
}

}  // namespace program
