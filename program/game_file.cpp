// game_file.cpp -- a kept game's file as text: the two header lines it opens with, their UTC dates,
// and the check that every line after them is one the replay takes. The store (game_store.cpp)
// writes and reads the header and checks the lines; the table (game_table.cpp) shows the dates.
#include "program/game_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "program/game_store.h"
#include "program/recording.h"

namespace program {

namespace {

// ParseHeader compares this line whole, so any change to it makes the games already kept
// unreadable. It opens with '#', as the second header line does, because RecordingFault hands both
// to rec::ParseLine along with the recording.
constexpr std::string_view kFirstLine = "# koralimbus game 1";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// ---- Dates: days since 1970-01-01 and back, for the proleptic Gregorian calendar ----

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so that a leap day comes last in it: January and February
  // belong to the year before.
  y -= m <= 2;
  // Eras are blocks of 400 years, rounded down; taking off 399 first does that for negative years,
  // so -1 falls in era -1.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year with 1 March as 0. 1 April is month 1 here: (153 * 1 + 2) / 5 + 1 - 1 = 31,
  // the length of March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 of them lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01 itself, era 4 and day 135080 give 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, by the same eras and March years; ParseUtc relies on the two
// agreeing.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. The last term serves only the era's final day,
  // 146096, which would otherwise come out as year 400 instead of 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year they were taken from.
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Rounds down where plain division rounds towards zero: -1 / 86400 gives -1, so a moment before
// 1970 falls on the day before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Digits only, no sign, at most `maxDigits` of them, at most `max`.
std::optional<uint64_t> Number(std::string_view text, size_t maxDigits, uint64_t max) {
  // The length is checked before the loop, which keeps the sum from overflowing for the 12 digits
  // callers allow at most. Leading zeros are accepted.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

// The versions a header may carry: 1 to 40 ASCII letters, digits and . - + _ signs. Save reads its
// header back through this, so a game with any other version is not kept.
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
  // `at` and `line` stay as they were when there is no further whole line.
  if (end == std::string_view::npos) return false;
  line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return true;
}

}  // namespace

// Rounding the days down keeps the rest within 0 to 86399 for negative times too: -1 is day -1
// with 86399 left, 1969-12-31 23:59:59.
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

// Takes the whole file, header included, so the line numbers in its reasons are the file's own.
std::optional<std::string> RecordingFault(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  // Without this check NextLine would silently pass over an unended last line.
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
    // No error and no value means a line without a frame; it leaves the order check alone.
    if (!parsed) continue;
    // An equal number is a fault too: 120 after 120 is refused.
    if (last && parsed->frame <= *last) return "line " + std::to_string(number) + ": frame numbers must rise";
    last = parsed->frame;
  }
  return std::nullopt;
}

std::string FormatUtc(int64_t seconds) {
  const Civil c = CivilOf(seconds);
  // A year past 9999 takes five digits, which ParseUtc refuses by length; Save finds that out by
  // reading its header back.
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
  // Number sets only upper bounds, so month 0 and day 0 are caught here.
  if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *month == 0 || *day == 0) {
    return std::nullopt;
  }
  const int64_t days =
      DaysFromCivil(static_cast<int64_t>(*year), static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  // The day goes to a count and back: 31 April returns as 1 May, and the mismatch shows that the
  // date does not exist.
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  if (m != *month || d != *day) return std::nullopt;  // 31 April, 29 February of a common year
  return days * 86400 + static_cast<int64_t>(*hour * 3600 + *minute * 60 + *second);
}

// The order and spacing of the fields must match kKeys in ParseHeader. Values are not checked
// here: a negative score is written, but does not read back.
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
  // Each key after the first begins with the space that ends the value before it, so the fields
  // must come in this order, one space apart.
  static constexpr std::string_view kKeys[] = {"# version=", " played=", " score=", " level=", " exit=", " frames="};
  std::string_view values[6];
  for (size_t i = 0; i < 6; ++i) {
    if (second.substr(0, kKeys[i].size()) != kKeys[i]) return std::nullopt;
    second.remove_prefix(kKeys[i].size());
    const size_t end = std::min(second.find(' '), second.size());
    values[i] = second.substr(0, end);
    second.remove_prefix(end);
  }
  // Anything left after the frames value refuses the header.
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

}  // namespace program
