// settings.h -- the player's settings, kept in a small INI file between runs.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "boundary/window_setup.h"

namespace program {

// The keys the game reads, for bindings: the arrows, Space, Enter and Esc.
enum class GameKey { kLeft, kRight, kUp, kDown, kFire, kEnter, kEsc };

struct Settings {
  // The window, the sound and the stick. The pause while unfocused is the command line's alone:
  // the file has no line for it.
  WindowSetup window;
  // More keys for the game's keys: a key's name ("a", "space", "f5", ...) and what it gives. The
  // game's own keys (the arrows, K M H P, Space, Enter, Esc) always work as well.
  std::vector<std::pair<std::string, GameKey>> keys;
  // Controller buttons by name ("a", "start", "back", ...); the d-pad and the left stick always
  // steer.
  std::vector<std::pair<std::string, GameKey>> buttons = {
      {"a", GameKey::kFire}, {"start", GameKey::kEnter}, {"back", GameKey::kEsc}};
};

// Where the settings live: CONFIG/koralimbus/settings.ini, empty when there is no CONFIG folder.
std::string DefaultSettingsPath();
// The user's folder for settings: $XDG_CONFIG_HOME, else ~/.config (config_home_posix.cpp); the
// build picks the one file for its system.
std::string ConfigHome();

// What reading the settings gave.
struct LoadedSettings {
  Settings settings;
  bool canSave = true;  // false when the file is there but could not be read: it is left alone
};

// Reads `path`. A missing file gives the defaults silently. A damaged file gives the defaults,
// one "koralimbus:" line on standard error, and is kept as PATH.bad; an unreadable one gives the
// defaults, the line, and no saving this run, so that nothing of the player's is lost.
LoadedSettings LoadSettings(const std::string& path);

// Parses the text of a settings file; false with a message naming the line when it is damaged.
bool ParseSettings(const std::string& text, Settings& out, std::string& error);
// The text of a settings file, with comments saying what each key does.
std::string FormatSettings(const Settings& s);

// Writes the settings whole or not at all (a temporary file beside PATH, renamed over it), making
// the folder if need be; false with a reason in `error`.
bool SaveSettings(const std::string& path, const Settings& s, std::string& error);

// Names, for messages and the settings file.
const char* NameOf(GameKey key);

}  // namespace program
