// settings.cpp -- reading the settings with SimpleIni, and writing them whole or not at all.
#include "program/settings.h"

// Plain bytes in and out: names and values are UTF-8, and the same header serves every system;
// the templates are made here, from the header alone.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "system/system.h"

namespace program {

namespace {

namespace fs = std::filesystem;

constexpr const char* kGameKeyNames[] = {"left", "right", "up", "down", "fire", "enter", "esc"};
static_assert(std::size(kGameKeyNames) == kGameKeys);
constexpr const char* kPictureNames[] = {"4:3", "pixel-exact"};  // as WindowSetup::Picture, in order

using Kind = SettingRow::Kind;
using W = WindowSetup;

// In the order they are written, each section's rows together.
const SettingRow kRows[] = {
    {.section = "window", .name = "scale", .kind = Kind::kWhole,
     .help = "the window in steps of 640 x 480; 0: about twice that, smaller if the screen is",
     .whole = &W::scale, .low = 0, .high = W::kMaxScale},
    {.section = "window", .name = "size", .kind = Kind::kSize,
     .help = "the window's size in pixels, in place of the scale"},
    {.section = "window", .name = "fullscreen", .kind = Kind::kYesNo, .help = "start in full screen (Alt+Enter)",
     .yesNo = &W::fullscreen},
    {.section = "window", .name = "picture", .kind = Kind::kChoice,
     .help = "fills the window as a 4:3 monitor, or in whole-number pixels (Ctrl+P)", .choice = &W::picture,
     .choices = kPictureNames},
    {.section = "window", .name = "vsync", .kind = Kind::kYesNo,
     .help = "each picture through SDL's renderer, in step with the display's refresh", .yesNo = &W::vsync},
    {.section = "sound", .name = "mute", .kind = Kind::kYesNo, .help = "no sound (Ctrl+M)", .yesNo = &W::mute},
    {.section = "controller", .name = "deadzone", .kind = Kind::kWhole,
     .help = "how far the left stick must be pushed (of 32767) before it steers", .whole = &W::deadzone, .low = 0,
     .high = W::kMaxDeadzone},
};

const BindingSection kBindingSections[] = {
    {"keys", &Settings::keys, "key names, separated by commas",
     "More keys for the game's keys (left right up down fire enter esc), e.g. left = a"},
    {"controller", &Settings::buttons, "button names, separated by commas",
     "Buttons for fire, enter and esc; the d-pad and the left stick steer"},
};

// The sections in the order they are written.
constexpr const char* kSections[] = {"window", "sound", "keys", "controller"};

bool Bool(std::string_view v, bool& out) {
  if (v == "yes" || v == "true" || v == "on" || v == "1") {
    out = true;
  } else if (v == "no" || v == "false" || v == "off" || v == "0") {
    out = false;
  } else {
    return false;
  }
  return true;
}

bool Int(std::string_view v, int low, int high, int& out) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc{} || end != v.data() + v.size() || n < low || n > high) return false;
  out = n;
  return true;
}

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// "a, space, f5": names of keys or buttons, each a printable character or a lower-case word.
bool Names(std::string_view v, std::vector<std::string>& out) {
  out.clear();
  while (!v.empty()) {
    const size_t comma = v.find(',');
    std::string name = Trimmed(v.substr(0, comma));
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z' && name.size() > 1) c = static_cast<char>(c - 'A' + 'a');
    }
    const bool ok = name.size() == 1 ? name[0] > ' ' && name[0] < 127 : !name.empty() && name.size() <= 20;
    if (!ok) return false;
    for (const char c : name) {
      if (name.size() > 1 && !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    out.push_back(name);
    if (comma == std::string_view::npos) break;
    v.remove_prefix(comma + 1);
  }
  return true;
}

struct Parse {
  Settings* out;
  bool buttonsGiven = false;
  std::string error;
};

// One `name = value` of `section`: false, with the reason in p.error, when the file is damaged.
bool Take(Parse& p, const char* sectionC, const char* nameC, const char* valueC) {
  // Section and setting names in any case; values as written.
  std::string sectionLow(sectionC), nameLow(nameC);
  for (std::string* n : {&sectionLow, &nameLow}) {
    for (char& c : *n) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view section(sectionLow), name(nameLow), value(valueC);
  Settings& s = *p.out;
  // Formatted, not appended: g++ 12 warns wrongly about chains of string appends at -O3.
  const auto bad = [&p, &sectionLow, &nameLow, valueC](const std::string& wants) {
    char message[320];
    std::snprintf(message, sizeof message, "[%.40s] %.40s = %.60s: wants %s", sectionLow.c_str(), nameLow.c_str(),
                  valueC, wants.c_str());
    p.error = message;
    return false;
  };
  for (const SettingRow& row : kRows) {
    if (section != row.section || name != row.name) continue;
    std::string wants;
    return TakeValue(row, value, s.window, wants) ? true : bad(wants);
  }
  for (const BindingSection& b : kBindingSections) {
    if (section != b.section) continue;
    auto& bindings = s.*b.bindings;
    if (b.bindings == &Settings::buttons && !p.buttonsGiven) {
      bindings.clear();  // a file that names buttons names all it wants
      p.buttonsGiven = true;
    }
    for (int k = 0; k < kGameKeys; ++k) {
      if (name != kGameKeyNames[k]) continue;
      std::vector<std::string> names;
      if (!Names(value, names)) return bad("names of keys separated by commas");
      for (const std::string& n : names) bindings.emplace_back(n, static_cast<GameKey>(k));
      return true;
    }
  }
  char message[160];
  std::snprintf(message, sizeof message, "[%.40s] has no setting %.60s", sectionLow.c_str(), nameLow.c_str());
  p.error = message;
  return false;
}

}  // namespace

const char* NameOf(GameKey key) { return kGameKeyNames[static_cast<int>(key)]; }

std::span<const SettingRow> SettingRows() { return kRows; }
std::span<const BindingSection> BindingSections() { return kBindingSections; }

std::string ValueOf(const SettingRow& row, const WindowSetup& w) {
  switch (row.kind) {
    case Kind::kYesNo: return w.*row.yesNo ? "yes" : "no";
    case Kind::kWhole: return std::to_string(w.*row.whole);
    case Kind::kSize: return w.width > 0 ? SizeText(w.width, w.height) : "auto";
    case Kind::kChoice: return row.choices[static_cast<size_t>(w.*row.choice)];
  }
  return {};
}

std::string ValuesOf(const SettingRow& row) {
  switch (row.kind) {
    case Kind::kYesNo: return "yes / no";
    case Kind::kWhole: return std::to_string(row.low) + " to " + std::to_string(row.high);
    case Kind::kSize:
      return "WIDTHxHEIGHT (" + SizeText(W::kMinWidth, W::kMinHeight) + " to " + SizeText(W::kMaxWidth, W::kMaxHeight) +
             ") or auto";
    case Kind::kChoice: {
      std::string values;
      for (size_t i = 0; i < row.choices.size(); ++i) {
        if (i > 0) values += i + 1 == row.choices.size() ? " or " : ", ";
        values += row.choices[i];
      }
      return values;
    }
  }
  return {};
}

bool TakeValue(const SettingRow& row, std::string_view value, WindowSetup& w, std::string& wants) {
  switch (row.kind) {
    case Kind::kYesNo:
      if (Bool(value, w.*row.yesNo)) return true;
      wants = "yes or no";
      return false;
    case Kind::kWhole:
      if (Int(value, row.low, row.high, w.*row.whole)) return true;
      wants = "a whole number from " + ValuesOf(row);
      return false;
    case Kind::kSize: {
      if (value.empty() || value == "auto") {
        w.width = w.height = 0;
        return true;
      }
      const size_t x = value.find_first_of("xX");
      int width = 0, height = 0;
      if (x != std::string_view::npos && Int(value.substr(0, x), W::kMinWidth, W::kMaxWidth, width) &&
          Int(value.substr(x + 1), W::kMinHeight, W::kMaxHeight, height)) {
        w.width = width;
        w.height = height;
        return true;
      }
      wants = "WIDTHxHEIGHT from " + SizeText(W::kMinWidth, W::kMinHeight) + " to " +
              SizeText(W::kMaxWidth, W::kMaxHeight) + ", like 1280x960, or auto";
      return false;
    }
    case Kind::kChoice:
      for (size_t i = 0; i < row.choices.size(); ++i) {
        if (value != row.choices[i]) continue;
        w.*row.choice = static_cast<WindowSetup::Picture>(i);
        return true;
      }
      wants = ValuesOf(row);
      return false;
  }
  return false;
}

std::string LinesOf(const SettingRow& row, const WindowSetup& w) {
  return std::string("# ") + ValuesOf(row) + ": " + row.help + "\n" + row.name + " = " + ValueOf(row, w) + "\n";
}

std::string NamesOf(const std::vector<std::pair<std::string, GameKey>>& bindings, GameKey key) {
  std::string names;
  for (const auto& [name, k] : bindings) {
    if (k != key) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::string DefaultSettingsPath() {
  const std::string home = ConfigHome();
  if (home.empty()) return {};
  return sys::TextOf(sys::PathOf(home) / "koralimbus" / "settings.ini");
}

bool ParseSettings(const std::string& text, Settings& out, std::string& error) {
  CSimpleIniA ini(false, true);  // names in any case; a name may be given more than once
  if (ini.LoadData(text) < 0) {
    error = "not a settings file";
    return false;
  }
  Settings s;
  Parse p{&s, false, {}};
  // In the order of the file, so that bindings keep it and the first fault is the one named.
  CSimpleIniA::TNamesDepend sections;
  ini.GetAllSections(sections);
  sections.sort(CSimpleIniA::Entry::LoadOrder());
  for (const auto& section : sections) {
    CSimpleIniA::TNamesDepend names;
    ini.GetAllKeys(section.pItem, names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& name : names) {
      CSimpleIniA::TNamesDepend values;
      ini.GetAllValues(section.pItem, name.pItem, values);
      values.sort(CSimpleIniA::Entry::LoadOrder());
      for (const auto& value : values) {
        if (!Take(p, section.pItem, name.pItem, value.pItem)) {
          error = p.error;
          return false;
        }
      }
    }
  }
  out = s;
  return true;
}

LoadedSettings LoadSettings(const std::string& path) {
  LoadedSettings loaded;
  std::error_code ec;
  const fs::path file = sys::PathOf(path);
  if (path.empty() || (!fs::exists(file, ec) && !ec)) return loaded;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad() || fs::is_directory(file, ec)) {
    const int err = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "koralimbus: cannot read the settings %s: %s; playing with the defaults, and changes are not saved\n",
                 path.c_str(), fs::is_directory(file, ec) ? std::strerror(EISDIR) : std::strerror(err));
    loaded.canSave = false;
    return loaded;
  }
  std::string error;
  if (ParseSettings(text.str(), loaded.settings, error)) return loaded;
  loaded.settings = Settings{};
  const std::string kept = path + ".bad";
  fs::rename(file, sys::PathOf(kept), ec);
  if (ec) {
    std::fprintf(stderr, "koralimbus: the settings %s are damaged (%s); playing with the defaults, and changes are not saved\n",
                 path.c_str(), error.c_str());
    loaded.canSave = false;
  } else {
    std::fprintf(stderr, "koralimbus: the settings %s are damaged (%s); playing with the defaults, the file kept as %s\n",
                 path.c_str(), error.c_str(), kept.c_str());
  }
  return loaded;
}

std::string FormatSettings(const Settings& s) {
  std::string out =
      "# Koralimbus 2 settings. The game writes this file when a setting is changed in its window;\n"
      "# options on the command line win over it for one run. docs/settings.md lists every key.\n";
  for (const char* section : kSections) {
    out += std::string("\n[") + section + "]\n";
    for (const BindingSection& b : kBindingSections) {
      if (std::strcmp(b.section, section) != 0) continue;
      out += std::string("# ") + b.help + "\n";
      for (int k = 0; k < kGameKeys; ++k) {
        const std::string names = NamesOf(s.*b.bindings, static_cast<GameKey>(k));
        if (!names.empty()) out += std::string(kGameKeyNames[k]) + " = " + names + "\n";
      }
    }
    for (const SettingRow& row : kRows) {
      if (std::strcmp(row.section, section) == 0) out += LinesOf(row, s.window);
    }
  }
  return out;
}

bool SaveSettings(const std::string& path, const Settings& s, std::string& error) {
  std::error_code ec;
  const fs::path target = sys::PathOf(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string temporary = path + ".new";
  std::FILE* f = sys::OpenFile(temporary, "wb");
  if (f == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const std::string text = FormatSettings(s);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = std::strerror(!written ? writeErrno : errno);
    fs::remove(sys::PathOf(temporary), ec);
    return false;
  }
  fs::rename(sys::PathOf(temporary), target, ec);
  if (ec) {
    error = ec.message();
    std::error_code ignored;
    fs::remove(sys::PathOf(temporary), ignored);
    return false;
  }
  return true;
}

}  // namespace program
