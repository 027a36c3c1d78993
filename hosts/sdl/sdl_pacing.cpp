// sdl_pacing.cpp -- the window host's waits: on time, every picture at the start of the wait
// after it, the events gathered in the last slice, the waits for a key blocking.
#include "hosts/sdl/sdl_pacing.h"

#include <algorithm>
#include <thread>

#include "boundary/screen.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace sdlhost {

namespace {

// The blink of the text screen changes no more often than this: the cursor's half period.
constexpr uint64_t kPhaseMs = screen::kCursorPeriodMs / 2;

}  // namespace

Pacer::Pacer() {
#if defined(__linux__)
  // The system lets a sleep run up to 50 us long to wake threads together; the wait would spin
  // that out. Our sleeps are few, one a frame: they are asked to wake on time.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

Clock::time_point Pacer::Sleep(uint64_t micros, Paced& host) {
  Polled();
  const Clock::time_point asked = Clock::now();
  // In play the game draws its next frame between two waits: some microseconds of its own, a
  // tenth of a millisecond in a window whose caches the last picture took. The 10 ms of a frame
  // run from the end of the wait before, so that the frame lasts them.
  const Clock::time_point from = asked - lastWait_ <= kCarry ? lastWait_ : asked;
  Clock::time_point deadline = from + std::chrono::microseconds(micros);
  deadline += host.Hold();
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
  if (!force && gap_ > Clock::duration{} && t - lastPresent_ < gap_) {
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

bool Pacer::KeyWaitShows(uint64_t millis) const {
  return !keyWaitShown_ || presents_ != 1 || millis / kPhaseMs != keyWaitPhase_;
}

int Pacer::KeyWaitMillis(uint64_t millis) const {
  return static_cast<int>(std::min<uint64_t>(kKeyWaitLook, kPhaseMs - millis % kPhaseMs));
}

void Pacer::KeyWaited(uint64_t enteredMillis, uint64_t millis, bool shown, bool events) {
  if (shown) {
    // The picture was captured between the last wait's end and this one's start: its phase is
    // known if the two lie within one, right after another wait for a key.
    keyWaitShown_ = afterKeyWait_ && presents_ == 1 && enteredMillis / kPhaseMs == keyWaitEnded_ / kPhaseMs;
    keyWaitPhase_ = enteredMillis / kPhaseMs;
  }
  // An event may change what the game shows (a key) or what the window does (an uncovering); the
  // next picture is captured after this end, of its phase or later.
  if (events || millis / kPhaseMs != keyWaitPhase_) keyWaitShown_ = false;
  keyWaitEnded_ = millis;
  afterKeyWait_ = true;
  presents_ = 0;
  Waited();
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
