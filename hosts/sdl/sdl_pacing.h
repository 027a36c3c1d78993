// sdl_pacing.h -- how the window host spends the game's waits (Delay): each ends on its deadline and
// never early; every picture the game shows goes out at the start of the wait after it (no
// faster than the display refreshes where the presenter waits for it); the window system is asked
// for its events once, in the wait's last slice, so that what they bring is there for the
// KeyPressed after it and the time they take counts towards the wait; and the waits for a key
// block until an event or the next blink, showing the picture again only if it may have changed.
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
  Pacer();

  // Where the presenter waits for the display's refresh (vsync), its rate: a picture more often
  // than that would wait for the one before. 0 (the start): every picture goes out.
  void SetRefresh(int hz) { gap_ = hz > 0 ? Clock::duration(std::chrono::microseconds(1'000'000 / hz)) : Clock::duration{}; }

  // Waits `micros`, counted from the end of the wait before when the game comes back within
  // kCarry (a frame: what the game and the window did in between comes off the wait, as the
  // present does), else from now. Shows the picture first, one held back when it is due, and
  // gathers the events in the last slice, and now and then in a long wait so that the window
  // still answers (a close, an uncovering). A hold in the middle of the wait adds what was left
  // of it after. Returns the deadline it kept, the holds included.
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

  // The waits for a key (WaitForKey). The game hands over a picture (Present) before each; two
  // waits for a key with only that one Present between them, and no event in the first, have the
  // game finding no key and nothing else: the picture is the same but for the blink, whose phase
  // is read off the host's clock (`millis`, as the screen's). Anything else the game does
  // (Sleep, Poll, another Present) may have changed it.
  void Presented() { ++presents_; }
  void Polled() { keyWaitShown_ = afterKeyWait_ = false; }
  // Whether the wait for a key starting at `millis` shows the picture again.
  bool KeyWaitShows(uint64_t millis) const;
  // How long it may block for an event: to the next change of the blink, at most kKeyWaitLook.
  int KeyWaitMillis(uint64_t millis) const;
  // It ends at `millis`, having started at `enteredMillis`: it showed the picture if `shown`,
  // and handled events (or held the game) if `events`.
  void KeyWaited(uint64_t enteredMillis, uint64_t millis, bool shown, bool events);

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
  // A game that comes back to wait within this of a wait's end is taken to be playing frames.
  static constexpr std::chrono::microseconds kCarry{500};
  // A wait for a key returns at least this often (milliseconds): the program looks for a
  // termination then.
  static constexpr int kKeyWaitLook = 20;

  void NapUntil(Clock::time_point until);
  bool ShowsWithin(Clock::time_point deadline) const;

  Clock::duration gap_{};          // one refresh of a display that paces the pictures
  Clock::time_point lastPresent_{};
  bool pending_ = false;           // a picture was held back
  Clock::time_point lastWait_{};   // when the last Sleep or WaitForKey returned
  Clock::duration presentCost_{};  // how long showing a picture takes, smoothed
  Clock::duration oversleep_{};    // how late the system's sleeps wake, smoothed
  Clock::duration gatherCost_{};   // how long gathering the events takes, smoothed
  // The waits for a key: the last one left the picture shown as it was at blink phase
  // keyWaitPhase_, and handled no event; presents_ counts the Presents since.
  bool keyWaitShown_ = false;
  uint64_t keyWaitPhase_ = 0;
  uint64_t keyWaitEnded_ = 0;   // when the last one ended
  bool afterKeyWait_ = false;   // nothing but Presents since it
  int presents_ = 0;
};

}  // namespace sdlhost
