// sdl_host.cpp -- the window, keyboard and speaker host on SDL2.
//
//   screen::Screen --screen::Painter (4:3, nearest neighbour, changed rows)--> window surface
//   (X11: shared memory with the server, only the rows painted are sent)
#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/sdl/sdl_system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Koralimbus 2";
constexpr const char* kPausedTitle = "Koralimbus 2 (paused)";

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
    sdlhost::WatchSystemKeys();
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see
    // would wait for keys forever. Only a driver asked for by name is taken as meant.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strstr(asked, driver))) {
      error = "no display to open a window on";
      return;
    }
    if (driver && std::strcmp(driver, "x11") == 0) sdlhost::WatchDisplayConnection();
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
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    // The picture is painted by us into the window's own pixels. On X11 those go to the server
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
    speaker_ = std::make_unique<sdlhost::Speaker>(options.mute);
    start_ = Clock::now();
    ok_ = true;
  }

  ~SdlHost() override {
    speaker_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_Quit();
  }

  bool Ok() const { return ok_; }

  void Present(const screen::Screen& s) override { screen_ = &s; }

  void Sleep(uint64_t micros) override {
    HoldWhileUnfocused();
    Clock::time_point deadline = Clock::now() + std::chrono::microseconds(micros);
    Show(false);
    SDL_Event ev;
    for (;;) {
      const Clock::time_point t = Clock::now();
      // A held-back picture is shown now if that does not make the wait overrun its deadline.
      if (pending_ && t - lastPresent_ >= gap_ && deadline - t > 2 * presentCost_ + kPresentMargin) Show(false);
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
      // Held in the middle of the wait: what was left of it is waited after.
      deadline += HoldWhileUnfocused();
    }
    Drain();
    lastWait_ = Clock::now();
  }

  void WaitForKey() override {
    HoldWhileUnfocused();
    Show(false);
    SDL_Event ev;
    // Short enough to show blinking text and cursor on time.
    if (SDL_WaitEventTimeout(&ev, 20) != 0) Handle(ev);
    Drain();
    lastWait_ = Clock::now();
  }

  void Poll() override {
    Drain();
    HoldWhileUnfocused();
    // A program that only polls still gets its picture shown; one that also waits gets it shown
    // inside its waits, where the time it takes counts towards the wait.
    if (Clock::now() - lastWait_ > kWaitsShowPictures) Show(false);
  }

  // The game's clocks leave out the time it was held, so a pause changes nothing it reads.
  uint64_t Micros() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_ - held_).count());
  }

  crt::TimeOfDay TimeOfDayNow() override {
    const auto held = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(held_).count() / 10);
    return crt::TimeOfDayAt(crt::HundredthsOf(crt::WallClockNow()) + crt::kHundredthsPerDay -
                            held % crt::kHundredthsPerDay);
  }

  void Tone(unsigned hz) override {
    tone_ = hz;
    speaker_->Tone(hz);
  }

  bool ReadPixels(const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) {
    Present(s);
    Show(true);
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

  void Drain() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) Handle(ev);
  }

  // With pauseUnfocused the game is held, inside whichever wait it is in, while the window does
  // not have the keyboard: the title says so and the speaker is silent. Events go on being handled (a
  // close ends the program), a Ctrl+C in the terminal lets the game go on to act on it, and the
  // picture is painted again when the window is uncovered. The time held, returned, is left out
  // of the game's clocks.
  Clock::duration HoldWhileUnfocused() {
    if (!unfocused_ || !options_.pauseUnfocused || keyboard::BreakPending()) return {};
    const Clock::time_point start = Clock::now();
    SDL_SetWindowTitle(window_, kPausedTitle);
    speaker_->Tone(0);
    while (unfocused_ && !keyboard::BreakPending()) {
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, 100) != 0) Handle(ev);
      Drain();
      Show(true);
    }
    SDL_SetWindowTitle(window_, kTitle);
    speaker_->Tone(tone_);
    const Clock::duration held = Clock::now() - start;
    held_ += held;
    return held;
  }

  void Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        // Closing the window ends the program at once.
        throw ProgramExit{exitcode::kQuit};
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{exitcode::kQuit};
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) unfocused_ = true;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) unfocused_ = false;
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_RESIZED) {
          painter_.Forget();
        }
        break;
      case SDL_TEXTINPUT:
        keyboard::Type(ev.text.text);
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
      keyboard::Break();
      return;
    }
    // Printable keys arrive as text input, in the layout's own characters.
    if (const auto pc = sdlhost::PcKeyOf(sym, mod)) keyboard::Press(*pc);
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    painter_.Forget();
  }

  // Points the painter at the window's surface, anew whenever SDL made the surface anew. A
  // surface that is not 32 bits a pixel gets a buffer of ours, converted as it is sent.
  void Aim(SDL_Surface* surface) {
    if (surface == surface_ && surface->w == surfaceW_ && surface->h == surfaceH_ && surface->pixels == surfacePixels_ &&
        painter_.HasTarget()) {
      return;
    }
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    surfacePixels_ = surface->pixels;
    direct_ = surface->format->BytesPerPixel == 4;
    const screen::Rect dest = screen::FitFourThree(surface->w, surface->h);
    if (direct_) {
      const screen::Palette palette = screen::MakePalette(
          [](uint32_t rgb, void* format) {
            return SDL_MapRGB(static_cast<SDL_PixelFormat*>(format), static_cast<Uint8>(rgb >> 16),
                              static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
          },
          surface->format);
      painter_.SetTarget(surface->pixels, surface->pitch, surface->w, surface->h, dest, palette);
    } else {
      shadow_.assign(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h), 0);
      painter_.SetTarget(shadow_.data(), surface->w * 4, surface->w, surface->h, dest, screen::PaletteXrgb());
    }
  }

  // Shows what the monitor shows if it changed. More often than the monitor refreshes would only
  // cost time, so unless `force`, a picture that comes too soon is held back (pending_) and
  // shown when due.
  void Show(bool force) {
    if (screen_ == nullptr) return;
    const Clock::time_point t = Clock::now();
    if (!force && t - lastPresent_ < gap_) {
      pending_ = true;
      return;
    }
    pending_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
      painter_.Forget();  // tried again at the next present
      return;
    }
    Aim(surface);
    const std::vector<screen::RowSpan>& spans = painter_.Paint(*screen_);
    rects_.clear();
    for (const screen::RowSpan& span : spans) {
      if (!direct_) {
        SDL_ConvertPixels(surface->w, span.count, SDL_PIXELFORMAT_RGB888,
                          &shadow_[static_cast<size_t>(span.first) * static_cast<size_t>(surface->w)], surface->w * 4,
                          surface->format->format,
                          static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(span.first) * surface->pitch,
                          surface->pitch);
      }
      const screen::Rect dest = painter_.Dest();
      const bool whole = span.count == surface->h;
      rects_.push_back(whole ? SDL_Rect{0, 0, surface->w, surface->h} : SDL_Rect{dest.x, span.first, dest.w, span.count});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rects_.empty()) return;
    if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0) painter_.Forget();
    lastPresent_ = t;
    presentCost_ = (presentCost_ * 7 + (Clock::now() - t)) / 8;
  }

  SdlOptions options_;
  bool ok_ = false;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<sdlhost::Speaker> speaker_;
  Clock::time_point start_;
  Clock::duration held_{};   // how long the game was held while unfocused, in all
  bool unfocused_ = false;   // the window lost the keyboard and has not got it back
  unsigned tone_ = 0;        // what the speaker sounds when not held
  Clock::time_point lastPresent_{};
  Clock::time_point lastWait_{};  // when the last Sleep or WaitForKey returned
  Clock::duration gap_ = std::chrono::microseconds(1'000'000 / 60);  // one refresh of the monitor
  bool pending_ = false;
  Clock::duration presentCost_{};  // how long showing a picture takes, smoothed
  const screen::Screen* screen_ = nullptr;  // the last one presented
  screen::Painter painter_;
  // The window's surface the painter was last aimed at.
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  void* surfacePixels_ = nullptr;
  bool direct_ = true;
  std::vector<uint32_t> shadow_;  // the picture for a surface of another pixel size
  std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::string& error) {
  auto host = std::make_unique<SdlHost>(options, error);
  if (!host->Ok()) return nullptr;
  return host;
}

namespace sdlhost {
bool ReadWindowPixels(Host& host, const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) {
  auto* sdl = dynamic_cast<SdlHost*>(&host);
  return sdl != nullptr && sdl->ReadPixels(s, width, height, rgb);
}
}  // namespace sdlhost
