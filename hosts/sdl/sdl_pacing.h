// sdl_pacing.h -- how the window host spends the game's waits (Delay): each ends on time and
// never early; the pictures go out no faster than the display refreshes; and the window system
// is asked for its events once, in the wait's last slice, so that what they bring is there for
// the KeyPressed after it and the time they take counts towards the wait.
#pragma once
#include <chrono>
#include <cstdint>

namespace sdlhost {

using Clock = std::chrono::steady_clock;

// What a wait has the host do.
class Paced {
 public:
  // Shows the picture if it changed, unless it comes too soon after the last (Pacer::Due).
  virtual void ShowPicture() = 0;
  // Asks the window system (and the controllers) for their events, and handles them.
  virtual void Gather() = 0;
  // Holds the game while the window is unfocused, if it is to; how long it was held.
  virtual Clock::duration Hold() = 0;

 protected:
  ~Paced() = default;
};

class Pacer {
 public:
  // The display's refresh rate; 60 Hz until told.
  void SetRefresh(int hz) { gap_ = std::chrono::microseconds(1'000'000 / hz); }

  // Waits `micros` from now, showing a picture held back when it is due and gathering the events
  // in the last slice, and now and then in a long wait so that the window still answers (a close,
  // an uncovering). A hold in the middle of the wait adds what was left of it after. Returns the
  // deadline it kept, the holds included.
  Clock::time_point Sleep(uint64_t micros, Paced& host);
  // Another wait ended (WaitForKey), or Sleep's: now.
  void Waited() { lastWait_ = Clock::now(); }
  Clock::time_point LastWait() const { return lastWait_; }
  // Whether the game's waits come close enough together to show every picture and gather every
  // event; Poll then leaves both to them.
  bool Waits() const { return Clock::now() - lastWait_ <= kWaitsShowPictures; }

  // Whether a picture may go out at `t`. More often than the display refreshes would only cost
  // time, so unless `force`, one that comes too soon is held back (pending) and shown when due.
  bool Due(Clock::time_point t, bool force);
  // A picture went out at `t`, done at `shown`.
  void Shown(Clock::time_point t, Clock::time_point shown);
  // A picture went out at `t`, at a cost that says nothing of the next (a test's read-back).
  void Sent(Clock::time_point t);

 private:
  // Room left for a present's cost varying from one picture to the next.
  static constexpr std::chrono::microseconds kPresentMargin{1000};
  // Waits this close together are taken to show every picture and gather every event.
  static constexpr std::chrono::milliseconds kWaitsShowPictures{100};
  // The most a wait's last slice is given for gathering its events.
  static constexpr std::chrono::microseconds kLongestSlice{1000};
  // The longest a wait goes without gathering events.
  static constexpr std::chrono::milliseconds kLongestNap{50};
  // Sleeps shorter than this are spun out instead.
  static constexpr std::chrono::microseconds kShortestNap{50};

  void NapUntil(Clock::time_point until);
  bool ShowsWithin(Clock::time_point deadline) const;

  Clock::duration gap_ = std::chrono::microseconds(1'000'000 / 60);  // one refresh of the display
  Clock::time_point lastPresent_{};
  bool pending_ = false;           // a picture was held back
  Clock::time_point lastWait_{};   // when the last Sleep or WaitForKey returned
  Clock::duration presentCost_{};  // how long showing a picture takes, smoothed
  Clock::duration oversleep_{};    // how late the system's sleeps wake, smoothed
  Clock::duration gatherCost_{};   // how long gathering the events takes, smoothed
};

}  // namespace sdlhost
