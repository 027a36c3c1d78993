// settings.cpp -- reading the settings line by line, and saving a change into the player's own
// file: only the changed setting's line is touched, every other byte stays as the player wrote it.
// (An INI library reads, but writes its own idea of the file, dropping comments and order; and it
// takes lines the format has not, such as "fullscreen yes", silently. A line is simple enough
// to read here, and the edit needs to know where each line is.)
#include "program/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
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

// Spellings are matched exactly, so "Yes" is refused. On false, `out` keeps its old value.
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

// Takes a decimal number that fills the whole of `v` and lies in [low, high]. Empty text, a
// leading space or plus sign, and a number too large for int all fail, and `out` is written only
// on success.
bool Int(std::string_view v, int low, int high, int& out) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The check of `end` refuses trailing text: for "12px" from_chars succeeds with 12 but stops at
  // the p.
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
  // An empty value is accepted and yields no names. A trailing comma is accepted too, since
  // nothing is left to read after it, but an empty name before a comma, as in "a,,b", is refused.
  out.clear();
  while (!v.empty()) {
    const size_t comma = v.find(',');
    std::string name = Trimmed(v.substr(0, comma));
    for (char& c : name) {
      // Only words are lowered, so "F5" becomes "f5" while a single "A" stays distinct from "a".
      if (c >= 'A' && c <= 'Z' && name.size() > 1) c = static_cast<char>(c - 'A' + 'a');
    }
    // A lone character must be printable ASCII. A space is trimmed away before this and a comma
    // always separates, so neither can be given as itself.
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

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// One line of the file, where it is in the text.
struct FileLine {
  enum Kind { kBlank, kComment, kSection, kSetting };
  Kind kind = kBlank;
  size_t begin = 0, end = 0;  // the line without its line end
  size_t next = 0;            // where the next line begins: after the line end, if it has one
  std::string section;        // in lower case: the section's, or the one a setting is in
  std::string name;           // a setting's, in lower case
  size_t valueBegin = 0, valueEnd = 0;
};

std::string LineNo(size_t i) { return "line " + std::to_string(i + 1) + ": "; }

// The file's lines, each a blank, a comment, a [section] or name = value; false with the first
// line that is none of them, or the file's own fault.
bool SplitLines(std::string_view text, std::vector<FileLine>& lines, std::string& error) {
  lines.clear();
  if (text.size() > kMaxSettingsBytes) {
    error = "larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB";
    return false;
  }
  if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
    error = "UTF-16 text; the game reads UTF-8: save it as UTF-8";
    return false;
  }
  size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte-order mark, kept as it is
  std::string section;
  while (at < text.size()) {
    FileLine line;
    line.begin = at;
    const size_t newline = text.find('\n', at);
    line.end = newline == std::string_view::npos ? text.size() : newline;
    line.next = newline == std::string_view::npos ? text.size() : newline + 1;
    if (line.end > at && newline != std::string_view::npos && text[line.end - 1] == '\r') --line.end;
    const size_t i = lines.size();
    std::string_view content = text.substr(line.begin, line.end - line.begin);
    if (content.size() > kMaxSettingsLine) {
      error = LineNo(i) + "longer than " + std::to_string(kMaxSettingsLine) + " bytes";
      return false;
    }
    for (const unsigned char c : content) {
      if ((c < 0x20 && c != '\t') || c == 0x7F) {
        error = LineNo(i) + "a control byte " + sys::Printable(std::string(1, static_cast<char>(c)));
        return false;
      }
    }
    const std::string trimmed = Trimmed(content);
    line.section = section;
    if (trimmed.empty()) {
      line.kind = FileLine::kBlank;
    } else if (trimmed[0] == '#' || trimmed[0] == ';') {
      line.kind = FileLine::kComment;
    } else if (trimmed[0] == '[') {
      const std::string inside = trimmed.size() >= 2 ? Trimmed(std::string_view(trimmed).substr(1, trimmed.size() - 2)) : "";
      if (trimmed.back() != ']' || inside.empty() || inside.find_first_of("[]") != std::string::npos) {
        error = LineNo(i) + "\"" + sys::Printable(trimmed.substr(0, 60)) + "\" is no [section]";
        return false;
      }
      line.kind = FileLine::kSection;
      section = line.section = Lower(inside);
    } else {
      const size_t eq = content.find('=');
      const std::string name = eq == std::string_view::npos ? "" : Trimmed(content.substr(0, eq));
      if (name.empty()) {
        error = LineNo(i) + "\"" + sys::Printable(trimmed.substr(0, 60)) + "\" is no name = value";
        return false;
      }
      line.kind = FileLine::kSetting;
      line.section = section;
      line.name = Lower(name);
      size_t vb = eq + 1, ve = content.size();
      while (vb < ve && (content[vb] == ' ' || content[vb] == '\t')) ++vb;
      while (ve > vb && (content[ve - 1] == ' ' || content[ve - 1] == '\t')) --ve;
      line.valueBegin = line.begin + vb;
      line.valueEnd = line.begin + ve;
    }
    lines.push_back(std::move(line));
    at = lines.back().next;
  }
  return true;
}

