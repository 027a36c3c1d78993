// settings.h -- the player's settings, kept in a small INI file between runs.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boundary/window_setup.h"

namespace program {

// The keys the game reads, for bindings: the arrows, Space, Enter and Esc.
enum class GameKey { kLeft, kRight, kUp, kDown, kFire, kEnter, kEsc };

struct Settings {
  // The window, the sound and the stick, each a row of the table below. The pause while unfocused
  // is the command line's alone: the file has no line for it.
  WindowSetup window;
  // More keys for the game's keys: a key's name ("a", "space", "f5", ...) and what it gives. The
  // game's own keys (the arrows, K M H P, Space, Enter, Esc) always work as well.
  std::vector<std::pair<std::string, GameKey>> keys;
  // Controller buttons by name ("a", "start", "back", ...); the d-pad and the left stick always
  // steer.
  std::vector<std::pair<std::string, GameKey>> buttons = {
      {"a", GameKey::kFire}, {"start", GameKey::kEnter}, {"back", GameKey::kEsc}};
};

// The file's plain settings, one row each: the table reads them, writes them with a comment above
// each, and is what docs/settings.md's table must say (tests/program_settings_docs_test.cpp). A
// setting's default is the one WindowSetup{} has.
struct SettingRow {
  enum class Kind {
    kYesNo,   // yes or no (or true, on, 1; false, off, 0)
    kWhole,   // a whole number from `low` to `high`
    kSize,    // WIDTHxHEIGHT within the window's limits, or auto: the width and the height
    kChoice,  // one of `choices`, the names of the values of `choice` in order
  };
  const char* section;
  const char* name;
  Kind kind;
  const char* help;  // what it does, in the comment written above it
  bool WindowSetup::*yesNo = nullptr;
  int WindowSetup::*whole = nullptr;
  int low = 0, high = 0;
  WindowSetup::Picture WindowSetup::*choice = nullptr;
  std::span<const char* const> choices = {};
};
std::span<const SettingRow> SettingRows();

// The value as the file writes it: "yes", "8000", "1280x960", "auto", "pixel-exact".
std::string ValueOf(const SettingRow& row, const WindowSetup& w);
// The values a row takes, as the comments and docs/settings.md say them: "yes / no", "0 to 16".
std::string ValuesOf(const SettingRow& row);
// Takes `value` as the setting's; false, changing nothing, with what it wants in `wants` ("yes or
// no", "a whole number from 0 to 16") when it is none of its values.
bool TakeValue(const SettingRow& row, std::string_view value, WindowSetup& w, std::string& wants);
// The row's lines in the file, on their own: its comment and "name = value".
std::string LinesOf(const SettingRow& row, const WindowSetup& w);

// The sections of bindings, of a shape of their own: a line per game key, naming the keys or
// buttons that give it.
struct BindingSection {
  const char* section;
  std::vector<std::pair<std::string, GameKey>> Settings::*bindings;
  const char* values;  // what they take, as docs/settings.md says it
  const char* help;    // the comment written under the section's name
};
std::span<const BindingSection> BindingSections();
// The bindings of one game key as the file writes them ("lctrl, kp0"); empty when it has none.
std::string NamesOf(const std::vector<std::pair<std::string, GameKey>>& bindings, GameKey key);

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

// Names, for messages and the settings file: "left" ... "esc", as kGameKeys has them.
const char* NameOf(GameKey key);
constexpr int kGameKeys = 7;

}  // namespace program
