// settings_text.cpp -- the text of the settings file: read line by line, written afresh, and a
// change saved into the player's own text, where only the changed setting's line is touched and
// every other byte stays as the player wrote it. (An INI library reads, but writes its own idea of
// the file, dropping comments and order; and it takes lines the format has not, such as
// "fullscreen yes", silently. A line is simple enough to read here, and the edit needs to know
// where each line is.) The file on disk (settings_file.cpp) and the tests call it; the values
// come from the table (settings_table.cpp) and the bindings (settings_bindings.cpp).
#include "program/settings.h"

#include <cstdio>
#include <cstring>

#include "system/system.h"

namespace program {

namespace {

// The sections in the order they are written.
constexpr const char* kSections[] = {"window", "sound", "keys", "controller"};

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
  const std::span<const SettingRow> rows = SettingRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const SettingRow& row = rows[r];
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
  for (const BindingSection& b : BindingSections()) {
    if (section != b.section) continue;
    auto& bindings = s.*b.bindings;
    for (int k = 0; k < kGameKeys; ++k) {
      if (name != NameOf(static_cast<GameKey>(k))) continue;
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
  Parse p{&s, false, std::vector<int>(SettingRows().size(), -1), {}};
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
}  // namespace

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
    const size_t r = static_cast<size_t>(row - SettingRows().data());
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

std::string FormatSettings(const Settings& s) {
  std::string out =
      "# Koralimbus 2 settings. The game writes this file when a setting is changed in its window;\n"
      "# options on the command line win over it for one run. Every setting is described in the\n"
      "# game's documents: /usr/share/doc/koralimbus/settings.md, docs\\settings.txt on Windows.\n";
  for (const char* section : kSections) {
    out += std::string("\n[") + section + "]\n";
    for (const BindingSection& b : BindingSections()) {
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
          out += std::string(NameOf(static_cast<GameKey>(k))) + " =" + (names.empty() ? "" : " ") + names + "\n";
        }
      }
    }
    for (const SettingRow& row : SettingRows()) {
      if (std::strcmp(row.section, section) == 0) out += LinesOf(row, s.window);
    }
  }
  return out;
}

}  // namespace program
