// program_settings_docs_test.cpp -- docs/settings.md says what the settings table does: every
// setting with its section, values and default, nothing the table lacks, and an example that is
// what the game writes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program/settings.h"

namespace {

using program::BindingSection;
using program::Settings;
using program::SettingRow;

std::string Docs() {
  std::ifstream in(KOR_SOURCE_DIR "/docs/settings.md", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A cell as it reads: no backticks, no spaces around it.
std::string Plain(std::string cell) {
  std::string out;
  for (const char c : cell) {
    if (c != '`') out += c;
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

struct DocRow {
  std::string section, setting, values, fallback;
};

// The rows of the table under "## Every setting", a blank section being the one above.
std::vector<DocRow> DocRows(const std::string& docs) {
  std::vector<DocRow> rows;
  std::istringstream in(docs.substr(docs.find("## Every setting")));
  std::string line, section;
  bool inTable = false;
  int seen = 0;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    if (++seen <= 2) continue;  // the heading and the line under it
    std::vector<std::string> cells;
    std::istringstream cellsIn(line.substr(1));
    for (std::string cell; std::getline(cellsIn, cell, '|');) cells.push_back(Plain(cell));
    if (cells.size() < 5) {
      ADD_FAILURE() << "a row of fewer than five cells: " << line;
      continue;
    }
    if (!cells[0].empty()) section = cells[0].substr(1, cells[0].size() - 2);  // "[window]"
    rows.push_back({section, cells[1], cells[2], cells[3]});
  }
  return rows;
}

// The game's keys as the docs list a binding section's settings: "left, right, ..., esc".
std::string GameKeyNames() {
  std::string names;
  for (int k = 0; k < program::kGameKeys; ++k) {
    names += std::string(k > 0 ? ", " : "") + program::NameOf(static_cast<program::GameKey>(k));
  }
  return names;
}

// A binding section's defaults as the docs say them: "fire = a, enter = start, ...", or "none".
std::string DefaultBindings(const BindingSection& b) {
  std::string out;
  for (int k = 0; k < program::kGameKeys; ++k) {
    const auto key = static_cast<program::GameKey>(k);
    const std::string names = program::NamesOf(Settings{}.*b.bindings, key);
    if (!names.empty()) out += (out.empty() ? "" : ", ") + std::string(program::NameOf(key)) + " = " + names;
  }
  return out.empty() ? "none" : out;
}

TEST(SettingsDocs, EverySettingIsDocumentedAsTheTableHasIt) {
  const std::vector<DocRow> docs = DocRows(Docs());
  ASSERT_FALSE(docs.empty()) << "no table under \"## Every setting\" in docs/settings.md";
  std::map<std::string, int> documented;  // "section name": how often
  for (const DocRow& d : docs) {
    SCOPED_TRACE("[" + d.section + "] " + d.setting);
    const std::string where = d.section + " " + d.setting;
    ++documented[where];
    bool found = false;
    for (const SettingRow& row : program::SettingRows()) {
      if (d.section != row.section || d.setting != row.name) continue;
      found = true;
      EXPECT_EQ(d.values, program::ValuesOf(row));
      EXPECT_EQ(d.fallback, program::ValueOf(row, WindowSetup{}));
    }
    for (const BindingSection& b : program::BindingSections()) {
      if (d.section != b.section || d.setting != GameKeyNames()) continue;
      found = true;
      EXPECT_EQ(d.values, b.values);
      EXPECT_EQ(d.fallback, DefaultBindings(b));
    }
    EXPECT_TRUE(found) << "documented, but the settings have no such setting";
  }
  for (const SettingRow& row : program::SettingRows()) {
    EXPECT_EQ(documented[std::string(row.section) + " " + row.name], 1) << "[" << row.section << "] " << row.name;
  }
  for (const BindingSection& b : program::BindingSections()) {
    EXPECT_EQ(documented[std::string(b.section) + " " + GameKeyNames()], 1) << "[" << b.section << "]";
  }
}

// The example is a file as the game writes it: it reads, and writing what it says gives it back.
TEST(SettingsDocs, TheExampleIsWhatTheGameWrites) {
  const std::string docs = Docs();
  const size_t start = docs.find("```ini\n");
  ASSERT_NE(start, std::string::npos) << "no example in docs/settings.md";
  const size_t from = start + 7;
  const std::string example = docs.substr(from, docs.find("```", from) - from);
  Settings s;
  std::string error;
  ASSERT_TRUE(program::ParseSettings(example, s, error)) << error;
  EXPECT_EQ(program::FormatSettings(s), example);
}

}  // namespace
