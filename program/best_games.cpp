// best_games.cpp -- the window's games kept after they are played, and the best ten shown when the
// program has ended.
#include "program/best_games.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "program/outputs.h"
#include "services/crt.h"
#include "services/graph.h"
#include "system/system.h"

namespace program {

namespace {

std::string PathIn(const std::string& folder, const std::string& name) {
  return sys::TextOf(sys::PathOf(folder) / sys::PathOf(name));
}

// The wait for the key that closes the table ends on a termination as the game's waits do.
bool NoKeys(void*) {
  if (const int code = sys::TerminationCode()) throw ProgramExit{code};
  return false;
}

}  // namespace

std::optional<GameStore> KeptGamesHere() {
  const auto folder = GamesFolder(GamesHomeHere());
  if (!folder) {
    std::fprintf(stderr, "koralimbus: this game will not be kept: no folder for it (no HOME, no APPDATA)\n");
    return std::nullopt;
  }
  return GameStore(*folder, KOR_VERSION);
}

bool PlaysLive(const Options& options) {
  return !options.headless && options.replayPath.empty() && options.watchGame.empty();
}

std::optional<std::string> LiveCopyPath(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(sys::PathOf(folder), ec);
  if (ec) {
    std::fprintf(stderr, "koralimbus: this game will not be kept: cannot make %s: %s\n", sys::Printable(folder).c_str(),
                 ec.message().c_str());
    return std::nullopt;
  }
  // Two programs started at once each get a name of their own: the clock's count differs.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return PathIn(folder, ".playing-" + std::to_string(now) + ".tmp");
}

std::optional<std::string> KeepLiveGame(GameStore& store, const std::string& copyPath, bool whole, const Outcome& outcome,
                         int64_t played) {
  if (copyPath.empty()) return "";
  std::string recording;
  const bool toKeep = whole && outcome.frames > 0 && outcome.exitCode != exitcode::kReplayEnded &&
                      outcome.exitCode != exitcode::kFrameLimit && outcome.exitCode != exitcode::kOutputFailed;
  if (toKeep) {
    if (std::FILE* in = sys::OpenFile(copyPath, "rb")) {
      char buffer[1 << 14];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) recording.append(buffer, n);
      const bool failed = std::ferror(in) != 0;
      std::fclose(in);
      if (failed) recording.clear();
    }
  }
  // A game the window's closing ended has no end in its recording: its replay would never prove
  // it. Told by replaying the copy as the store will.
  const bool ended = toKeep && !recording.empty() && Verify(copyPath) == outcome;
  sys::Remove(copyPath);
  if (toKeep && !recording.empty() && !ended) return std::nullopt;
  if (!ended) return "";
  Header header;
  header.version = KOR_VERSION;
  header.played = played;
  header.outcome = outcome;
  return store.Save(recording, header).value_or("");
}

std::string KeptPath(const GameStore& store, const std::string& file) { return PathIn(store.Folder(), file); }

namespace {

void DrawTable(const std::vector<std::string>& lines, const std::vector<TableRow>& rows, size_t picked) {
  TextBackground(0);
  ClrScr();
  // The title bar and the rules of the text title, the table in white, this game in yellow.
  TextBackground(2);
  TextColor(15);
  Write(lines[0] + std::string(80 - lines[0].size(), ' '));
  TextBackground(0);
  TextColor(14);
  GotoXY(1, 3);
  Write(std::string(80, '='));
  TextColor(11);
  GotoXY(1, 5);
  Write(lines[2]);
  for (size_t i = 3; i < lines.size(); ++i) {
    TextBackground(i - 3 == picked ? 1 : 0);
    TextColor(rows[i - 3].thisGame ? 14 : 15);
    GotoXY(1, static_cast<int>(i) + 4);
    Write(lines[i] + std::string(lines[i].size() < 64 ? 64 - lines[i].size() : 0, ' '));
  }
  TextBackground(0);
  if (rows.empty()) {
    TextColor(7);
    GotoXY(30, 8);
    Write("Nie ma jeszcze gier.");
  }
  TextColor(14);
  GotoXY(1, 19);
  Write(std::string(80, '='));
  TextColor(7);
  GotoXY(6, 21);
  Write("Strzalki: wybierz   Enter: obejrzyj   S: zapisz   inny klawisz: koniec");
  TextColor(143);
  GotoXY(35, 24);
  Write("- KLAWISZ -");
  TextColor(7);
}

// A copy of the kept game beside the screenshots, under its own name; never over a file there.
void SaveCopy(const GameStore& store, const std::string& file, const std::string& dir) {
  if (!PrepareShotDir(dir)) return;
  const std::string to = PathIn(dir, file);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(sys::PathOf(to), ec))) {
    std::fprintf(stderr, "koralimbus: cannot save %s: there is a file of that name\n", sys::Printable(to).c_str());
    return;
  }
  std::filesystem::copy_file(sys::PathOf(KeptPath(store, file)), sys::PathOf(to), ec);
  if (ec) {
    std::fprintf(stderr, "koralimbus: cannot save %s: %s\n", sys::Printable(to).c_str(), ec.message().c_str());
    return;
  }
  std::printf("%s\n", sys::Printable(to).c_str());
  std::fflush(stdout);
}

}  // namespace

std::optional<std::string> ShowBestGames(GameStore& store, const std::string& thisGame, const std::string& saveDir) {
  const std::vector<TableRow> rows = Table(store.Best(), thisGame);
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const std::vector<std::string> lines = TableText(rows, LocalUtcOffset(now));
  size_t picked = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].thisGame) picked = i;
  }
  std::optional<std::string> watch;
  try {
    if (gfx::Active()) CloseGraph();
    crt::SetKeySource(NoKeys, nullptr);
    for (bool open = true; open;) {
      DrawTable(lines, rows, rows.empty() ? rows.size() : picked);
      const char key = ReadKey();
      if (key == 0) {
        const char scan = ReadKey();
        if (scan == keyboard::scan::kUp && picked > 0) --picked;
        else if (scan == keyboard::scan::kDown && picked + 1 < rows.size()) ++picked;
        else if (scan != keyboard::scan::kUp && scan != keyboard::scan::kDown) open = false;
      } else if ((key == 's' || key == 'S') && !rows.empty()) {
        SaveCopy(store, rows[picked].file, saveDir);
      } else if (key == 13 && !rows.empty()) {
        watch = KeptPath(store, rows[picked].file);
        open = false;
      } else {
        open = false;
      }
    }
  } catch (const ProgramExit&) {
    // The window closed, Ctrl-Break or a termination: the table is left, the game's code stays.
    watch.reset();
  }
  crt::SetKeySource(nullptr, nullptr);
  return watch;
}

}  // namespace program
