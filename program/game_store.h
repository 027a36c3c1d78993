// game_store.h -- the player's kept games: every game's recording in a folder, the best ten proven
// by replaying them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace program {

// ---- Where the games are kept ----

// What the folder's look-up needs to know of the machine: GamesHomeHere reads it, tests make it up.
struct GamesHome {
  bool windows = false;
  std::optional<std::string> xdgDataHome;  // the environment's values, as given
  std::optional<std::string> home;
  std::optional<std::string> appData;  // %APPDATA%, read wide on Windows
};

// $XDG_DATA_HOME/koralimbus/games (a relative or empty one is ignored: ~/.local/share), on Windows
// %APPDATA%\koralimbus\games. Nothing when the machine gives no such folder.
std::optional<std::string> GamesFolder(const GamesHome& home);

// The machine as it is now (game_store_posix.cpp, game_store_windows.cpp).
GamesHome GamesHomeHere();

// ---- One game ----

// How a game ended: what its header claims, and what a replay of it gives.
struct Outcome {
  int32_t score = 0;    // game::score
  int level = 0;        // the last level reached, game::currentLevel.levelNumber
  int exitCode = 0;     // the program's exit code
  uint64_t frames = 0;  // frames of play, game::FramesPlayed()
  bool operator==(const Outcome&) const = default;
};

// The game as the program has just left it, having ended with `exitCode`.
Outcome OutcomeNow(int exitCode);

// The two comment lines a kept game opens with (docs/recording-format.md, "Kept games").
struct Header {
  std::string version;  // the program's, letters, digits and . - + _ only
  int64_t played = 0;   // when the game was played: seconds since 1970-01-01 00:00:00 UTC
  Outcome outcome;
};
std::string FormatHeader(const Header& header);
// Reads the header at the start of a kept game's text; nothing when it is not one.
std::optional<Header> ParseHeader(std::string_view text);

// "2027-01-02T16:40:00Z" and back; nothing for any other text or a date that does not exist.
std::string FormatUtc(int64_t seconds);
std::optional<int64_t> ParseUtc(std::string_view text);

// Replays a recording headless in-process, as `--headless --replay FILE` would, and says how it
// ended. The services and the game are put back to program start before and after it, and the
// host installed before it is installed again after it, so whatever the caller had shown or
// played is gone: call it between runs, never from inside one, with a host installed. Writes
// nothing (no trace, no recording, no pictures, no console copy) and says nothing itself; a replay
// left waiting for a key ends with exitcode::kReplayEnded, without the run's line about it. A
// malformed file gets the run's own line (exitcode::kUsage): the store checks every line first.
Outcome Verify(const std::string& path);

// ---- The folder ----

// A kept game whose header reads. `file` is its name in the folder.
struct KeptGame {
  std::string file;
  Header header;
};

// The player's kept games in one folder. A game is refused (left out of the table and never
// removed, with one `koralimbus:` line on standard error, once for each store) when it is over
// kMaxFileBytes, when its header does not read, when it was played with another version, when
// a line of it is malformed, over kMaxLineBytes, or holds a NUL byte, when it is cut short, when
// it is a link or no plain file, and when its replay does not end exactly as its header claims.
class GameStore {
 public:
  using Verifier = std::function<Outcome(const std::string& path)>;
  static constexpr uint64_t kMaxFileBytes = 4u << 20;
  static constexpr size_t kMaxLineBytes = 64u << 10;
  static constexpr size_t kKept = 10;  // the best ten and the last ten

  // `version` is the running program's; `verifier` is Verify but where a test stands in for it.
  GameStore(std::string folder, std::string version, Verifier verifier = Verify);

  const std::string& Folder() const { return folder_; }

  // Keeps a recording (the text --record wrote) under a new name, the header before its first
  // line, then prunes. The file is written whole under a temporary name made for it alone and
  // renamed, so the folder never holds part of a game; the folder is made if need be. The new
  // file's name, or nothing with one line when it cannot be written (a full disk, no folder, a
  // recording over kMaxFileBytes).
  std::optional<std::string> Save(std::string_view recording, const Header& header);

  // Every game file in the folder (NAME.txt, NAME as Save makes it) whose header reads, by name:
  // headers only, nothing replayed. Other files are not looked at.
  std::vector<KeptGame> List();

  // The proven games: the best ten, by score, then the earliest played, then the name. Replays
  // from the top claim down until ten are proven; a game whose replay gives another outcome is
  // refused.
  std::vector<KeptGame> Best();

  // Removes every game that is neither among the best ten nor among the last ten played, and only
  // once its replay has proven it: a refused file stays. The names removed.
  std::vector<std::string> Prune();

 private:
  struct Proof {
    uint64_t size = 0;
    int64_t written = 0;
    bool proven = false;
  };
  bool Proven(const KeptGame& game);
  void Refuse(const std::string& file, const std::string& why);
  std::optional<std::string> Write(std::string_view text, const std::string& name);

  std::string folder_;
  std::string version_;
  Verifier verifier_;
  std::map<std::string, Proof> proofs_;      // by file, while it stays the same size and age
  std::map<std::string, std::string> told_;  // the files refused, and why, said once each
};

// ---- The best-ten table, for the hosts to draw ----

struct TableRow {
  int rank = 0;  // 1 to 10
  int32_t score = 0;
  int level = 0;       // the last level reached
  int64_t played = 0;  // seconds since 1970 UTC
  uint64_t frames = 0;
  std::string file;
  bool thisGame = false;  // the game just played
};
// The rows of `best` (Best's order), `thisGame` marking the file of the game just played.
std::vector<TableRow> Table(const std::vector<KeptGame>& best, const std::string& thisGame);

// A length of play at 100 frames a second: "m:ss", e.g. 5120 frames are "0:51".
std::string FormatLength(uint64_t frames);

// The table as the text screen shows it: a title, a line of headings (Nr, PUNKTY, POZIOM, DATA,
// CZAS), then one line per row, none over 80 columns, in plain ASCII. The game just played is
// marked with '>' before its rank. Dates are shown `utcOffset` seconds from UTC ("2027-01-02
// 17:40" for the local time an hour east).
std::vector<std::string> TableText(const std::vector<TableRow>& rows, int64_t utcOffset = 0);

// How far the machine's local time is from UTC at `seconds` (summer time included), for
// TableText; 0 where the system cannot say (game_store_posix.cpp, game_store_windows.cpp).
int64_t LocalUtcOffset(int64_t seconds);

}  // namespace program
