// game_store.cpp -- the player's kept games: where their folder is, and the store in it: a game
// saved, the games listed, the best ten proven by replay (Verify, game_verify.cpp), the rest
// pruned. A kept game's text is game_file.cpp's; Best's games make the table (game_table.cpp).
#include "program/game_store.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "program/game_file.h"
#include "program/game_store_os.h"
#include "system/system.h"

namespace program {

namespace {

namespace fs = std::filesystem;

// "20270102-164000-000.txt": the date and time played, and a counter for games of one second.
bool GameFileName(const std::string& name) {
  // 19 characters of date, time and three-digit counter plus ".txt" make 23; up to 26 leaves room
  // for a counter of six digits. Write's temporary names begin with a dot and fail the digit test,
  // so List never takes up a half-written game.
  if (name.size() < 23 || name.size() > 26 || name.compare(name.size() - 4, 4, ".txt") != 0) return false;
  for (size_t i = 0; i < name.size() - 4; ++i) {
    const bool dash = i == 8 || i == 15;
    if (dash ? name[i] != '-' : (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

std::string PathIn(const std::string& folder, const std::string& name) {
  return sys::TextOf(sys::PathOf(folder) / sys::PathOf(name));
}

std::string Describe(const Outcome& o) {
  char text[120];
  std::snprintf(text, sizeof text, "score %" PRId32 ", level %d, exit %d after %" PRIu64 " frames", o.score, o.level,
                o.exitCode, o.frames);
  return text;
}

// A file's bytes, at most `cap` + 1 of them, read only when the name leads to a plain file and not
// through a link. The reason in `why` when it cannot be read.
std::optional<std::string> ReadGameFile(const std::string& path, uint64_t cap, std::string& why) {
  // symlink_status looks at the name itself, where status would follow a link to its target.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(sys::PathOf(path), ec);
  if (ec) {
    why = "cannot read it: " + ec.message();
    return std::nullopt;
  }
  if (fs::is_symlink(status)) {
    why = "it is a link";
    return std::nullopt;
  }
  if (!fs::is_regular_file(status)) {
    why = "it is no plain file";
    return std::nullopt;
  }
  // The name may lead to something else by the time it is opened, so the open file is examined
  // again. The error text is made before Close, which could change errno.
  const int fd = sys::OpenForReading(path);
  sys::FileState state;
  if (fd < 0 || !sys::Examine(fd, state)) {
    why = std::string("cannot read it: ") + std::strerror(errno);
    if (fd >= 0) sys::Close(fd);
    return std::nullopt;
  }
  if (!state.regular) {
    why = "it is no plain file";
    sys::Close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  // Reads may come back short, so they go on until the end or past the cap. One byte over the cap
  // is asked for, so that a caller can tell a file of exactly `cap` bytes from a longer one.
  for (;;) {
    const long long got =
        sys::Read(fd, buffer, static_cast<size_t>(std::min<uint64_t>(sizeof buffer, cap + 1 - bytes.size())));
    if (got < 0) {
      why = std::string("cannot read it: ") + std::strerror(errno);
      sys::Close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    if (bytes.size() > cap) break;
  }
  sys::Close(fd);
  return bytes;
}

// More than the longest header that reads, byte-order mark and CRs included.
constexpr uint64_t kHeaderBytes = 256;

std::string TooBig() { return "it is over " + std::to_string(GameStore::kMaxFileBytes >> 20) + " MiB"; }

// In the file clock's own ticks, which is enough since Proven only compares it for equality; 0
// when it cannot be read.
int64_t WriteTime(const fs::path& path) {
  std::error_code ec;
  const auto t = fs::last_write_time(path, ec);
  return ec ? 0 : static_cast<int64_t>(t.time_since_epoch().count());
}

}  // namespace

// ---- Where ----

std::optional<std::string> GamesFolder(const GamesHome& home) {
  // A variable set to nothing counts as not set.
  auto given = [](const std::optional<std::string>& v) { return v && !v->empty(); };
  if (home.windows) {
    if (!given(home.appData)) return std::nullopt;
    std::string base = *home.appData;
    while (base.size() > 1 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    return base + "\\koralimbus\\games";
  }
  std::string base;
  // A relative XDG_DATA_HOME is passed over for HOME. "/data/" gives "/data/koralimbus/games";
  // without it, a HOME of "/home/me/" gives "/home/me/.local/share/koralimbus/games".
  if (given(home.xdgDataHome) && home.xdgDataHome->front() == '/') {
    base = *home.xdgDataHome;
  } else if (given(home.home)) {
    base = *home.home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += "/.local/share";
  } else {
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/koralimbus/games";
}

// ---- The folder ----

GameStore::GameStore(std::string folder, std::string version, Verifier verifier)
    : folder_(std::move(folder)), version_(std::move(version)), verifier_(std::move(verifier)) {}

// told_ keeps the last reason given for each file, so the repeated listings of one save do not
// repeat the message; a new reason replaces the old one and is told.
void GameStore::Refuse(const std::string& file, const std::string& why) {
  auto [it, added] = told_.emplace(file, why);
  if (!added && it->second == why) return;
  it->second = why;
  std::fprintf(stderr, "koralimbus: the kept game %s is left out: %s\n", sys::Printable(PathIn(folder_, file)).c_str(),
               sys::Printable(why).c_str());
}

// Reads only the start of each file, so the scores returned are claims until Proven has replayed
// them.
std::vector<KeptGame> GameStore::List() {
  std::vector<KeptGame> games;
  if (folder_.empty()) return games;
  std::error_code ec;
  fs::directory_iterator it(sys::PathOf(folder_), ec);
  if (ec) return games;  // no folder yet: no games
  std::vector<std::string> names;
  // An error on the way ends the walk, and the names found so far are still used.
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = sys::TextOf(it->path().filename());
    if (GameFileName(name)) names.push_back(name);
  }
  // A directory is walked in no set order; sorting makes the list and its messages come out the
  // same each time.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = PathIn(folder_, name);
    std::string why;
    const auto text = ReadGameFile(path, kHeaderBytes, why);  // the two header lines at most
    if (!text) {
      Refuse(name, why);
      continue;
    }
    // Only the start was read above, so the size of the whole file is asked for separately.
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(sys::PathOf(path), sizeError);
    if (sizeError || size > kMaxFileBytes) {
      Refuse(name, sizeError ? "cannot read it: " + sizeError.message() : TooBig());
      continue;
    }
    const auto header = ParseHeader(*text);
    if (!header) {
      Refuse(name, "its first lines are no kept game's header");
      continue;
    }
    games.push_back(KeptGame{name, *header});
  }
  return games;
}

// Tells whether replaying the file gives the outcome its header claims. A replay is costly, so the
// verdict is kept in proofs_ under the file's name, good or bad, and holds while size and write
// time stay the same.
bool GameStore::Proven(const KeptGame& game) {
  const std::string path = PathIn(folder_, game.file);
  std::error_code ec;
  const uint64_t size = fs::file_size(sys::PathOf(path), ec);
  // Size and time are taken before the file is read and replayed: if it is rewritten meanwhile,
  // the proof carries the older time and the next call judges it anew.
  const int64_t written = WriteTime(sys::PathOf(path));
  if (const auto known = proofs_.find(game.file);
      known != proofs_.end() && !ec && known->second.size == size && known->second.written == written) {
    return known->second.proven;
  }
  auto judged = [&](bool proven) {
    proofs_[game.file] = Proof{ec ? 0 : size, written, proven};
    return proven;
  };
  // Another version may play the same recording differently, so its games are not replayed. Being
  // unproven, they are left out of Best but are not removed by Prune either.
  if (game.header.version != version_) {
    Refuse(game.file, "it was played with version " + game.header.version + ", this is " + version_);
    return judged(false);
  }
  std::string why;
  const auto text = ReadGameFile(path, kMaxFileBytes, why);
  if (!text || text->size() > kMaxFileBytes) {
    Refuse(game.file, text ? TooBig() : why);
    return judged(false);
  }
  // `game` comes from an earlier reading by List; a file replaced since then must not be judged by
  // the old header.
  const auto header = ParseHeader(*text);
  if (!header || header->version != game.header.version || header->played != game.header.played ||
      header->outcome != game.header.outcome) {
    Refuse(game.file, "it changed while it was read");
    return judged(false);
  }
  // The verifier is given the path and not this text, so the lines are checked before it runs.
  if (const auto fault = RecordingFault(*text)) {
    Refuse(game.file, *fault);
    return judged(false);
  }
  // The whole outcome must agree, not the score alone: level, exit code and frames count as well.
  const Outcome replayed = verifier_(path);
  if (replayed != game.header.outcome) {
    Refuse(game.file,
           "its replay gives " + Describe(replayed) + ", not the " + Describe(game.header.outcome) + " it claims");
    return judged(false);
  }
  return judged(true);
}

// Highest score first; of equal scores the game played earlier leads, and the file name settles
// what is left, so the order is always the same.
std::vector<KeptGame> GameStore::Best() {
  std::vector<KeptGame> games = List();
  std::sort(games.begin(), games.end(), [](const KeptGame& a, const KeptGame& b) {
    if (a.header.outcome.score != b.header.outcome.score) return a.header.outcome.score > b.header.outcome.score;
    if (a.header.played != b.header.played) return a.header.played < b.header.played;
    return a.file < b.file;
  });
  std::vector<KeptGame> best;
  for (const KeptGame& game : games) {
    // Games are proven in order of their claims and only until kKept have passed, so lower ones
    // cost no replay here. A game that fails takes no place: the next one moves up.
    if (best.size() == kKept) break;
    if (Proven(game)) best.push_back(game);
  }
  return best;
}

// Keeps the best kKept proven games and the newest kKept by date, whether proven or not. Of the
// others only proven ones are removed; a game that was refused stays on the disk. Returns the
// names removed, newest first.
std::vector<std::string> GameStore::Prune() {
  std::vector<std::string> keep;
  for (const KeptGame& game : Best()) keep.push_back(game.file);
  std::vector<KeptGame> games = List();
  std::sort(games.begin(), games.end(), [](const KeptGame& a, const KeptGame& b) {
    if (a.header.played != b.header.played) return a.header.played > b.header.played;
    return a.file > b.file;
  });
  for (size_t i = 0; i < games.size() && i < kKept; ++i) keep.push_back(games[i].file);
  std::vector<std::string> removed;
  for (const KeptGame& game : games) {
    // Proven comes last because it may replay the game; those to be kept are skipped before that.
    if (std::find(keep.begin(), keep.end(), game.file) != keep.end() || !Proven(game)) continue;
    std::error_code ec;
    // A file already gone gives false without an error, and passes without a message.
    if (fs::remove(sys::PathOf(PathIn(folder_, game.file)), ec)) {
      removed.push_back(game.file);
      // The proof goes with the file, so that a later game of the same name starts without one.
      proofs_.erase(game.file);
    } else if (ec) {
      std::fprintf(stderr, "koralimbus: cannot remove the kept game %s: %s\n",
                   sys::Printable(PathIn(folder_, game.file)).c_str(), ec.message().c_str());
    }
  }
  return removed;
}

// Writes the text under a temporary name and renames it, so that the final name never shows half a
// game. Returns the file's name without its folder, or nothing after printing the reason.
std::optional<std::string> GameStore::Write(std::string_view text, const std::string& stem) {
  auto failed = [&](const std::string& why) -> std::optional<std::string> {
    std::fprintf(stderr, "koralimbus: cannot keep the game in %s: %s\n", sys::Printable(folder_).c_str(), sys::Printable(why).c_str());
    return std::nullopt;
  };
  std::error_code ec;
  fs::create_directories(sys::PathOf(folder_), ec);
  if (ec) return failed(ec.message());
  for (int counter = 0; counter < 1000; ++counter) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%03d", counter);
    const std::string name = stem + suffix + ".txt";
    const std::string path = PathIn(folder_, name);
    // In the same folder as the final name, so that the rename stays within one file system.
    const std::string temporary = PathIn(folder_, "." + name + ".tmp");
    // Looks at the name without following it, so a link that leads nowhere still counts as taken.
    auto taken = [](const std::string& p) {
      std::error_code e;
      return fs::exists(fs::symlink_status(sys::PathOf(p), e));
    };
    if (taken(path)) continue;
    // The temporary name is claimed by making it: a second program saving in the same second
    // finds it there and takes the next counter.
    const int fd = store_os::CreateNew(temporary);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return failed(std::strerror(errno));
    }
    size_t done = 0;
    int error = 0;
    while (done < text.size()) {
      const long long wrote = sys::Write(fd, text.data() + done, text.size() - done);
      if (wrote <= 0) {
        // A write of nothing sets no errno, so it is reported as a full disk instead of being
        // tried forever.
        error = wrote < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<size_t>(wrote);
    }
    // Synced before the rename, so that the final name is not given to bytes still on their way to
    // the disk. Close runs whatever happened before, and the first error is the one reported.
    if (error == 0 && !store_os::Sync(fd)) error = errno;
    if (!sys::Close(fd) && error == 0) error = errno;
    // Another program may have taken the name during the writing, and the rename could replace its
    // game; the next counter is tried instead.
    if (error == 0 && taken(path)) {
      sys::Remove(temporary);
      continue;
    }
    if (error == 0) {
      fs::rename(sys::PathOf(temporary), sys::PathOf(path), ec);
      if (!ec) return name;
    }
    // A temporary file left behind would block this counter for later saves in the same second.
    sys::Remove(temporary);
    return failed(error != 0 ? std::strerror(error) : ec.message());
  }
  return failed("a thousand games were kept in this second already");
}

std::optional<std::string> GameStore::Save(std::string_view recording, const Header& header) {
  if (folder_.empty()) {
    std::fprintf(stderr, "koralimbus: cannot keep the game: no folder for it (no HOME, no APPDATA)\n");
    return std::nullopt;
  }
  std::string text = FormatHeader(header);
  // A header that would not read back would leave the game refused for good, and never pruned.
  const auto back = ParseHeader(text);
  if (!back || back->version != header.version || back->played != header.played || back->outcome != header.outcome) {
    std::fprintf(stderr, "koralimbus: cannot keep the game in %s: its header would not read (%s)\n",
                 sys::Printable(folder_).c_str(), sys::Printable(FormatUtc(header.played) + " " + header.version).c_str());
    return std::nullopt;
  }
  text.append(recording.data(), recording.size());
  // RecordingFault refuses a last line without its LF, so a recording that lacks one gets it here.
  if (!text.empty() && text.back() != '\n') text += '\n';
  // The same cap that List and Proven apply, header included: a larger file would be written only
  // to be refused.
  if (text.size() > kMaxFileBytes) {
    std::fprintf(stderr, "koralimbus: cannot keep the game in %s: its recording is over %u MiB\n",
                 sys::Printable(folder_).c_str(), static_cast<unsigned>(kMaxFileBytes >> 20));
    return std::nullopt;
  }
  // "2027-01-02T16:40:00Z" gives "20270102-164000".
  const std::string utc = FormatUtc(header.played);
  std::string stem;
  // The first 19 characters leave out the Z; of the rest only the digits stay, with the T turned
  // into a dash, which is the form GameFileName expects.
  for (const char ch : utc.substr(0, 19)) {
    if (ch >= '0' && ch <= '9') stem += ch;
    if (ch == 'T') stem += '-';
  }
  auto name = Write(text, stem);
  // Pruning follows a successful write only, so a failed save removes nothing. It may replay
  // several games before Save returns.
  if (name) Prune();
  return name;
}

}  // namespace program