struct Parse {
  Settings* out;
  bool buttonsGiven = false;
  std::vector<int> rowLine;  // the line of each plain setting, -1 before it is given
  std::string error;
};

// One `name = value` of `section`, the file's line `i`: false, with the reason in p.error, when
// the file is damaged.
bool Take(Parse& p, const FileLine& line, std::string_view value, size_t i) {
  const std::string_view section(line.section), name(line.name);
  Settings& s = *p.out;
  // Formatted, not appended: g++ 12 warns wrongly about chains of string appends at -O3.
  const auto bad = [&](const std::string& wants) {
    char message[400];
    std::snprintf(message, sizeof message, "%s[%.40s] %.40s = %.60s: wants %s", LineNo(i).c_str(),
                  sys::Printable(section).c_str(), sys::Printable(name).c_str(), sys::Printable(value).c_str(), wants.c_str());
    p.error = message;
    return false;
  };
  for (size_t r = 0; r < std::size(kRows); ++r) {
    const SettingRow& row = kRows[r];
    if (section != row.section || name != row.name) continue;
    if (p.rowLine[r] >= 0) {
      p.error = LineNo(i) + "[" + row.section + "] " + row.name + " is given twice, first on line " +
                std::to_string(p.rowLine[r] + 1);
      return false;
    }
    p.rowLine[r] = static_cast<int>(i);
    std::string wants;
    return TakeValue(row, value, s.window, wants) ? true : bad(wants);
  }
  for (const BindingSection& b : kBindingSections) {
    if (section != b.section) continue;
    auto& bindings = s.*b.bindings;
    for (int k = 0; k < kGameKeys; ++k) {
      if (name != kGameKeyNames[k]) continue;
      if (b.bindings == &Settings::buttons && !p.buttonsGiven) {
        bindings.clear();  // a file that names buttons names all it wants
        p.buttonsGiven = true;
      }
      std::vector<std::string> names;
      if (!Names(value, names)) return bad("names of keys separated by commas");
      for (const std::string& n : names) bindings.emplace_back(n, static_cast<GameKey>(k));
      return true;
    }
  }
  char message[200];
  std::snprintf(message, sizeof message, "%s[%.40s] has no setting %.60s", LineNo(i).c_str(), sys::Printable(section).c_str(),
                sys::Printable(name).c_str());
  p.error = message;
  return false;
}

bool IsSection(std::string_view name) {
  for (const char* section : kSections) {
    if (name == section) return true;
  }
  return false;
}

// Parses the lines of `text`; the line of each plain setting in `rowLine`.
bool ParseLines(std::string_view text, const std::vector<FileLine>& lines, Settings& out, std::vector<int>& rowLine,
                std::string& error) {
  Settings s;
  Parse p{&s, false, std::vector<int>(std::size(kRows), -1), {}};
  for (size_t i = 0; i < lines.size(); ++i) {
    const FileLine& line = lines[i];
    if (line.kind == FileLine::kSection && !IsSection(line.section)) {
      error = LineNo(i) + "no section [" + sys::Printable(line.section) + "]: the sections are [window], [sound], [keys], " +
              "[controller]";
      return false;
    }
    if (line.kind != FileLine::kSetting) continue;
    if (!Take(p, line, text.substr(line.valueBegin, line.valueEnd - line.valueBegin), i)) {
      error = p.error;
      return false;
    }
  }
  out = s;
  rowLine = p.rowLine;
  return true;
}

// A key's or button's name as the game tells them apart: letters in either case are one key.
std::string SameKey(const std::string& name) {
  return name.size() == 1 ? Lower(name) : name;
}

