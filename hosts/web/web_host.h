// web_host.h -- the host inside a browser page: a canvas, WebAudio, keys from the page's events.
#pragma once
#include <cstdint>
#include <vector>

#include "boundary/host.h"
#include "boundary/screen.h"

// The game's loop blocks as it does on the desktop; each wait hands control back to the page
// (an asynchronous import under ASYNCIFY), which delivers keys (koralimbus_key) meanwhile. The
// picture is shown from inside the wait, so that showing it takes nothing from the game's time.
// While the page is away (hidden, or without the focus) and its pause is on, each wait holds the
// game until the page is back; the time held is left out of the game's clocks, so the game
// plays on as if there had been no pause.
class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void Present(const screen::Screen& s) override { screen_ = &s; }
  void Sleep(uint64_t micros) override;
  void WaitForKey() override;   // the page can always deliver another key: never ends the program
  void Poll() override;
  uint64_t Micros() override;
  crt::TimeOfDay TimeOfDayNow() override;
  void Tone(unsigned hz) override;

  // Paints what the monitor shows, if it changed, onto the page's canvas.
  void Show();
  // The picture as the monitor showed it, 4:3 at the picture's own width, RGBA bytes; empty
  // before anything was shown. For the page's picture download.
  const std::vector<uint32_t>& Picture(int& width, int& height);

 private:
  // What the page is told the program waits for (the note it shows).
  enum class Awaits { kNothing, kEnter, kAnyKey };

  void WaitUntil(double due, bool forKey = false);  // forKey: a key given ends it at once
  void HoldWhilePaused();
  void Tell(Awaits awaits);
  static double NowMs();  // the page's clock, pauses and all

  const screen::Screen* screen_ = nullptr;
  screen::Painter painter_;
  std::vector<uint32_t> rgba_;  // the picture at its own size; CSS scales the canvas
  std::vector<int> boxes_;      // what the last Paint wrote: x, y, width, height each
  std::vector<uint32_t> picture_;
  int width_ = 0, height_ = 0;
  double lastYield_ = 0;
  double late_ = 0;    // how much the last frame's wait ended after (or before) its time, ms
  uint64_t held_ = 0;  // microseconds the game was held, in all
  Awaits awaits_ = Awaits::kNothing;
};
