// web_host.cpp -- the browser host: presents pictures on the canvas, plays the speaker, waits.
//
//   screen::Screen --screen::Painter (own size, RGBA bytes, boxes changed)--> the host's buffer in
//   the wasm memory --the page (web/src/picture.mjs): putImageData of those boxes, on the page or
//   in its worker--> a canvas of the mode's size --> CSS scales it to 4:3, pixelated
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "boundary/keyboard.h"
#include "hosts/web/web_frame_log.h"
#include "hosts/web/web_keys.h"

// The page's side of the host lives in web/src/ (page.mjs makes Module); these forward to it. A
// picture comes with the boxes of it that changed: `count` of them, four ints each (x, y, width,
// height).
EM_JS(void, WebPresent, (const uint32_t* rgba, int width, int height, const int* boxes, int count), {
  if (Module.koralimbusPresent) Module.koralimbusPresent(HEAPU8.buffer, rgba, width, height, boxes, count);
});
EM_JS(void, WebTone, (unsigned hz), {
  if (Module.koralimbusTone) Module.koralimbusTone(hz);
});
EM_JS(int, WebPaused, (), {
  return Module.koralimbusPaused && Module.koralimbusPaused() ? 1 : 0;
});
EM_JS(void, WebAwaits, (int what), {
  if (Module.koralimbusAwaits) Module.koralimbusAwaits(["", "enter", "key"][what] || "");
});
// The one wait of the program: unwinds it (ASYNCIFY) and wakes it after `ms`. setTimeout rounds
// to whole milliseconds and nested ones below 4 ms are held to 4; where the page may share
// memory (served cross-origin isolated) Atomics.waitAsync ends the wait at a fraction of one.
// A wait of no time lets the page's events in through a message, which no timer clamp delays.
// A wait for a key (`forKey`) also ends as soon as the page gives one (koralimbusWaits.wake,
// after the key is in the keyboard buffer), so that it need not look again and again.
EM_JS(void, WebWait, (double ms, int forKey), {
  Asyncify.handleSleep(function(wakeUp) {
    var w = Module.koralimbusWaits;
    if (!w) {
      w = Module.koralimbusWaits = { queue: [], channel: new MessageChannel(), wake: null };
      if (self.crossOriginIsolated && typeof Atomics.waitAsync === 'function') w.cell = new Int32Array(new SharedArrayBuffer(4));
      w.channel.port1.onmessage = function() { w.queue.shift()(); };
    }
    if (ms <= 0) {
      w.queue.push(function() { wakeUp(); });
      w.channel.port2.postMessage(0);
      return;
    }
    var done = false, timer = 0;
    var end = function() {
      if (done) return;
      done = true;
      w.wake = null;
      clearTimeout(timer);
      wakeUp();
    };
    if (forKey) w.wake = function() { queueMicrotask(end); };
    if (w.cell) {
      var r = Atomics.waitAsync(w.cell, 0, 0, ms);
      if (r.async) {
        r.value.then(end);
        return;
      }
    }
    timer = setTimeout(end, Math.round(ms));
  });
});

namespace {

// KeyPressed never waits; a loop that only polls must still let the page breathe now and then.
constexpr double kMaxBusyMs = 50;
// A wait for a key ends with the key (the page wakes it), or when the text screen's blinking
// and its cursor change next: every half of the cursor's period on the game's clock, a little
// after, so that the phase has turned when the picture is painted. A graphics screen has neither:
// it looks again now and then only to see whether the page is away.
constexpr uint64_t kPhaseMs = screen::kCursorPeriodMs / 2;
constexpr double kPhaseMarginMs = 1;
constexpr double kGraphicsKeyWaitMs = 1000;
// How much of a wait's error the next one makes up. Timers end a little late, or, rounded to
// whole milliseconds, early; a hiccup longer than this (a busy page) is not made up by
// shortening the frames after it.
constexpr double kMaxCarryMs = 2;

WebHost* current = nullptr;  // the host the page's calls reach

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

using webkeys::kBreakCode;

// What a key of the page gives the game (webkeys::CodeOfKeyText).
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

// The page's key entry (web_keys.h).
namespace {
char keyText[64];
// What koralimbus_picture gives the page: the picture's size and its RGBA bytes.
struct PictureOut {
  int width, height;
  const uint32_t* pixels;
};
PictureOut pictureOut;
}  // namespace

int webkeys::CodeOfKeyText(int ctrl) {
  keyText[sizeof keyText - 1] = 0;
  const std::string_view key(keyText);
  const std::string_view code(keyText + key.size() + 1 < keyText + sizeof keyText ? keyText + key.size() + 1 : "");
  return CodeOf(key, code, ctrl != 0);
}

extern "C" {
EMSCRIPTEN_KEEPALIVE char* koralimbus_key_text() { return keyText; }
// Queues the key; true when the game takes it (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int koralimbus_key(int ctrl) {
  const int c = webkeys::CodeOfKeyText(ctrl);
  if (c == kBreakCode) {
    keyboard::Break();
  } else if (c >= 256) {
    keyboard::PushExtended(static_cast<uint8_t>(c - 256));
  } else if (c >= 0) {
    keyboard::PushChar(static_cast<uint8_t>(c));
  }
  return c >= 0;
}

// The picture for the page's download.
EMSCRIPTEN_KEEPALIVE const PictureOut* koralimbus_picture() {
  pictureOut = {0, 0, nullptr};
  if (current != nullptr) pictureOut.pixels = current->Picture(pictureOut.width, pictureOut.height).data();
  return &pictureOut;
}
}

