// time_of_day.h -- the time of day as the PC's clock gave it, in hundredths of a second.
#pragma once
#include <cstdint>

namespace crt {

struct TimeOfDay {
  uint8_t hours, minutes, seconds, hundredths;
};

constexpr uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;

// Hundredths of a second since midnight, and back (wrapping at midnight).
uint32_t HundredthsOf(TimeOfDay t);
TimeOfDay TimeOfDayAt(uint64_t hundredths);

// The computer's local time of day.
TimeOfDay WallClockNow();

}  // namespace crt
