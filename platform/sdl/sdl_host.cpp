// sdl_host.cpp -- the window, keyboard and speaker host on SDL2.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/crt.h"
#include "platform/display.h"
#include "platform/exit.h"
#include "platform/graph.h"
#include "platform/sdl/square_wave.h"
#include "platform/textfont.h"

namespace {

using Clock = std::chrono::steady_clock;

// Unicode of the code page 437 bytes 0x80-0xFF, to turn typed characters into the game's bytes.
constexpr uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// 0 when the character has no byte in code page 437.
uint8_t Cp437FromUnicode(uint32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<uint8_t>(cp);
  for (int i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == cp) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

// Decodes UTF-8 text (SDL's text input) one character at a time.
void ForEachCodepoint(const char* text, void (*fn)(uint32_t)) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    uint32_t cp = *s;
    int extra = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
    cp &= extra == 0 ? 0x7Fu : extra == 1 ? 0x1Fu : extra == 2 ? 0x0Fu : 0x07u;
    ++s;
    for (; extra > 0 && (*s & 0xC0) == 0x80; --extra, ++s) cp = (cp << 6) | (*s & 0x3Fu);
    fn(cp);
  }
}

// Keys without a character, as 0 + scan code.
int ScanOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return crt::scan::kUp;
    case SDLK_DOWN: return crt::scan::kDown;
    case SDLK_LEFT: return crt::scan::kLeft;
    case SDLK_RIGHT: return crt::scan::kRight;
    case SDLK_HOME: return crt::scan::kHome;
    case SDLK_END: return crt::scan::kEnd;
    case SDLK_PAGEUP: return crt::scan::kPgUp;
    case SDLK_PAGEDOWN: return crt::scan::kPgDn;
    case SDLK_INSERT: return crt::scan::kIns;
    case SDLK_DELETE: return crt::scan::kDel;
    case SDLK_F1: return crt::scan::kF1;
    case SDLK_F2: return crt::scan::kF2;
    case SDLK_F3: return crt::scan::kF3;
    case SDLK_F4: return crt::scan::kF4;
    case SDLK_F5: return crt::scan::kF5;
    case SDLK_F6: return crt::scan::kF6;
    case SDLK_F7: return crt::scan::kF7;
    case SDLK_F8: return crt::scan::kF8;
    case SDLK_F9: return crt::scan::kF9;
    case SDLK_F10: return crt::scan::kF10;
    default: return 0;
  }
}

// The keypad with Num Lock off: its cursor keys. With Num Lock on, its digits come as text.
int KeypadScanOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_8: return crt::scan::kUp;
    case SDLK_KP_2: return crt::scan::kDown;
    case SDLK_KP_4: return crt::scan::kLeft;
    case SDLK_KP_6: return crt::scan::kRight;
    case SDLK_KP_7: return crt::scan::kHome;
    case SDLK_KP_1: return crt::scan::kEnd;
    case SDLK_KP_9: return crt::scan::kPgUp;
    case SDLK_KP_3: return crt::scan::kPgDn;
    case SDLK_KP_0: return crt::scan::kIns;
    case SDLK_KP_PERIOD: return crt::scan::kDel;
    default: return 0;
  }
}