// Reads at most one byte over the limit of the file at `path`, and closes it again (Windows
// renames no file that is open). False with errno's reason.
bool ReadCapped(const fs::path& file, std::string& text, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  text.assign(kMaxSettingsBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  return true;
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
  std::vector<FileLine> lines;
  std::vector<int> rowLine;
  return SplitLines(text, lines, error) && ParseLines(text, lines, out, rowLine, error);
}

bool EditSettings(const std::string& text, const WindowSetup& w, const std::vector<const SettingRow*>& rows,
                  std::string& out, std::string& error) {
  std::vector<FileLine> lines;
  std::vector<int> rowLine;
  Settings ignored;
  if (!SplitLines(text, lines, error) || !ParseLines(text, lines, ignored, rowLine, error)) return false;
  // In the file's own line ends: those of its first line, else the system's plain one.
  const size_t firstEnd = text.find('\n');
  const std::string eol = firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n" : "\n";
  const auto withEnds = [&eol](const std::string& plain) {
    std::string converted;
    for (const char c : plain) converted += c == '\n' ? eol : std::string(1, c);
    return converted;
  };
  // What goes where: a value in place of another, or new lines after a line.
  std::vector<std::string> valueOf(lines.size()), after(lines.size());
  std::vector<bool> replaced(lines.size(), false);
  std::string atEnd;
  for (const SettingRow* row : rows) {
    const size_t r = static_cast<size_t>(row - kRows);
    if (rowLine[r] >= 0) {
      valueOf[static_cast<size_t>(rowLine[r])] = ValueOf(*row, w);
      replaced[static_cast<size_t>(rowLine[r])] = true;
      continue;
    }
    // At the end of the section's last stretch, after its last line that is no blank, but above
    // comments that open the next section.
    int last = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].section == row->section && lines[i].kind != FileLine::kBlank) last = static_cast<int>(i);
    }
    if (last >= 0 && static_cast<size_t>(last) + 1 < lines.size() && lines[last + 1].kind == FileLine::kSection) {
      while (last > 0 && lines[last].kind == FileLine::kComment) --last;
    }
    if (last >= 0) {
      after[static_cast<size_t>(last)] += withEnds(LinesOf(*row, w));
    } else {
      // A section of its own at the end, or, when another row of it came first, under that one.
      const std::string header = std::string("[") + row->section + "]\n";
      const size_t there = atEnd.find(header);
      if (there == std::string::npos) {
        atEnd += withEnds("\n" + header + LinesOf(*row, w));
      } else {
        const size_t next = atEnd.find(withEnds("\n["), there + 1);
        atEnd.insert(next == std::string::npos ? atEnd.size() : next, withEnds(LinesOf(*row, w)));
      }
    }
  }
  out.clear();
  out.append(text, 0, lines.empty() ? text.size() : lines[0].begin);  // a byte-order mark
  for (size_t i = 0; i < lines.size(); ++i) {
    const FileLine& line = lines[i];
    if (replaced[i]) {
      out.append(text, line.begin, line.valueBegin - line.begin);
      out += valueOf[i];
      out.append(text, line.valueEnd, line.next - line.valueEnd);
    } else {
      out.append(text, line.begin, line.next - line.begin);
    }
    if (!after[i].empty()) {
      if (line.next == line.end) out += eol;  // the last line, with no line end of its own
      out += after[i];
    }
  }
  if (!atEnd.empty()) {
    if (!out.empty() && out.back() != '\n') out += eol;
    out += out.empty() ? atEnd.substr(eol.size()) : atEnd;
  }
  return true;
}

std::vector<std::string> RefuseDoubleBindings(Settings& s) {
  std::vector<std::string> said;
  for (const BindingSection& b : kBindingSections) {
    auto& bindings = s.*b.bindings;
    std::vector<std::pair<std::string, GameKey>> kept;
    for (const auto& binding : bindings) {
      const auto first = std::find_if(kept.begin(), kept.end(), [&binding](const auto& k) {
        return SameKey(k.first) == SameKey(binding.first);
      });
      if (first == kept.end()) {
        kept.push_back(binding);
      } else if (first->second != binding.second) {
        char line[200];
        std::snprintf(line, sizeof line, "[%s] binds \"%s\" to %s, and to %s before it; kept for %s", b.section,
                      sys::Printable(binding.first).c_str(), NameOf(binding.second), NameOf(first->second),
                      NameOf(first->second));
        said.emplace_back(line);
      }
    }
    bindings = kept;
  }
  return said;
}

std::string SettingsTarget(const std::string& path) {
  fs::path p = sys::PathOf(path);
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return sys::TextOf(p);
}

