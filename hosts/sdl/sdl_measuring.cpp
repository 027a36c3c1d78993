// sdl_measuring.cpp -- the logs for measuring (sdl_measuring.h says what reads them).
#include "hosts/sdl/sdl_measuring.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sdlhost {

namespace {

// The log the environment variable `variable` names, appended to; none when the variable is unset
// or the file cannot be opened (one line says so).
std::FILE* OpenLog(const char* variable, const char* what) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) {
    std::fprintf(stderr, "koralimbus: cannot write the %s %s: %s; going on without it\n", what, path, std::strerror(errno));
  }
  return log;
}

// "seconds microseconds": a time of the monotonic clock and a duration.
void Line(std::FILE* log, Clock::time_point at, Clock::duration d) {
  using std::chrono::duration;
  std::fprintf(log, "%.6f %.0f\n", duration<double>(at.time_since_epoch()).count(),
               duration<double, std::micro>(d).count());
}

}  // namespace

void MeasuringLogs::Open() {
  pictures_ = OpenLog("KORALIMBUS_PICTURE_LOG", "picture log");
  waits_ = OpenLog("KORALIMBUS_WAIT_LOG", "wait log");
}

MeasuringLogs::~MeasuringLogs() {
  if (pictures_ != nullptr) std::fclose(pictures_);
  if (waits_ != nullptr) std::fclose(waits_);
}

void MeasuringLogs::PictureShown(Clock::time_point start, Clock::time_point shown) {
  if (pictures_ == nullptr) return;
  Line(pictures_, shown, shown - start);
  std::fflush(pictures_);
}

void MeasuringLogs::WaitEnded(Clock::time_point end, Clock::time_point deadline) {
  if (waits_ != nullptr) Line(waits_, end, end - deadline);
}

}  // namespace sdlhost
