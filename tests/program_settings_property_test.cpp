// program_settings_property_test.cpp -- random settings files the player could have written,
// changed at random by two running games at once, each saving into the same file: every file a
// save leaves reads back as what was written, and nothing else the player wrote is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "program/window_settings.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

using program::SettingRow;
using program::Settings;

// A fixed seed, so that a failure is seen again; and a count small enough for two slow
// processors to run it within a few seconds.
constexpr unsigned kSeed = 20270102;
constexpr int kFiles = 60;
constexpr int kSavesEach = 40;  // by each of the two games, on each file

std::string RandomCase(std::mt19937& rng, std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z' && rng() % 3 == 0) c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}
std::string Spaces(std::mt19937& rng) {
  const char* kinds[] = {"", " ", "  ", "\t", " \t "};
  return kinds[rng() % 5];
}
std::string Text(std::mt19937& rng) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz ABC=[]#;:,.-_0123456789";
  std::string s;
  for (auto n = rng() % 30; n > 0; --n) s += kLetters[rng() % (sizeof kLetters - 1)];
  return s;
}

// A value the row takes, in one of its spellings.
std::string RandomValue(std::mt19937& rng, const SettingRow& row) {
  switch (row.kind) {
    case SettingRow::Kind::kYesNo: {
      const char* spellings[] = {"yes", "no", "true", "false", "on", "off", "1", "0"};
      return spellings[rng() % 8];
    }
    case SettingRow::Kind::kWhole:
      return std::to_string(row.low + static_cast<int>(rng() % static_cast<unsigned>(row.high - row.low + 1)));
    case SettingRow::Kind::kSize:
      if (rng() % 4 == 0) return "auto";
      return std::to_string(320 + rng() % 9921) + (rng() % 2 ? "x" : "X") + std::to_string(240 + rng() % 7441);
    case SettingRow::Kind::kChoice: return row.choices[rng() % row.choices.size()];
  }
  return {};
}

// A file the game takes: comments, blank lines, every section (some twice) in any order, names in
// any case, odd spacing, some settings given and some not, bindings; CRLF or LF, a byte-order
// mark or none, a line end at the end or none.
std::string RandomFile(std::mt19937& rng) {
  const std::string eol = rng() % 2 ? "\r\n" : "\n";
  std::string text = rng() % 4 == 0 ? "\xEF\xBB\xBF" : "";
  const auto comment = [&] { text += Spaces(rng) + (rng() % 2 ? "#" : ";") + Text(rng) + eol; };
  const auto blank = [&] { text += Spaces(rng) + eol; };
  if (rng() % 2) comment();
  std::vector<std::string> sections = {"window", "sound", "keys", "controller"};
  std::shuffle(sections.begin(), sections.end(), rng);
  if (rng() % 2) sections.push_back(sections[rng() % 4]);
  std::vector<bool> given(program::SettingRows().size(), false);
  const char* keys[] = {"a", "s", "d", "w", "kp0", "f5", "tab", "lctrl"};
  const char* buttons[] = {"a", "b", "x", "y", "start", "back", "guide"};
  for (const std::string& section : sections) {
    if (rng() % 2) blank();
    text += Spaces(rng) + "[" + Spaces(rng) + RandomCase(rng, section) + Spaces(rng) + "]" + Spaces(rng) + eol;
    for (size_t r = 0; r < given.size(); ++r) {
      const SettingRow& row = program::SettingRows()[r];
      if (row.section != section || given[r] || rng() % 3 == 0) continue;
      given[r] = true;
      if (rng() % 3 == 0) comment();
      text += Spaces(rng) + RandomCase(rng, row.name) + Spaces(rng) + "=" + Spaces(rng) + RandomValue(rng, row) +
              Spaces(rng) + eol;
      if (rng() % 4 == 0) blank();
    }
    // Bindings, each key or button to one game key.
    if (section == "keys" || section == "controller") {
      const bool isKeys = section == "keys";
      const size_t count = isKeys ? std::size(keys) : std::size(buttons);
      for (auto i = rng() % 4; i > 0; --i) {
        const std::string name = isKeys ? keys[(i * 3 + rng() % 2) % count] : buttons[(i * 2 + rng() % 2) % count];
        const char* gameKeys[] = {"left", "right", "up", "down", "fire", "enter", "esc"};
        text += RandomCase(rng, gameKeys[i + 2]) + Spaces(rng) + "=" + Spaces(rng) + name + eol;
      }
    }
    if (rng() % 2) comment();
  }
  if (rng() % 3 == 0 && text.size() >= eol.size()) text.resize(text.size() - eol.size());
  return text;
}

// The lines the game does not write, in order, each with its line end (the last line's aside):
// what must be there, byte for byte, after any number of saves.
std::vector<std::string> PlayersOwn(const std::string& text) {
  std::vector<std::string> own;
  const size_t firstEnd = text.find('\n');
  const std::string eol = firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n" : "\n";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    if (line.back() != '\n') line += eol;  // a save may end the last line
    std::string bare = line;
    while (!bare.empty() && (bare[0] == ' ' || bare[0] == '\t' || bare[0] == '\xEF' || bare[0] == '\xBB' ||
                             bare[0] == '\xBF')) {
      bare.erase(0, 1);
    }
    bool written = false;
    for (const SettingRow& row : program::SettingRows()) {
      std::string lower = bare.substr(0, std::string(row.name).size());
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const std::string comment = "# " + program::ValuesOf(row) + ": " + row.help;
      if ((lower == row.name && bare.find('=') != std::string::npos &&
           bare.substr(std::string(row.name).size()).find_first_not_of(" \t") == bare.find('=') - std::string(row.name).size()) ||
          bare.rfind(comment, 0) == 0) {
        written = true;
      }
    }
    if (!written) own.push_back(line);
  }
  return own;
}

