// web_host.h -- the host inside a browser page: a canvas, WebAudio, keys from the page's events.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/host.h"

// The game's loop blocks as it does on the desktop; each wait hands control back to the page
// (emscripten_sleep under ASYNCIFY), which delivers keys and paints in the meantime.
class WebHost : public Host {
 public:
  void Sleep(uint64_t micros) override;
  void WaitForKey() override;   // the page can always deliver another key: never ends the program
  void Poll() override;
  uint64_t Micros() override;
  crt::TimeOfDay TimeOfDayNow() override;
  void Tone(unsigned hz) override;

  // Paints what the monitor shows now onto the page's canvas.
  void Present();

 private:
  void Yield(unsigned ms);

  display::Picture picture_;
  std::vector<uint8_t> rgba_;
  uint64_t lastYield_ = 0;
};