LoadedSettings LoadSettings(const std::string& path) {
  LoadedSettings loaded;
  std::error_code ec;
  const fs::path file = sys::PathOf(path);
  if (path.empty()) return loaded;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return loaded;  // a link to none, too: saves make it
  const auto cannotRead = [&](const std::string& why) {
    std::fprintf(stderr, "koralimbus: cannot read the settings %s: %s; playing with the defaults, and changes are not saved\n",
                 sys::Printable(path).c_str(), why.c_str());
    loaded.canSave = false;
    return loaded;
  };
  if (fs::is_directory(status)) return cannotRead(std::strerror(EISDIR));
  if (!ec && !fs::is_regular_file(status)) return cannotRead("not a plain file");
  std::string text, error;
  if (ec || !ReadCapped(file, text, error)) return cannotRead(ec ? ec.message() : error);
  if (ParseSettings(text, loaded.settings, error)) {
    for (const std::string& line : RefuseDoubleBindings(loaded.settings)) {
      std::fprintf(stderr, "koralimbus: the settings %s: %s\n", sys::Printable(path).c_str(), line.c_str());
    }
    return loaded;
  }
  loaded.settings = Settings{};
  // Set aside under a name no older one has. A link goes itself: what it names is not touched.
  const auto taken = [](const std::string& name) {
    std::error_code unsure;
    return fs::symlink_status(sys::PathOf(name), unsure).type() != fs::file_type::not_found;
  };
  std::string kept = path + ".bad";
  for (int n = 1; n < 1000 && taken(kept); ++n) kept = path + ".bad." + std::to_string(n);
  ec = std::make_error_code(std::errc::file_exists);
  if (!taken(kept)) fs::rename(file, sys::PathOf(kept), ec);
  if (ec) {
    std::fprintf(stderr, "koralimbus: the settings %s are damaged (%s); playing with the defaults, and changes are not saved\n",
                 sys::Printable(path).c_str(), error.c_str());
    loaded.canSave = false;
  } else {
    std::fprintf(stderr, "koralimbus: the settings %s are damaged (%s); playing with the defaults, the file kept as %s\n",
                 sys::Printable(path).c_str(), error.c_str(), sys::Printable(kept).c_str());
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
      // Buttons other than the defaults name each game key the defaults give, with none if need
      // be ("fire ="), so that they read back as they are and not as the defaults.
      const Settings none;
      const auto& defaults = none.*b.bindings;
      const bool ownButtons = b.bindings == &Settings::buttons && s.buttons != defaults;
      for (int k = 0; k < kGameKeys; ++k) {
        const std::string names = NamesOf(s.*b.bindings, static_cast<GameKey>(k));
        if (!names.empty() || (ownButtons && !NamesOf(defaults, static_cast<GameKey>(k)).empty())) {
          out += std::string(kGameKeyNames[k]) + " =" + (names.empty() ? "" : " ") + names + "\n";
        }
      }
    }
    for (const SettingRow& row : kRows) {
      if (std::strcmp(row.section, section) == 0) out += LinesOf(row, s.window);
    }
  }
  return out;
}

bool SaveSettings(const std::string& path, const Settings& s, const std::vector<const SettingRow*>& rows,
                  std::string& error) {
  std::error_code ec;
  const fs::path target = sys::PathOf(SettingsTarget(path));
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::create_directories(folder, ec);
  // One save at a time into the folder: each reads what the one before it wrote.
  struct Lock {
    int held;
    ~Lock() { UnlockFolder(held); }
  } lock{LockFolder(sys::TextOf(folder))};

  std::string text;
  const fs::file_status status = fs::status(target, ec);
  std::optional<fs::perms> perms;
  if (status.type() == fs::file_type::not_found) {
    text = FormatSettings(s);
  } else {
    std::string now;
    if (ec || !fs::is_regular_file(status)) {
      error = ec ? ec.message() : "not a plain file";
      return false;
    }
    if (!ReadCapped(target, now, error)) return false;
    std::string damage;
    if (!EditSettings(now, s.window, rows, text, damage)) {
      error = "the file is damaged now (" + damage + ") and is left as it is";
      return false;
    }
    if (text == now) return true;
    perms = status.permissions();
  }

  // A name of its own, made afresh: never another save's file, nor one a link leads to.
  std::random_device random;
  std::FILE* f = nullptr;
  std::string temporary;
  for (int tries = 0; tries < 100 && f == nullptr; ++tries) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".new-%08x%08x", random(), random());
    temporary = sys::TextOf(target) + suffix;
    f = CreateNewFile(temporary);
    if (f == nullptr && errno != EEXIST) break;
  }
  if (f == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(f) == 0;
  const fs::path temp = sys::PathOf(temporary);
  if (!written || !closed) {
    error = std::strerror(!written ? writeErrno : errno);
    fs::remove(temp, ec);
    return false;
  }
  if (perms) fs::permissions(temp, *perms, ec);  // the player's own, as the file had them
  fs::rename(temp, target, ec);
  if (ec) {
    error = ec.message();
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

bool SaveSettings(const std::string& path, const Settings& s, std::string& error) {
  std::vector<const SettingRow*> rows;
  for (const SettingRow& row : kRows) rows.push_back(&row);
  return SaveSettings(path, s, rows, error);
}

}  // namespace program
