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

bool Size(std::string_view v, int& w, int& h) {
  const size_t x = v.find_first_of("xX");
  return x != std::string_view::npos && Int(v.substr(0, x), WindowSetup::kMinWidth, WindowSetup::kMaxWidth, w) &&
         Int(v.substr(x + 1), WindowSetup::kMinHeight, WindowSetup::kMaxHeight, h);
}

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
  WindowSetup& w = s.window;
  // Formatted, not appended: g++ 12 warns wrongly about chains of string appends at -O3.
  const auto bad = [&p, &sectionLow, &nameLow, valueC](const char* wants) {
    char message[240];
    std::snprintf(message, sizeof message, "[%.40s] %.40s = %.60s: %s", sectionLow.c_str(), nameLow.c_str(), valueC, wants);
    p.error = message;
    return false;
  };
  if (section == "window") {
    if (name == "scale") return Int(value, 0, WindowSetup::kMaxScale, w.scale) ? true : bad("wants a whole number from 0 to 16");
    if (name == "size") {
      if (value.empty() || value == "auto") {
        w.width = w.height = 0;
        return true;
      }
      int width = 0, height = 0;
      if (!Size(value, width, height)) return bad("wants WIDTHxHEIGHT from 320x240 to 10240x7680, like 1280x960, or auto");
      w.width = width;
      w.height = height;
      return true;
    }
    if (name == "fullscreen") return Bool(value, w.fullscreen) ? true : bad("wants yes or no");
    if (name == "vsync") return Bool(value, w.vsync) ? true : bad("wants yes or no");
    if (name == "picture") {
      if (value == "4:3") {
        w.picture = WindowSetup::Picture::kFourThree;
      } else if (value == "pixel-exact") {
        w.picture = WindowSetup::Picture::kPixelExact;
      } else {
        return bad("wants 4:3 or pixel-exact");
      }
      return true;
    }
  } else if (section == "sound") {
    if (name == "mute") return Bool(value, w.mute) ? true : bad("wants yes or no");
  } else if (section == "keys" || section == "controller") {
    if (section == "controller" && name == "deadzone") {
      return Int(value, 0, WindowSetup::kMaxDeadzone, w.deadzone) ? true : bad("wants a whole number from 0 to 32000");
    }
    auto& bindings = section == "keys" ? s.keys : s.buttons;
    if (section == "controller" && !p.buttonsGiven) {
      bindings.clear();  // a file that names buttons names all it wants
      p.buttonsGiven = true;
    }
    for (int k = 0; k < static_cast<int>(std::size(kGameKeyNames)); ++k) {
      if (name != kGameKeyNames[k]) continue;
      std::vector<std::string> names;
      if (!Names(value, names)) return bad("wants names of keys separated by commas");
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
  const WindowSetup& w = s.window;
  std::ostringstream out;
  const auto yesNo = [](bool b) { return b ? "yes" : "no"; };
  const auto bindings = [&out](const std::vector<std::pair<std::string, GameKey>>& list, GameKey key) {
    std::string names;
    for (const auto& [name, k] : list) {
      if (k != key) continue;
      if (!names.empty()) names += ", ";
      names += name;
    }
    if (!names.empty()) out << NameOf(key) << " = " << names << "\n";
  };
  out << "# Koralimbus 2 settings. The game writes this file when a setting is changed in its window;\n"
         "# options on the command line win over it for one run. docs/settings.md lists every key.\n\n"
         "[window]\n"
         "# scale: the window in steps of 640 x 480 (0: about twice that); size: WIDTHxHEIGHT or auto\n"
      << "scale = " << w.scale << "\n"
      << "size = " << (w.width > 0 ? std::to_string(w.width) + "x" + std::to_string(w.height) : "auto") << "\n"
      << "fullscreen = " << yesNo(w.fullscreen) << "\n"
      << "# picture: 4:3 (fills the window as a 4:3 monitor) or pixel-exact (whole-number pixels)\n"
      << "picture = " << (w.picture == WindowSetup::Picture::kPixelExact ? "pixel-exact" : "4:3") << "\n"
      << "vsync = " << yesNo(w.vsync) << "\n\n"
      << "[sound]\nmute = " << yesNo(w.mute) << "\n\n"
      << "[keys]\n# More keys for the game's keys (left right up down fire enter esc), e.g. left = a\n";
  for (int k = 0; k < static_cast<int>(std::size(kGameKeyNames)); ++k) bindings(s.keys, static_cast<GameKey>(k));
  out << "\n[controller]\n# Buttons for fire, enter and esc; the d-pad and the left stick steer\n";
  for (int k = 0; k < static_cast<int>(std::size(kGameKeyNames)); ++k) bindings(s.buttons, static_cast<GameKey>(k));
  out << "deadzone = " << w.deadzone << "\n";
  return out.str();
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
