// web_host.cpp -- the browser host: presents pictures on the canvas, plays the speaker, yields.
//
//   screen::Screen --screen::Painter (own size, RGBA bytes)--> page.js: ImageData on a canvas of
//   the mode's size --> CSS scales it to 4:3, pixelated
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <string>
#include <string_view>

#include "platform/keyboard.h"

// The page's side of the host lives in web/page.js; these forward to it.
EM_JS(void, WebPresent, (const uint32_t* rgba, int width, int height), {
  if (Module.koralimbusPresent) Module.koralimbusPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, WebTone, (unsigned hz), {
  if (Module.koralimbusTone) Module.koralimbusTone(hz);
});
EM_JS(int, WebPaused, (), {
  return Module.koralimbusPaused && Module.koralimbusPaused() ? 1 : 0;
});

namespace {

// KeyPressed never waits; a loop that only polls must still let the page breathe now and then.
constexpr uint64_t kMaxBusyMicros = 50'000;

// The page's names of the keys without a printable character (KeyboardEvent.key). Tab is left to
// the page, so that the keyboard can still reach its buttons.
struct PageKey {
  std::string_view name;
  keyboard::Key key;
};
constexpr PageKey kPageKeys[] = {
    {"Enter", keyboard::Key::kEnter},   {"Escape", keyboard::Key::kEsc},     {"Backspace", keyboard::Key::kBackspace},
    {"ArrowUp", keyboard::Key::kUp},    {"ArrowDown", keyboard::Key::kDown}, {"ArrowLeft", keyboard::Key::kLeft},
    {"ArrowRight", keyboard::Key::kRight}, {"Home", keyboard::Key::kHome},   {"End", keyboard::Key::kEnd},
    {"PageUp", keyboard::Key::kPgUp},   {"PageDown", keyboard::Key::kPgDn},  {"Insert", keyboard::Key::kIns},
    {"Delete", keyboard::Key::kDel},    {"F1", keyboard::Key::kF1},          {"F2", keyboard::Key::kF2},
    {"F3", keyboard::Key::kF3},         {"F4", keyboard::Key::kF4},          {"F5", keyboard::Key::kF5},
    {"F6", keyboard::Key::kF6},         {"F7", keyboard::Key::kF7},          {"F8", keyboard::Key::kF8},
    {"F9", keyboard::Key::kF9},         {"F10", keyboard::Key::kF10},
};

// What a key of the page gives the game: a character 0-255, 256 + a scan code, kBreakCode, or -1
// for a key the game never sees.
constexpr int kBreakCode = 512;

int CodeOf(std::string_view key, std::string_view code, bool ctrl) {
  if (ctrl && (key == "Pause" || key == "Cancel" || code == "Pause")) return kBreakCode;
  for (const PageKey& k : kPageKeys) {
    if (k.name == key) {
      const keyboard::Codes c = keyboard::CodesOf(k.key);
      return c.scan != 0 ? 256 + c.scan : c.ch;
    }
  }
  if (ctrl) return -1;
  if (key == "Spacebar") key = " ";
  // One character, in the player's layout (a name such as "Shift" is more than one): its byte in
  // code page 437, if it has one.
  size_t characters = 0;
  for (const char ch : key) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  const std::string bytes = keyboard::TypedBytes(key);
  return characters == 1 && bytes.size() == 1 ? static_cast<uint8_t>(bytes[0]) : -1;
}

}  // namespace

// The page's key entry. The page writes KeyboardEvent's `key` and `code` into keyText, each
// ended by a NUL, then calls one of these.
namespace {
char keyText[64];
int CodeOfKeyText(int ctrl) {
  keyText[sizeof keyText - 1] = 0;
  const std::string_view key(keyText);
  const std::string_view code(keyText + key.size() + 1 < keyText + sizeof keyText ? keyText + key.size() + 1 : "");
  return CodeOf(key, code, ctrl != 0);
}
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE char* koralimbus_key_text() { return keyText; }
EMSCRIPTEN_KEEPALIVE int koralimbus_key_code(int ctrl) { return CodeOfKeyText(ctrl); }
// Queues the key; true when the game takes it (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int koralimbus_key(int ctrl) {
  const int c = CodeOfKeyText(ctrl);
  if (c == kBreakCode) {
    keyboard::Break();
  } else if (c >= 256) {
    keyboard::PushExtended(static_cast<uint8_t>(c - 256));
  } else if (c >= 0) {
    keyboard::PushChar(static_cast<uint8_t>(c));
  }
  return c >= 0;
}
}

void WebHost::Show() {
  if (screen_ == nullptr) return;
  if (screen_->Width() != width_ || screen_->Height() != height_) {
    width_ = screen_->Width();
    height_ = screen_->Height();
    rgba_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    painter_.SetTarget(rgba_.data(), width_ * 4, width_, height_, screen::Rect{0, 0, width_, height_},
                       screen::PaletteRgbaBytes());
  }
  if (!painter_.Paint(*screen_).empty()) WebPresent(rgba_.data(), width_, height_);
}

void WebHost::Yield(unsigned ms) {
  emscripten_sleep(ms);
  lastYield_ = Micros();
}

// A Ctrl-Break already given lets the game go on to act on it.
void WebHost::HoldWhilePaused() {
  if (!WebPaused()) return;
  Show();
  const uint64_t start = Now();
  while (WebPaused() && !keyboard::BreakPending()) emscripten_sleep(100);
  held_ += Now() - start;
  lastYield_ = Micros();
}

void WebHost::Sleep(uint64_t micros) {
  HoldWhilePaused();
  Show();
  Yield(static_cast<unsigned>((micros + 500) / 1000));
}

void WebHost::WaitForKey() {
  HoldWhilePaused();
  Show();
  Yield(10);
}

void WebHost::Poll() {
  if (Micros() - lastYield_ > kMaxBusyMicros) {
    HoldWhilePaused();
    Show();
    Yield(0);
  }
}

uint64_t WebHost::Now() { return static_cast<uint64_t>(emscripten_get_now() * 1000.0); }

uint64_t WebHost::Micros() { return Now() - held_; }

crt::TimeOfDay WebHost::TimeOfDayNow() {
  const uint64_t held = held_ / 10000 % crt::kHundredthsPerDay;
  return crt::TimeOfDayAt(crt::HundredthsOf(crt::WallClockNow()) + crt::kHundredthsPerDay - held);
}

void WebHost::Tone(unsigned hz) { WebTone(hz); }
