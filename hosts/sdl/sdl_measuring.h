// sdl_measuring.h -- the window host's logs for measuring, each named by an environment variable
// and appended to; tools/perf/ reads them (startup.sh the picture log, window.sh through
// frame_period.py --waits the wait log) for the figures of docs/PERFORMANCE.md. Their names and
// their lines, two numbers each, are what those tools parse: keep both as they are.
//
//   KORALIMBUS_PICTURE_LOG=FILE  a line for every picture shown: when it was shown, in seconds of
//                                the monotonic clock, and what showing it took, in microseconds;
//                                written at once
//   KORALIMBUS_WAIT_LOG=FILE     a line for every end of a Sleep, the frame's clock in play: when
//                                the wait ended, in seconds of the monotonic clock, and how far
//                                past its deadline, in microseconds; written out as the host closes
//
// Unset or empty, a log is not kept; one that cannot be opened is said in one line, and the game
// plays on without it.
#pragma once
#include <cstdio>

#include "hosts/sdl/sdl_pacing.h"

namespace sdlhost {

class MeasuringLogs {
 public:
  MeasuringLogs() = default;
  ~MeasuringLogs();
  MeasuringLogs(const MeasuringLogs&) = delete;
  MeasuringLogs& operator=(const MeasuringLogs&) = delete;

  // Opens the logs the environment names.
  void Open();
  // A picture went out from `start` to `shown`.
  void PictureShown(Clock::time_point start, Clock::time_point shown);
  // A Sleep meant to end at `deadline` ended at `end`.
  void WaitEnded(Clock::time_point end, Clock::time_point deadline);

 private:
  std::FILE* pictures_ = nullptr;  // KORALIMBUS_PICTURE_LOG
  std::FILE* waits_ = nullptr;     // KORALIMBUS_WAIT_LOG
};

}  // namespace sdlhost
