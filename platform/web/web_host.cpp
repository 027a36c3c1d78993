// web_host.cpp -- the browser host: presents pictures on the canvas, plays the speaker, yields.
//
//   display::Render (0xRRGGBB) --> RGBA bytes --> page.js: ImageData on a canvas of the mode's size
//                                                   --> CSS scales it to 4:3, pixelated
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <chrono>
#include <ctime>

// The page's side of the host lives in web/page.js; these forward to it.
EM_JS(void, WebPresent, (const uint8_t* rgba, int width, int height), {
  if (Module.koralimbusPresent) Module.koralimbusPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, WebTone, (unsigned hz), {
  if (Module.koralimbusTone) Module.koralimbusTone(hz);
});

namespace {
// KeyPressed never waits; a loop that only polls must still let the page breathe now and then.
constexpr uint64_t kMaxBusyMicros = 50'000;
}  // namespace

void WebHost::Present() {
  display::Render(picture_, Micros() / 1000);
  const size_t n = picture_.rgb.size();
  rgba_.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = picture_.rgb[i];
    rgba_[i * 4 + 0] = static_cast<uint8_t>(c >> 16);
    rgba_[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
    rgba_[i * 4 + 2] = static_cast<uint8_t>(c);
    rgba_[i * 4 + 3] = 0xFF;
  }
  WebPresent(rgba_.data(), picture_.width, picture_.height);
}

void WebHost::Yield(unsigned ms) {
  emscripten_sleep(ms);
  lastYield_ = Micros();
}

void WebHost::Sleep(uint64_t micros) {
  Present();
  Yield(static_cast<unsigned>((micros + 500) / 1000));
}

void WebHost::WaitForKey() {
  Present();
  Yield(10);
}

void WebHost::Poll() {
  if (Micros() - lastYield_ > kMaxBusyMicros) {
    Present();
    Yield(0);
  }
}

uint64_t WebHost::Micros() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

crt::TimeOfDay WebHost::TimeOfDayNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  crt::TimeOfDay t{};
  t.hours = static_cast<uint8_t>(local.tm_hour);
  t.minutes = static_cast<uint8_t>(local.tm_min);
  t.seconds = static_cast<uint8_t>(local.tm_sec);
  t.hundredths = static_cast<uint8_t>(millis / 10);
  return t;
}

void WebHost::Tone(unsigned hz) { WebTone(hz); }
