// os.h -- the process around the program where systems differ: its arguments, its standard
// streams, its own executable, and where its messages reach the player.
//
// One implementation per system, picked by the build: os_posix.cpp, os_windows.cpp.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace program {

// First thing in main: readies the standard streams and the console, and returns the arguments
// as UTF-8 text.
std::vector<std::string> StartProcess(int argc, char** argv);

// Last thing in main: the exit code to return, once the messages written to standard error have
// reached the player (on Windows without a console: a message box).
int EndProcess(int code);

// The running program's own file, for the data look-up (data_dirs.h); nothing when it cannot be
// told.
std::optional<std::filesystem::path> ExecutablePath(const char* argv0);

// Where the screenshot key's pictures go unless --shot-dir says: on Windows the program's own
// folder when it takes files, else the player's Pictures\koralimbus; elsewhere koralimbus/ in the
// player's pictures folder (pictures_dir.h), or the current folder without a home.
std::string DefaultShotDir();

// True when what the program writes reaches the player only once it ends (Windows, started by a
// double click or a shortcut): an error that stops the game before it shows is said at once.
bool WithoutConsole();

}  // namespace program