WebHost::WebHost() { current = this; }

WebHost::~WebHost() {
  if (current == this) current = nullptr;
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
  const std::vector<screen::Rect>& written = painter_.Paint(*screen_);
  if (written.empty()) return;
  boxes_.clear();
  for (const screen::Rect& r : written) boxes_.insert(boxes_.end(), {r.x, r.y, r.w, r.h});
  WebPresent(rgba_.data(), width_, height_, boxes_.data(), static_cast<int>(written.size()));
}

const std::vector<uint32_t>& WebHost::Picture(int& width, int& height) {
  width = height = 0;
  picture_.clear();
  if (screen_ == nullptr) return picture_;
  // As a 4:3 monitor showed it: 640 x 350 becomes 640 x 480.
  width = screen_->Width();
  height = width * 3 / 4;
  picture_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  screen::Painter painter;
  painter.SetTarget(picture_.data(), width * 4, width, height, screen::Rect{0, 0, width, height},
                    screen::PaletteRgbaBytes());
  painter.Paint(*screen_);
  return picture_;
}

void WebHost::Tell(Awaits awaits) {
  if (awaits == awaits_) return;
  awaits_ = awaits;
  WebAwaits(static_cast<int>(awaits));
}

void WebHost::WaitUntil(double due, bool forKey) {
  WebWait(std::max(0.0, due - NowMs()), forKey ? 1 : 0);
  lastYield_ = NowMs();
}

// A Ctrl-Break already given lets the game go on to act on it.
void WebHost::HoldWhilePaused() {
  if (!WebPaused()) return;
  Show();
  const double start = NowMs();
  while (WebPaused() && !keyboard::BreakPending()) {
    WebWait(100, 0);
  }
  held_ += static_cast<uint64_t>((NowMs() - start) * 1000.0);
  lastYield_ = NowMs();
}

// The wait is the game's, counted from its call: the picture is shown inside it rather than
// before it, and what the last wait ended late (or early) comes off this one, so that a frame
// lasts the game's drawing and its 10 ms.
void WebHost::Sleep(uint64_t micros) {
  HoldWhilePaused();
  Tell(Awaits::kNothing);
  const double start = NowMs();
  const double due = start + std::max(0.0, static_cast<double>(micros) / 1000.0 - late_);
  Show();
  WaitUntil(due);
  late_ = std::clamp(lastYield_ - due, -kMaxCarryMs, kMaxCarryMs);
  webframes::Record(start, lastYield_);
}

// In this game every wait for a key on the text screen is for a line ended by Enter (the title,
// the loss screen); the graphics title takes any key.
void WebHost::WaitForKey() {
  HoldWhilePaused();
  const bool text = screen_ != nullptr && screen_->IsText();
  Tell(text ? Awaits::kEnter : Awaits::kAnyKey);
  Show();
  double ms = kGraphicsKeyWaitMs;
  if (text) {
    const uint64_t now = Micros() / 1000;
    ms = static_cast<double>(kPhaseMs - now % kPhaseMs) + kPhaseMarginMs;
  }
  WaitUntil(NowMs() + ms, true);
}

void WebHost::Poll() {
  if (NowMs() - lastYield_ > kMaxBusyMs) {
    HoldWhilePaused();
    Show();
    WaitUntil(0);
  }
}

double WebHost::NowMs() { return emscripten_get_now(); }

uint64_t WebHost::Micros() { return static_cast<uint64_t>(NowMs() * 1000.0) - held_; }

crt::TimeOfDay WebHost::TimeOfDayNow() {
  const uint64_t held = held_ / 10000 % crt::kHundredthsPerDay;
  return crt::TimeOfDayAt(crt::HundredthsOf(crt::WallClockNow()) + crt::kHundredthsPerDay - held);
}

void WebHost::Tone(unsigned hz) { WebTone(hz); }
