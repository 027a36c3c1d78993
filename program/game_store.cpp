// game_store.cpp -- the player's kept games: recordings in a folder, the best ten proven by replay.
#include "program/game_store.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "game/game.h"
#include "game/state.h"
#include "hosts/headless/headless_host.h"
#include "program/game_store_os.h"
#include "program/options.h"
#include "program/recording.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "system/system.h"

namespace program {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "# koralimbus game 1";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// ---- Dates: days since 1970-01-01 and back, for the proleptic Gregorian calendar ----

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

struct Civil {
  int64_t year;
  unsigned month, day, hour, minute, second;
};

Civil CivilOf(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, 86400);
  const auto rest = static_cast<unsigned>(seconds - days * 86400);
  Civil c{};
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = rest / 3600;
  c.minute = rest / 60 % 60;
  c.second = rest % 60;
  return c;
}

// Digits only, no sign, at most `maxDigits` of them, at most `max`.
std::optional<uint64_t> Number(std::string_view text, size_t maxDigits, uint64_t max) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

bool VersionText(std::string_view v) {
  if (v.empty() || v.size() > 40) return false;
  return std::all_of(v.begin(), v.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' || ch == '-' ||
           ch == '+' || ch == '_';
  });
}

// The next line of `text` from `at`, without its LF (and a CR before it); false at the end or
// when the line has no LF.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
  const size_t end = text.find('\n', at);
  if (end == std::string_view::npos) return false;
  line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return true;
}

// "20270102-164000-000.txt": the date and time played, and a counter for games of one second.
bool GameFileName(const std::string& name) {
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

// Every line after the header is one the replay takes: no NUL byte, none over the line cap, each
// well-formed with frame numbers rising, and the last ended by its LF, as Save writes it. The
// reason when not.
std::optional<std::string> RecordingFault(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (text.empty() || text.back() != '\n') return "it is cut short: its last line has no end";
  size_t at = 0;
  uint64_t number = 0;
  std::optional<uint64_t> last;
  std::string_view line;
  while (NextLine(text, at, line)) {
    ++number;
    if (line.size() > GameStore::kMaxLineBytes) return "line " + std::to_string(number) + " is too long";
    std::string error;
    const std::optional<rec::Line> parsed =
        rec::ParseLine(number == 1 && line.substr(0, 3) == kBom ? line.substr(3) : line, error);
    if (!error.empty()) return "line " + std::to_string(number) + ": " + error;
    if (!parsed) continue;
    if (last && parsed->frame <= *last) return "line " + std::to_string(number) + ": frame numbers must rise";
    last = parsed->frame;
  }
  return std::nullopt;
}

// More than the longest header that reads, byte-order mark and CRs included.
constexpr uint64_t kHeaderBytes = 256;

std::string TooBig() { return "it is over " + std::to_string(GameStore::kMaxFileBytes >> 20) + " MiB"; }

int64_t WriteTime(const fs::path& path) {
  std::error_code ec;
  const auto t = fs::last_write_time(path, ec);
  return ec ? 0 : static_cast<int64_t>(t.time_since_epoch().count());
}

// A host of the replay's own: nothing shown, no sound, and a wait for a key that no line of the
// recording answers ends the replay without a word.
constexpr int kNoKeyLeft = -1000 - exitcode::kReplayEnded;

class ProofHost : public HeadlessHost {
 public:
  void WaitForKey() override { throw ProgramExit{kNoKeyLeft}; }
};

void ProgramStart() {
  gfx::Reset();
  crt::Reset();
  game::ClearState();
}

}  // namespace

// ---- Where ----

std::optional<std::string> GamesFolder(const GamesHome& home) {
  auto given = [](const std::optional<std::string>& v) { return v && !v->empty(); };
  if (home.windows) {
    if (!given(home.appData)) return std::nullopt;
    std::string base = *home.appData;
    while (base.size() > 1 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    return base + "\\koralimbus\\games";
  }
  std::string base;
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

// ---- One game ----

Outcome OutcomeNow(int exitCode) {
  return Outcome{game::score, game::currentLevel.levelNumber, exitCode, game::FramesPlayed()};
}

std::string FormatUtc(int64_t seconds) {
  const Civil c = CivilOf(seconds);
  char text[80];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(c.year), c.month, c.day,
                c.hour, c.minute, c.second);
  return text;
}

std::optional<int64_t> ParseUtc(std::string_view t) {
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z') {
    return std::nullopt;
  }
  const auto year = Number(t.substr(0, 4), 4, 9999), month = Number(t.substr(5, 2), 2, 12),
             day = Number(t.substr(8, 2), 2, 31), hour = Number(t.substr(11, 2), 2, 23),
             minute = Number(t.substr(14, 2), 2, 59), second = Number(t.substr(17, 2), 2, 59);
  if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *month == 0 || *day == 0) {
    return std::nullopt;
  }
  const int64_t days =
      DaysFromCivil(static_cast<int64_t>(*year), static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  if (m != *month || d != *day) return std::nullopt;  // 31 April, 29 February of a common year
  return days * 86400 + static_cast<int64_t>(*hour * 3600 + *minute * 60 + *second);
}

