// headless_host.cpp -- the host for tests, replays and pictures without a window.
#include "platform/headless/headless_host.h"

#include "platform/exit.h"

void HeadlessHost::Sleep(uint64_t micros) {
  clock_ += micros;
  // Kept apart from the clock because SetClock moves clock_ alone.
  slept_ += micros;
}

void HeadlessHost::WaitForKey() {
  if (supplier_ && supplier_()) return;
  std::fprintf(stderr, "%s\n", endMessage_.c_str());
  throw ProgramExit{exitcode::kReplayEnded};
}

crt::TimeOfDay HeadlessHost::TimeOfDayNow() {
  constexpr uint64_t kDay = 24ull * 60 * 60 * 100;
  // Microseconds become hundredths and wrap at midnight: 12:00:00.00 plus 90,000,000 us is
  // 4,320,000 + 9,000 hundredths, which splits into 12:01:30.00.
  uint64_t hundredths = (((uint64_t{start_.hours} * 60 + start_.minutes) * 60 + start_.seconds) * 100 +
                         start_.hundredths + clock_ / 10000) % kDay;
  crt::TimeOfDay t{};
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  t.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
  t.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
  t.hours = static_cast<uint8_t>(hundredths / 360000);
  return t;
}

void HeadlessHost::Tone(unsigned hz) {
  ++calls_;
  // Must run before tone_ is overwritten; going from 440 straight to 880 counts as a call but not
  // a start.
  if (hz != 0 && tone_ == 0) ++starts_;
  tone_ = hz;
}

bool HeadlessHost::ConsoleOutput(std::string_view bytes) {
  if (mirror_ == nullptr || bytes.empty()) return true;
  // Flushing each write makes an error held back by stdio's buffering show up in this call's
  // result.
  return std::fwrite(bytes.data(), 1, bytes.size(), mirror_) == bytes.size() && std::fflush(mirror_) == 0;
}
