// web_host.h -- the host inside a browser page: a canvas, WebAudio, keys from the page's events.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/screen.h"

// The game's loop blocks as it does on the desktop; each wait hands control back to the page
// (emscripten_sleep under ASYNCIFY), which delivers keys (koralimbus_key) and paints meanwhile.
// While the page is away (hidden, or without the focus) and its pause is on, each wait holds the
// game until the page is back; the time held is left out of the game's clocks, so the game
// plays on as if there had been no pause.
class WebHost : public Host {
 public:
  void Present(const screen::Screen& s) override { screen_ = &s; }
  void Sleep(uint64_t micros) override;
  void WaitForKey() override;   // the page can always deliver another key: never ends the program
  void Poll() override;
  uint64_t Micros() override;
  crt::TimeOfDay TimeOfDayNow() override;
  void Tone(unsigned hz) override;

  // Paints what the monitor shows, if it changed, onto the page's canvas.
  void Show();

 private:
  void Yield(unsigned ms);
  void HoldWhilePaused();
  static uint64_t Now();  // the page's clock, pauses and all

  const screen::Screen* screen_ = nullptr;
  screen::Painter painter_;
  std::vector<uint32_t> rgba_;  // the picture at its own size; CSS scales the canvas
  int width_ = 0, height_ = 0;
  uint64_t lastYield_ = 0;
  uint64_t held_ = 0;  // microseconds the game was held, in all
};
