// web_host.h -- the host inside a browser page: a canvas, WebAudio, keys from the page's events.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "platform/screen.h"

// The game's loop blocks as it does on the desktop; each wait hands control back to the page
// (emscripten_sleep under ASYNCIFY), which delivers keys (koralimbus_key) and paints meanwhile.
class WebHost : public Host {
 public:
  void Present(const screen::Screen& s) override { screen_ = &s; }
  void Sleep(uint64_t micros) override;
  void WaitForKey() override;   // the page can always deliver another key: never ends the program
  void Poll() override;
  uint64_t Micros() override;
  void Tone(unsigned hz) override;

  // Paints what the monitor shows, if it changed, onto the page's canvas.
  void Show();

 private:
  void Yield(unsigned ms);

  const screen::Screen* screen_ = nullptr;
  screen::Painter painter_;
  std::vector<uint32_t> rgba_;  // the picture at its own size; CSS scales the canvas
  int width_ = 0, height_ = 0;
  uint64_t lastYield_ = 0;
};
