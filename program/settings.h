// settings.h -- the player's settings, kept in a small INI file between runs.
#pragma once
#include <cstddef>
#include <cstdio>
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

// The file's limits: a larger file, or a longer line, is damaged.
constexpr size_t kMaxSettingsBytes = 64 * 1024;
constexpr size_t kMaxSettingsLine = 1000;

// What reading the settings gave.
struct LoadedSettings {
  Settings settings;
  bool canSave = true;  // false when the file is there but could not be read: it is left alone
};

// Reads `path`. A missing file gives the defaults silently. A damaged file gives the defaults,
// one "koralimbus:" line on standard error, and is kept as PATH.bad (PATH.bad.1, ... when an
// older one is there); an unreadable one (a folder, no plain file, no permission) gives the
// defaults, the line, and no saving this run, so that nothing of the player's is lost. A key or
// button bound to two game keys is said in one line and kept for the first.
LoadedSettings LoadSettings(const std::string& path);

// Parses the text of a settings file; false with a message naming the line when it is damaged:
// a line that is no blank, comment, [section] or name = value, a control byte, UTF-16 text, a
// setting given twice, an unknown section or name, a value it does not take, a file or a line
// over the limits.
bool ParseSettings(const std::string& text, Settings& out, std::string& error);
// The text of a settings file, with comments saying what each key does.
std::string FormatSettings(const Settings& s);
// `text`, a file ParseSettings takes, with the lines of `rows` saying their values in `w` and
// every other byte as it was: a setting's value is changed in its line; one the file has no line
// for is added, with its comment, at the end of its section (the section at the end of the file
// when it has none), in the file's line ends. False with the reason when `text` is damaged.
bool EditSettings(const std::string& text, const WindowSetup& w, const std::vector<const SettingRow*>& rows,
                  std::string& out, std::string& error);
// Bindings of one key or button to two game keys: the second is left out, a message for each
// ("bind \"a\" to fire, and to left before it; kept for left").
std::vector<std::string> RefuseDoubleBindings(Settings& s);

// Saves `rows` of `s` into the file at `path` as it is now, read again: only their lines change
// (EditSettings); a missing file is written whole as `s`. A link is written through, to what it
// names. The new text goes to a temporary file of its own beside the file, made afresh, and is
// renamed over it, so the file is never seen empty or half written; saves of two programs at
// once take turns. False with a reason in `error` (the file damaged meanwhile is not saved over).
bool SaveSettings(const std::string& path, const Settings& s, const std::vector<const SettingRow*>& rows,
                  std::string& error);
// Every plain setting of `s`.
bool SaveSettings(const std::string& path, const Settings& s, std::string& error);

// What a settings path leads to: links followed to what they name, at most 40 of them.
std::string SettingsTarget(const std::string& path);

// The system's side of saving (config_home_*.cpp): a file made new, never through a link, for
// writing; null with errno when it is there or cannot be made. A lock on a folder that saves into
// it take in turn (-1 where there is none to take); unlocked by UnlockFolder.
std::FILE* CreateNewFile(const std::string& path);
int LockFolder(const std::string& folder);
void UnlockFolder(int lock);

// Names, for messages and the settings file: "left" ... "esc", as kGameKeys has them.
const char* NameOf(GameKey key);
constexpr int kGameKeys = 7;

}  // namespace program