// The speaker: the square wave played through SDL audio; without a device it stays silent.
class Speaker {
 public:
  explicit Speaker(bool mute) {
    if (mute || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 256;  // about 5 ms: the tone is looked at that often
    want.callback = &Speaker::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    wave_ = std::make_unique<SquareWave>(have.freq);
    SDL_PauseAudioDevice(device_, 0);
  }
  ~Speaker() {
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void Tone(unsigned hz) {
    if (wave_) wave_->SetTone(hz);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    auto* speaker = static_cast<Speaker*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t n = static_cast<size_t>(len) / sizeof(float);
    if (speaker->wave_) {
      speaker->wave_->Fill(out, n);
    } else {
      std::fill(out, out + n, 0.0f);
    }
  }

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SquareWave> wave_;
};

// What was last put on the screen, to present only when the picture changes.
struct Shown {
  bool valid = false;
  bool graphics = false;
  int width = 0, height = 0;  // of the picture
  bool blinkOn = false, cursorOn = false;
  int cursorColumn = 0, cursorRow = 0;
  std::vector<uint8_t> source;  // the visual page, or the text cells
};

constexpr int kCellWidth = textfont::kWidth;  // of a text cell in the picture
constexpr int kCellHeight = textfont::kHeight;

class SdlHost final : public Host {
 public:
  SdlHost(const SdlOptions& options, std::string& error) : options_(options) {
    // Ctrl+C in the terminal is the services' Ctrl-Break, not a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = SDL_GetError();
      return;
    }
    videoUp_ = true;
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see
    // would wait for keys forever. Only a driver asked for by name is taken as meant.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strstr(asked, driver))) {
      error = "no display to open a window on";
      return;
    }
    int w = 640 * 2, h = 480 * 2;
    if (options.width > 0 && options.height > 0) {
      w = options.width;
      h = options.height;
    } else if (options.scale > 0) {
      w = 640 * options.scale;
      h = 480 * options.scale;
    } else {
      // About twice the 640 x 480 picture, smaller if the screen is.
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const double fit = std::min((usable.w - 40) / 640.0, (usable.h - 80) / 480.0);
        const double s = std::clamp(fit, 1.0, 2.0);
        w = static_cast<int>(640 * s);
        h = static_cast<int>(480 * s);
      }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Koralimbus 2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    // The picture is scaled by us into the window's own pixels. On X11 those go to the server
    // through shared memory, rows that changed only; SDL would otherwise put them in an OpenGL
    // texture and send the whole window each time, costly where OpenGL is drawn in software.
    // Elsewhere SDL picks what suits the system. SDL_FRAMEBUFFER_ACCELERATION still decides.
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window_) == nullptr) {
      error = std::string("cannot draw in the window: ") + SDL_GetError();
      return;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0) {
      gap_ = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
    }
    SDL_StartTextInput();
    speaker_ = std::make_unique<Speaker>(options.mute);
    start_ = Clock::now();
    ok_ = true;
  }

  ~SdlHost() override {
    speaker_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_Quit();
  }

  bool Ok() const { return ok_; }

  void Sleep(uint64_t micros) override {
    const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(micros);
    Present(false);
    SDL_Event ev;
    for (;;) {
      const Clock::time_point t = Clock::now();
      // A held-back picture is shown now if that does not make the wait overrun its deadline.
      if (pending_ && t - lastPresent_ >= gap_ && deadline - t > 2 * presentCost_ + kPresentMargin) Present(false);
      if (t >= deadline) break;
      // Wake for the deadline, or for a picture held back by the refresh rate, whichever is first.
      const bool presentDue = pending_ && deadline - (lastPresent_ + gap_) > 2 * presentCost_ + kPresentMargin;
      const Clock::time_point until = presentDue ? std::min(deadline, lastPresent_ + gap_) : deadline;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - t).count();
      if (left > 2000) {
        // The bulk of the wait, woken by input; the last millisecond or so is finished below.
        if (SDL_WaitEventTimeout(&ev, static_cast<int>(left / 1000) - 1) != 0) Handle(ev);
      } else if (left > 150) {
        Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(left - 100));
      } else {
        std::this_thread::yield();  // events of these last moments are gathered below
      }
    }
    Drain();
    lastWait_ = Clock::now();
  }

  void WaitForKey() override {
    Present(false);
    SDL_Event ev;
    // Short enough to show blinking text and cursor on time.
    if (SDL_WaitEventTimeout(&ev, 20) != 0) Handle(ev);
    Drain();
    lastWait_ = Clock::now();
  }

  void Poll() override {
    Drain();
    // A program that only polls still gets its picture shown; one that also waits gets it shown
    // inside its waits, where the time it takes counts towards the wait.
    if (Clock::now() - lastWait_ > kWaitsShowPictures) Present(false);
  }

  uint64_t Micros() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
  }

  crt::TimeOfDay TimeOfDayNow() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return crt::TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                          static_cast<uint8_t>(std::min(local.tm_sec, 59)), static_cast<uint8_t>(ms / 10)};
  }

  void Tone(unsigned hz) override { speaker_->Tone(hz); }

  bool ReadPixels(int& width, int& height, std::vector<uint32_t>& rgb) {
    Present(true);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    width = surface->w;
    height = surface->h;
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool read = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                        SDL_PIXELFORMAT_RGB888, rgb.data(), width * 4) == 0;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    for (uint32_t& p : rgb) p &= 0xFFFFFF;
    return read;
  }

 private:
  // Room left for a present's cost varying from one picture to the next.
  static constexpr std::chrono::microseconds kPresentMargin{1000};
  // Waits this close together are taken to show every picture; Poll then leaves it to them.
  static constexpr std::chrono::milliseconds kWaitsShowPictures{100};

  uint64_t Millis() { return Micros() / 1000; }

  void Drain() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) Handle(ev);
  }

  void Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        // Closing the window ends the program at once.
        throw ProgramExit{exitcode::kQuit};
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{exitcode::kQuit};
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_RESIZED) {
          shown_.valid = false;
          redraw_ = true;
        }
        break;
      case SDL_TEXTINPUT:
        ForEachCodepoint(ev.text.text, [](uint32_t cp) {
          if (const uint8_t ch = Cp437FromUnicode(cp); ch != 0) crt::PushChar(ch);
        });
        break;
      case SDL_KEYDOWN:
        Key(ev.key);
        break;
      default:
        break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
      if (key.repeat == 0) ToggleFullscreen();
      return;
    }
    if (sym == SDLK_PRINTSCREEN || sym == SDLK_F12) {
      if (key.repeat == 0 && options_.onScreenshot) options_.onScreenshot();
      return;
    }
    if ((sym == SDLK_PAUSE || sym == SDLK_CANCEL) && (mod & KMOD_CTRL) != 0) {
      crt::SignalBreak();
      return;
    }
    switch (sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: crt::PushChar(13); return;
      case SDLK_ESCAPE: crt::PushChar(27); return;
      case SDLK_BACKSPACE: crt::PushChar(8); return;
      case SDLK_TAB: crt::PushChar(9); return;
      default: break;
    }
    // Printable keys arrive as text input, in the layout's own characters.
    int scan = ScanOf(sym);
    if (scan == 0 && (mod & KMOD_NUM) == 0) scan = KeypadScanOf(sym);
    if (scan != 0) crt::PushExtended(static_cast<uint8_t>(scan));
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    shown_.valid = false;
    redraw_ = true;
  }

  // Takes in what the monitor shows; true when it differs from what the window has, with the
  // picture rows that differ marked in changed_.
  bool Capture(uint64_t ms) {
    const bool graphics = gfx::Active() && gfx::Width() > 0 && gfx::Height() > 0;
    const int width = graphics ? gfx::Width() : crt::kColumns * kCellWidth;
    const int height = graphics ? gfx::Height() : crt::kRows * kCellHeight;
    const bool all = !shown_.valid || shown_.graphics != graphics || shown_.width != width || shown_.height != height;
    changed_.assign(static_cast<size_t>(height), all ? 1 : 0);
    shown_.valid = true;
    shown_.graphics = graphics;
    shown_.width = width;
    shown_.height = height;
    // Copies `rows` rows of `bytes` each that differ from what was shown; true for each one in `differs`.
    const auto take = [this, all](const uint8_t* from, size_t rows, size_t bytes, auto&& differs) {
      if (shown_.source.size() != rows * bytes) shown_.source.assign(rows * bytes, 0);
      for (size_t r = 0; r < rows; ++r) {
        uint8_t* to = &shown_.source[r * bytes];
        if (all || std::memcmp(to, from + r * bytes, bytes) != 0) {
          std::memcpy(to, from + r * bytes, bytes);
          differs(r);
        }
      }
    };
    if (graphics) {
      const uint8_t* page = gfx::PagePixels(gfx::VisualPage());
      if (page == nullptr) {
        if (!shown_.source.empty()) changed_.assign(changed_.size(), 1);
        shown_.source.clear();
      } else {
        take(page, static_cast<size_t>(height), static_cast<size_t>(width), [this](size_t r) { changed_[r] = 1; });
      }
    } else {
      const crt::Cell* cells = crt::Cells();
      const auto mark = [this](int row) {  // a text row, counted from 0
        if (row >= 0 && row < crt::kRows) {
          std::fill_n(changed_.begin() + row * kCellHeight, kCellHeight, 1);
        }
      };
      take(reinterpret_cast<const uint8_t*>(cells), crt::kRows, sizeof(crt::Cell) * crt::kColumns,
           [&mark](size_t r) { mark(static_cast<int>(r)); });
      // Blink phases matter only when something blinks.
      bool anyBlink = false;
      for (int i = 0; i < crt::kColumns * crt::kRows && !anyBlink; ++i) anyBlink = (cells[i].attr & 0x80) != 0;
      const bool blinkOn = anyBlink && ms % display::kBlinkPeriodMs < display::kBlinkPeriodMs / 2;
      const bool cursorOn = crt::WaitingForInput() && ms % display::kCursorPeriodMs < display::kCursorPeriodMs / 2;
      const int cursorColumn = crt::CursorColumn(), cursorRow = crt::CursorRow();
      if (blinkOn != shown_.blinkOn) changed_.assign(changed_.size(), 1);
      if (cursorOn != shown_.cursorOn || cursorColumn != shown_.cursorColumn || cursorRow != shown_.cursorRow) {
        if (shown_.cursorOn) mark(shown_.cursorRow - 1);
        if (cursorOn) mark(cursorRow - 1);
      }
      shown_.blinkOn = blinkOn;
      shown_.cursorOn = cursorOn;
      shown_.cursorColumn = cursorColumn;
      shown_.cursorRow = cursorRow;
    }
    return std::find(changed_.begin(), changed_.end(), 1) != changed_.end();
  }

  // Shows the picture if it changed. More often than the monitor refreshes would only cost time,
  // so unless `force`, a picture that comes too soon is held back (pending_) and shown when due.
  void Present(bool force) {
    const Clock::time_point t = Clock::now();
    if (!force && t - lastPresent_ < gap_) {
      pending_ = true;
      return;
    }
    pending_ = false;
    const uint64_t ms = Millis();
    if (!Capture(ms)) return;
    // The graphics page is scaled from its colour indices; the text screen is rendered first.
    if (!shown_.graphics) display::Render(picture_, ms);
    Blit();
    lastPresent_ = t;
    presentCost_ = (presentCost_ * 7 + (Clock::now() - t)) / 8;
  }

  // Where the 4:3 rectangle lies in a window of w x h, and which picture column and row each of
  // its pixels shows (nearest neighbour, sampled at the pixel's middle).
  void Layout(int w, int h) {
    rect_ = SDL_Rect{0, 0, w, h};
    if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4) {
      rect_.w = h * 4 / 3;
      rect_.x = (w - rect_.w) / 2;
    } else {
      rect_.h = w * 3 / 4;
      rect_.y = (h - rect_.h) / 2;
    }
    const auto sample = [](int i, int from, int to) {
      return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * from / (2 * static_cast<int64_t>(to)));
    };
    columns_.resize(static_cast<size_t>(rect_.w));
    for (int x = 0; x < rect_.w; ++x) columns_[static_cast<size_t>(x)] = sample(x, shown_.width, rect_.w);
    // Picture row y fills window rows firstRow_[y] .. firstRow_[y + 1] - 1 of the rectangle.
    firstRow_.assign(static_cast<size_t>(shown_.height) + 1, rect_.h);
    for (int y = rect_.h - 1; y >= 0; --y) firstRow_[static_cast<size_t>(sample(y, shown_.height, rect_.h))] = y;
    for (int y = shown_.height - 1; y >= 0; --y) {
      firstRow_[static_cast<size_t>(y)] = std::min(firstRow_[static_cast<size_t>(y)], firstRow_[static_cast<size_t>(y) + 1]);
    }
  }

  // Scales the rows of the picture that differ from the last one shown into the window's surface
  // and sends those rows; after a change of window, surface or mode, everything with the bars.
  void Blit() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
      shown_.valid = false;  // tried again at the next present
      return;
    }
    const bool whole = redraw_ || surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_ ||
                       surface->pixels != surfacePixels_ || shown_.width != laidW_ || shown_.height != laidH_;
    if (whole) {
      laidW_ = shown_.width;
      laidH_ = shown_.height;
      surface_ = surface;
      surfaceW_ = surface->w;
      surfaceH_ = surface->h;
      surfacePixels_ = surface->pixels;
      Layout(surface->w, surface->h);
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    const Uint32 format = surface->format->format;
    // 0xRRGGBB is the window's own format on X11 and most others; anything else is converted.
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const uint32_t opaque = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
    const int bytes = surface->format->BytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(rect_.w) * static_cast<size_t>(bytes);
    const auto sw = static_cast<size_t>(shown_.width);
    auto* base = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(rect_.x) * bytes;
    rects_.clear();
    line_.resize(static_cast<size_t>(rect_.w));
    for (int y = 0; y < shown_.height; ++y) {
      const int top = firstRow_[static_cast<size_t>(y)], bottom = firstRow_[static_cast<size_t>(y) + 1];
      if (top == bottom || (!whole && changed_[static_cast<size_t>(y)] == 0)) continue;
      uint8_t* first = base + static_cast<ptrdiff_t>(rect_.y + top) * surface->pitch;
      uint32_t* out = direct ? reinterpret_cast<uint32_t*>(first) : line_.data();
      if (!shown_.graphics) {
        const uint32_t* src = &picture_.rgb[static_cast<size_t>(y) * sw];
        for (size_t x = 0; x < columns_.size(); ++x) out[x] = src[columns_[x]] | opaque;
      } else if (!shown_.source.empty()) {
        const uint8_t* src = &shown_.source[static_cast<size_t>(y) * sw];
        for (size_t x = 0; x < columns_.size(); ++x) out[x] = display::kPalette[src[columns_[x]] & 0x0F] | opaque;
      } else {
        std::fill(out, out + columns_.size(), display::kPalette[0] | opaque);  // a mode without pages
      }
      if (!direct) SDL_ConvertPixels(rect_.w, 1, SDL_PIXELFORMAT_RGB888, line_.data(), rect_.w * 4, format, first, surface->pitch);
      for (int r = top + 1; r < bottom; ++r) std::memcpy(first + static_cast<ptrdiff_t>(r - top) * surface->pitch, first, rowBytes);
      if (!rects_.empty() && rects_.back().y + rects_.back().h == rect_.y + top) {
        rects_.back().h += bottom - top;
      } else {
        rects_.push_back(SDL_Rect{rect_.x, rect_.y + top, rect_.w, bottom - top});
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      redraw_ = SDL_UpdateWindowSurface(window_) != 0;
    } else if (!rects_.empty()) {
      redraw_ = SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0;
    }
  }

  SdlOptions options_;
  bool ok_ = false;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Speaker> speaker_;
  Clock::time_point start_;
  Clock::time_point lastPresent_{};
  Clock::time_point lastWait_{};  // when the last Sleep or WaitForKey returned
  Clock::duration gap_ = std::chrono::microseconds(1'000'000 / 60);  // one refresh of the monitor
  bool pending_ = false;
  Clock::duration presentCost_{};  // how long showing a picture takes, smoothed
  Shown shown_;
  display::Picture picture_;  // the text screen in RGB
  std::vector<uint8_t> changed_;  // 1 for each row of the picture that differs from the last one shown
  // The window's surface as last drawn in, and the picture's place in it.
  bool redraw_ = true;  // everything, bars included, next time
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  void* surfacePixels_ = nullptr;
  int laidW_ = 0, laidH_ = 0;  // the picture size that rect_, columns_ and firstRow_ are for
  SDL_Rect rect_{};
  std::vector<int> columns_;   // picture column of each column of the rectangle
  std::vector<int> firstRow_;  // first row of the rectangle showing each picture row, and its height
  std::vector<uint32_t> line_;  // one scaled row on its way to a window of another format
  std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::string& error) {
  auto host = std::make_unique<SdlHost>(options, error);
  if (!host->Ok()) return nullptr;
  return host;
}

namespace sdlhost {
bool ReadWindowPixels(Host& host, int& width, int& height, std::vector<uint32_t>& rgb) {
  auto* sdl = dynamic_cast<SdlHost*>(&host);
  return sdl != nullptr && sdl->ReadPixels(width, height, rgb);
}
}  // namespace sdlhost
