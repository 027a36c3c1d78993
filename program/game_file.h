// game_file.h -- what the kept games' files share inside program/ beyond game_store.h: the
// calendar of a UTC time, for the table's dates (game_table.cpp), and the check of a kept game's
// lines before the store replays it (game_store.cpp). Both are game_file.cpp's.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace program {

struct Civil {
  int64_t year;
  unsigned month, day, hour, minute, second;
};
// The date and time of `seconds` since 1970-01-01 00:00:00 UTC.
Civil CivilOf(int64_t seconds);

// Every line after the header is one the replay takes: no NUL byte, none over the line cap, each
// well-formed with frame numbers rising, and the last ended by its LF, as Save writes it. The
// reason when not.
std::optional<std::string> RecordingFault(std::string_view text);

}  // namespace program