std::string FormatHeader(const Header& h) {
  char text[200];
  std::snprintf(text, sizeof text, " score=%" PRId32 " level=%d exit=%d frames=%" PRIu64 "\n", h.outcome.score,
                h.outcome.level, h.outcome.exitCode, h.outcome.frames);
  return std::string(kFirstLine) + "\n# version=" + h.version + " played=" + FormatUtc(h.played) + text;
}

std::optional<Header> ParseHeader(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  size_t at = 0;
  std::string_view first, second;
  if (!NextLine(text, at, first) || first != kFirstLine || !NextLine(text, at, second)) return std::nullopt;
  static constexpr std::string_view kKeys[] = {"# version=", " played=", " score=", " level=", " exit=", " frames="};
  std::string_view values[6];
  for (size_t i = 0; i < 6; ++i) {
    if (second.substr(0, kKeys[i].size()) != kKeys[i]) return std::nullopt;
    second.remove_prefix(kKeys[i].size());
    const size_t end = std::min(second.find(' '), second.size());
    values[i] = second.substr(0, end);
    second.remove_prefix(end);
  }
  if (!second.empty() || !VersionText(values[0])) return std::nullopt;
  const auto played = ParseUtc(values[1]);
  const auto score = Number(values[2], 10, INT32_MAX);
  const auto level = Number(values[3], 2, 12);
  const auto exit = Number(values[4], 3, 255);
  const auto frames = Number(values[5], 12, 999999999999);
  if (!played || !score || !level || !exit || !frames) return std::nullopt;
  Header h;
  h.version = std::string(values[0]);
  h.played = *played;
  h.outcome = Outcome{static_cast<int32_t>(*score), static_cast<int>(*level), static_cast<int>(*exit), *frames};
  return h;
}

Outcome Verify(const std::string& path) {
  Host& previous = CurrentHost();
  crt::Reset();  // a tone still sounding stops where it sounds
  ProofHost host;
  SetHost(&host);
  ProgramStart();
  struct PutBack {
    Host& previous;
    ~PutBack() {
      ProgramStart();
      SetHost(&previous);
    }
  } putBack{previous};
  Options options;
  options.replayPath = path == "-" ? "./-" : path;  // a file of that name, never standard input
  int code = Run(options);
  if (code == kNoKeyLeft) code = exitcode::kReplayEnded;
  return OutcomeNow(code);
}

// ---- The folder ----

GameStore::GameStore(std::string folder, std::string version, Verifier verifier)
    : folder_(std::move(folder)), version_(std::move(version)), verifier_(std::move(verifier)) {}

void GameStore::Refuse(const std::string& file, const std::string& why) {
  auto [it, added] = told_.emplace(file, why);
  if (!added && it->second == why) return;
  it->second = why;
  std::fprintf(stderr, "koralimbus: the kept game %s is left out: %s\n", sys::Printable(PathIn(folder_, file)).c_str(),
               sys::Printable(why).c_str());
}