// One game: `saves` changes of its own rows (every other row, from `first`), each saved at once
// and read back at once. What it last wrote of each row goes into `report`; the exit status is
// the number of faults seen.
int Game(const std::string& path, unsigned seed, size_t first, const std::string& report) {
  std::mt19937 rng(seed);
  program::SettingsKeeper keeper(path);
  std::vector<std::string> last(program::SettingRows().size());
  int faults = 0;
  for (int i = 0; i < kSavesEach; ++i) {
    const size_t r = first + 2 * (rng() % ((program::SettingRows().size() - first + 1) / 2));
    const SettingRow& row = program::SettingRows()[r];
    const std::string value = RandomValue(rng, row);
    keeper.Keep([&](Settings& s) {
      std::string wants;
      program::TakeValue(row, value, s.window, wants);
      last[r] = program::ValueOf(row, s.window);
    });
    Settings back;
    std::string error;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty() || !program::ParseSettings(text, back, error) || program::ValueOf(row, back.window) != last[r]) {
      std::fprintf(stderr, "game %zu, save %d: %s reads back as %s (%s)\n", first, i, last[r].c_str(),
                   program::ValueOf(row, back.window).c_str(), error.c_str());
      ++faults;
    }
  }
  std::ofstream out(report);
  for (size_t r = 0; r < last.size(); ++r) out << last[r] << "\n";
  return faults > 255 ? 255 : faults;
}

TEST(SettingsProperty, TwoGamesSavingAtOnceLoseNothing) {
  kortest::TempDir dir("settings-property");
  std::mt19937 rng(kSeed);
  int saves = 0, reads = 0, failures = 0;
  for (int f = 0; f < kFiles; ++f) {
    const std::string path = dir.Path("settings-" + std::to_string(f) + ".ini").string();
    const std::string original = RandomFile(rng);
    std::ofstream(path, std::ios::binary) << original;
    Settings before;
    std::string error;
    ASSERT_TRUE(program::ParseSettings(original, before, error)) << error << " in:\n" << original;
    const unsigned seeds[2] = {static_cast<unsigned>(rng()), static_cast<unsigned>(rng())};
    pid_t games[2];
    for (size_t g = 0; g < 2; ++g) {
      games[g] = fork();
      ASSERT_GE(games[g], 0);
      if (games[g] == 0) _exit(Game(path, seeds[g], g, path + ".game" + std::to_string(g)));
    }
    // Meanwhile the file, read as the next start would, is never empty nor half written.
    int running = 2, status[2] = {0, 0};
    while (running > 0) {
      const std::string text = kortest::ReadFile(path);
      Settings seen;
      ++reads;
      if (text.empty() || !program::ParseSettings(text, seen, error)) {
        ++failures;
        ADD_FAILURE() << "file " << f << " read as " << (text.empty() ? "empty" : error);
      }
      for (size_t g = 0; g < 2; ++g) {
        if (games[g] > 0 && waitpid(games[g], &status[g], WNOHANG) == games[g]) {
          games[g] = 0;
          --running;
        }
      }
    }
    saves += 2 * kSavesEach;
    for (size_t g = 0; g < 2; ++g) {
      const int faults = WIFEXITED(status[g]) ? WEXITSTATUS(status[g]) : 255;
      failures += faults;
      EXPECT_EQ(faults, 0) << "file " << f << ", game " << g;
    }
    // At the end: each row as the game that changed it last wrote it, the others as they were;
    // the bindings as they were; every other line the player wrote, byte for byte.
    const std::string text = kortest::ReadFile(path);
    Settings after;
    ASSERT_TRUE(program::ParseSettings(text, after, error)) << error;
    std::vector<std::string> last[2];
    for (size_t g = 0; g < 2; ++g) {
      std::ifstream in(path + ".game" + std::to_string(g));
      for (std::string line; std::getline(in, line);) last[g].push_back(line);
      ASSERT_EQ(last[g].size(), program::SettingRows().size());
    }
    for (size_t r = 0; r < program::SettingRows().size(); ++r) {
      const SettingRow& row = program::SettingRows()[r];
      const std::string& mine = last[r % 2][r];
      const std::string want = mine.empty() ? program::ValueOf(row, before.window) : mine;
      if (program::ValueOf(row, after.window) != want) ++failures;
      EXPECT_EQ(program::ValueOf(row, after.window), want) << "file " << f << ", " << row.name << ":\n" << text;
    }
    EXPECT_EQ(after.keys, before.keys) << text;
    EXPECT_EQ(after.buttons, before.buttons) << text;
    const bool kept = PlayersOwn(text) == PlayersOwn(original);
    if (!kept) ++failures;
    EXPECT_TRUE(kept) << "file " << f << " before:\n" << original << "\nafter:\n" << text;
  }
  std::printf("settings property: seed %u, %d files, %d saves, %d reads meanwhile, %d failures\n", kSeed, kFiles, saves,
              reads, failures);
}

}  // namespace
