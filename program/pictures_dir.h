// pictures_dir.h -- where the screenshot key's pictures go without --shot-dir: koralimbus/ in the
// player's pictures folder, as the desktop names it (xdg-user-dirs' user-dirs.dirs), else in
// ~/Pictures.
#pragma once
#include <filesystem>
#include <string>

namespace program {

// The folder, from `home` ($HOME) and `entry`, XDG_PICTURES_DIR's value as user-dirs.dirs holds
// it ("$HOME/Pictures", or an absolute path; empty without one). An entry of another form, or
// one that names the home folder itself (the desktop's way of having no pictures folder), gives
// ~/Pictures. Without a home folder: an absolute entry, else "" (the current folder).
std::string PicturesDir(const std::string& home, const std::string& entry);

// XDG_PICTURES_DIR's value in the user-dirs.dirs file at `file`, unquoted and unescaped, "$HOME"
// left as written; "" when the file or the line is missing or not as xdg-user-dirs writes it.
std::string ReadPicturesEntry(const std::filesystem::path& file);

// The user-dirs.dirs file: in $XDG_CONFIG_HOME (`configHome`) when that is an absolute path,
// else in `home`/.config; "" without either.
std::filesystem::path UserDirsFile(const std::string& configHome, const std::string& home);

// PicturesDir from this process's environment and files.
std::string PicturesDirHere();

}  // namespace program
