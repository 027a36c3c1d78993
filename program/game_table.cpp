// game_table.cpp -- the best-ten table of the kept games, its rows and the text screen's lines of
// it, for the hosts to draw; the rows come from GameStore::Best (game_store.cpp).
#include "program/game_store.h"

#include <cinttypes>
#include <cstdio>

#include "program/game_file.h"

namespace program {

std::vector<TableRow> Table(const std::vector<KeptGame>& best, const std::string& thisGame) {
  std::vector<TableRow> rows;
  for (const KeptGame& game : best) {
    const Outcome& o = game.header.outcome;
    // The size is read before the row is added, so ranks run from 1 in the order given; equal
    // scores still get different ranks.
    rows.push_back(TableRow{static_cast<int>(rows.size()) + 1, o.score, o.level, game.header.played, o.frames,
                            game.file, game.file == thisGame});
  }
  return rows;
}

std::string FormatLength(uint64_t frames) {
  // Whole seconds only, the rest dropped: 5199 frames are still 0:51. Minutes never carry into
  // hours, so 360000 frames give 60:00.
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
    // Shifted before it is split into fields, so the day can change too: 23:30 UTC with an offset
    // of 3600 shows as 00:30 the next day. One offset serves every row.
    const Civil c = CivilOf(row.played + utcOffset);
    char date[80];
    std::snprintf(date, sizeof date, "%04lld-%02u-%02u %02u:%02u", static_cast<long long>(c.year), c.month, c.day,
                  c.hour, c.minute);
    char line[200];
    // These widths end the columns at 10, 22, 30 and 59, under the headings above; change both
    // together.
    std::snprintf(line, sizeof line, "     %c %3d  %10" PRId32 "  %6d   %-16s  %8s", row.thisGame ? '>' : ' ', row.rank,
                  row.score, row.level, date, FormatLength(row.frames).c_str());
    lines.push_back(line);
  }
  return lines;
}

}  // namespace program
