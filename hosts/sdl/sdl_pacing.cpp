// sdl_pacing.cpp -- the window host's waits: on time, the pictures at the display's refresh, the
// events gathered in the last slice.
#include "hosts/sdl/sdl_pacing.h"

#include <algorithm>
#include <thread>

namespace sdlhost {

Clock::time_point Pacer::Sleep(uint64_t micros, Paced& host) {
  host.Hold();
  Clock::time_point deadline = Clock::now() + std::chrono::microseconds(micros);
  host.ShowPicture();
  bool gathered = false;  // the events of the last slice
  Clock::time_point lastGathered = Clock::now();
  for (;;) {
    const Clock::time_point t = Clock::now();
    if (pending_ && t >= lastPresent_ + gap_ && ShowsWithin(deadline)) host.ShowPicture();
    // The events: once, in the last slice, which is as long as gathering them takes, and now
    // and then in a long wait.
    const Clock::time_point lastSlice = deadline - gatherCost_;
    const bool inLastSlice = !gathered && t >= lastSlice;
    if (inLastSlice || t - lastGathered >= kLongestNap) {
      host.Gather();
      const Clock::time_point done = Clock::now();
      if (inLastSlice) {
        gathered = true;
        gatherCost_ = (gatherCost_ * 7 + std::min<Clock::duration>(done - t, kLongestSlice)) / 8;
      }
      lastGathered = done;
      deadline += host.Hold();
      continue;
    }
    if (t >= deadline) break;
    Clock::time_point until = std::min(gathered ? deadline : lastSlice, lastGathered + kLongestNap);
    if (pending_ && ShowsWithin(deadline)) until = std::min(until, std::max(t, lastPresent_ + gap_));
    NapUntil(until);
  }
  Waited();
  return deadline;
}

bool Pacer::Due(Clock::time_point t, bool force) {
  if (!force && t - lastPresent_ < gap_) {
    pending_ = true;
    return false;
  }
  pending_ = false;
  return true;
}

void Pacer::Shown(Clock::time_point t, Clock::time_point shown) {
  lastPresent_ = t;
  presentCost_ = (presentCost_ * 7 + (shown - t)) / 8;
}

void Pacer::Sent(Clock::time_point t) {
  lastPresent_ = t;
  pending_ = false;
}

// Sleeps until `until`: aimed early by how late the system's sleeps have woken lately, and what is
// left spun out, so that a wait ends on time without being early.
void Pacer::NapUntil(Clock::time_point until) {
  const Clock::time_point aim = until - oversleep_;
  if (aim - Clock::now() > kShortestNap) {
    std::this_thread::sleep_until(aim);
    const Clock::duration late = std::clamp<Clock::duration>(Clock::now() - aim, {}, kLongestSlice);
    oversleep_ = (oversleep_ * 7 + late) / 8;
  }
  // Spun, not yielded: a yield on a busy processor can hand it to another program for a whole
  // time slice, several milliseconds past the deadline. The spin is short: what the sleep's aim
  // left, at most a millisecond.
  while (Clock::now() < until) {
  }
}

// Whether a picture held back by the refresh rate is shown in the middle of the wait that ends at
// `deadline`: only where waiting on would hold it back a whole refresh more than due, and the time
// it takes still fits. In play the next wait, a moment after this one, shows a newer one.
bool Pacer::ShowsWithin(Clock::time_point deadline) const {
  return deadline - (lastPresent_ + gap_) > gap_ + 2 * presentCost_ + kPresentMargin;
}

}  // namespace sdlhost
