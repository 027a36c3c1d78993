// time_of_day.cpp -- hundredths of a second since midnight, and the computer's own clock.
#include "boundary/time_of_day.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace crt {

uint32_t HundredthsOf(TimeOfDay t) {
  return ((static_cast<uint32_t>(t.hours) * 60u + t.minutes) * 60u + t.seconds) * 100u + t.hundredths;
}

TimeOfDay TimeOfDayAt(uint64_t hundredths) {
  const uint64_t h = hundredths % kHundredthsPerDay;
  return TimeOfDay{static_cast<uint8_t>(h / 360000), static_cast<uint8_t>(h / 6000 % 60),
                   static_cast<uint8_t>(h / 100 % 60), static_cast<uint8_t>(h % 100)};
}

TimeOfDay WallClockNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  // The program has one thread that reads the clock, so the plain, portable call will do.
  std::tm local{};
  if (const std::tm* t = std::localtime(&secs)) local = *t;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // A leap second reads as the second before it.
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(std::min(local.tm_sec, 59)), static_cast<uint8_t>(ms / 10)};
}

}  // namespace crt