std::vector<KeptGame> GameStore::List() {
  std::vector<KeptGame> games;
  if (folder_.empty()) return games;
  std::error_code ec;
  fs::directory_iterator it(sys::PathOf(folder_), ec);
  if (ec) return games;  // no folder yet: no games
  std::vector<std::string> names;
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = sys::TextOf(it->path().filename());
    if (GameFileName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = PathIn(folder_, name);
    std::string why;
    const auto text = ReadGameFile(path, kHeaderBytes, why);  // the two header lines at most
    if (!text) {
      Refuse(name, why);
      continue;
    }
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

bool GameStore::Proven(const KeptGame& game) {
  const std::string path = PathIn(folder_, game.file);
  std::error_code ec;
  const uint64_t size = fs::file_size(sys::PathOf(path), ec);
  const int64_t written = WriteTime(sys::PathOf(path));
  if (const auto known = proofs_.find(game.file);
      known != proofs_.end() && !ec && known->second.size == size && known->second.written == written) {
    return known->second.proven;
  }
  auto judged = [&](bool proven) {
    proofs_[game.file] = Proof{ec ? 0 : size, written, proven};
    return proven;
  };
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
  const auto header = ParseHeader(*text);
  if (!header || header->version != game.header.version || header->played != game.header.played ||
      header->outcome != game.header.outcome) {
    Refuse(game.file, "it changed while it was read");
    return judged(false);
  }
  if (const auto fault = RecordingFault(*text)) {
    Refuse(game.file, *fault);
    return judged(false);
  }
  const Outcome replayed = verifier_(path);
  if (replayed != game.header.outcome) {
    Refuse(game.file,
           "its replay gives " + Describe(replayed) + ", not the " + Describe(game.header.outcome) + " it claims");
    return judged(false);
  }
  return judged(true);
}

std::vector<KeptGame> GameStore::Best() {
  std::vector<KeptGame> games = List();
  std::sort(games.begin(), games.end(), [](const KeptGame& a, const KeptGame& b) {
    if (a.header.outcome.score != b.header.outcome.score) return a.header.outcome.score > b.header.outcome.score;
    if (a.header.played != b.header.played) return a.header.played < b.header.played;
    return a.file < b.file;
  });
  std::vector<KeptGame> best;
  for (const KeptGame& game : games) {
    if (best.size() == kKept) break;
    if (Proven(game)) best.push_back(game);
  }
  return best;
}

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
    if (std::find(keep.begin(), keep.end(), game.file) != keep.end() || !Proven(game)) continue;
    std::error_code ec;
    if (fs::remove(sys::PathOf(PathIn(folder_, game.file)), ec)) {
      removed.push_back(game.file);
      proofs_.erase(game.file);
    } else if (ec) {
      std::fprintf(stderr, "koralimbus: cannot remove the kept game %s: %s\n",
                   sys::Printable(PathIn(folder_, game.file)).c_str(), ec.message().c_str());
    }
  }
  return removed;
}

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
    const std::string temporary = PathIn(folder_, "." + name + ".tmp");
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
        error = wrote < 0 ? errno : ENOSPC;
        break;
      }
      done += static_cast<size_t>(wrote);
    }
    if (error == 0 && !store_os::Sync(fd)) error = errno;
    if (!sys::Close(fd) && error == 0) error = errno;
    if (error == 0 && taken(path)) {
      sys::Remove(temporary);
      continue;
    }
    if (error == 0) {
      fs::rename(sys::PathOf(temporary), sys::PathOf(path), ec);
      if (!ec) return name;
    }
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
  if (!text.empty() && text.back() != '\n') text += '\n';
  if (text.size() > kMaxFileBytes) {
    std::fprintf(stderr, "koralimbus: cannot keep the game in %s: its recording is over %u MiB\n",
                 sys::Printable(folder_).c_str(), static_cast<unsigned>(kMaxFileBytes >> 20));
    return std::nullopt;
  }
  // "2027-01-02T16:40:00Z" gives "20270102-164000".
  const std::string utc = FormatUtc(header.played);
  std::string stem;
  for (const char ch : utc.substr(0, 19)) {
    if (ch >= '0' && ch <= '9') stem += ch;
    if (ch == 'T') stem += '-';
  }
  auto name = Write(text, stem);
  if (name) Prune();
  return name;
}

// ---- The table ----

std::vector<TableRow> Table(const std::vector<KeptGame>& best, const std::string& thisGame) {
  std::vector<TableRow> rows;
  for (const KeptGame& game : best) {
    const Outcome& o = game.header.outcome;
    rows.push_back(TableRow{static_cast<int>(rows.size()) + 1, o.score, o.level, game.header.played, o.frames,
                            game.file, game.file == thisGame});
  }
  return rows;
}

std::string FormatLength(uint64_t frames) {
  const uint64_t seconds = frames / 100;
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02u", seconds / 60, static_cast<unsigned>(seconds % 60));
  return text;
}

std::vector<std::string> TableText(const std::vector<TableRow>& rows, int64_t utcOffset) {
  std::vector<std::string> lines;
  lines.push_back(std::string(33, ' ') + "NAJLEPSZE GRY");
  lines.push_back("");
  lines.push_back("        Nr      PUNKTY  POZIOM   DATA                  CZAS");
  for (const TableRow& row : rows) {
    const Civil c = CivilOf(row.played + utcOffset);
    char date[80];
    std::snprintf(date, sizeof date, "%04lld-%02u-%02u %02u:%02u", static_cast<long long>(c.year), c.month, c.day,
                  c.hour, c.minute);
    char line[200];
    std::snprintf(line, sizeof line, "     %c %3d  %10" PRId32 "  %6d   %-16s  %8s", row.thisGame ? '>' : ' ', row.rank,
                  row.score, row.level, date, FormatLength(row.frames).c_str());
    lines.push_back(line);
  }
  return lines;
}

}  // namespace program
