// headless_host.cpp -- the host for tests, replays and pictures without a window.
#include "hosts/headless/headless_host.h"

#include "boundary/exit.h"

void HeadlessHost::Sleep(uint64_t micros) { clock_ += micros; }

void HeadlessHost::WaitForKey() {
  if (supplier_ && supplier_()) return;
  throw ProgramExit{exitcode::kReplayEnded};
}

// The virtual clock counts microseconds, so dividing by 10000 gives hundredths: after
// Sleep(2500000) the time is 250 hundredths past start_.
crt::TimeOfDay HeadlessHost::TimeOfDayNow() { return crt::TimeOfDayAt(crt::HundredthsOf(start_) + clock_ / 10000); }

bool HeadlessHost::ConsoleOutput(std::string_view bytes) {
  if (mirror_ == nullptr || bytes.empty()) return true;
  // Flushing at once lets a failed write show in this call's result.
  return std::fwrite(bytes.data(), 1, bytes.size(), mirror_) == bytes.size() && std::fflush(mirror_) == 0;
}
