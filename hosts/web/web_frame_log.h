// web_frame_log.h -- the web host's record of its last frames' waits, for tools/perf/page.mjs,
// which reads it through koralimbus_frame_log (web_frame_log.cpp): the game's own time in a frame
// is from the end of one wait to the start of the next. It ships in the page, not only in the
// test build, because the figures are to be those of the page the players get; it costs 16 kB of
// memory and two stores a frame, and nothing in the page reads it.
#pragma once

namespace webframes {

// The last frames' waits on the page's clock, in milliseconds: count and size, then size pairs
// (wait asked for, wait over), frame `count - 1` last, at (count - 1) % size. Doubles all, as
// page.mjs reads them (HEAPF64).
constexpr int kSize = 1024;
struct FrameLog {
  double count = 0, size = kSize;
  double times[2 * kSize] = {};
};

// One frame's wait, from when it was asked for to when it was over.
void Record(double asked, double over);

}  // namespace webframes
