// sdl_host.cpp -- the window, keyboard, controller and speaker host on SDL2: the window and its
// keys, and the waits. The picture goes to the window through a presenter (sdl_presenter.h).
//
// A wait of the game asks nothing of the window system until its last slice, where the events
// are gathered once; what they brought is read from SDL's queue by the KeyPressed after it.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "hosts/sdl/sdl_controller.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_presenter.h"
#include "hosts/sdl/sdl_speaker.h"
#include "hosts/sdl/sdl_system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Koralimbus 2";
constexpr const char* kPausedTitle = "Koralimbus 2 (paused)";

// A key of the settings that gives a game key: matched by the character it types, or by the key.
struct KeyBinding {
  char typed = 0;  // lower case for a letter
  SDL_Keycode key = SDLK_UNKNOWN;
  keyboard::Codes codes;
};

std::vector<KeyBinding> KeyBindings(const std::vector<SdlBinding>& names) {
  std::vector<KeyBinding> out;
  for (const SdlBinding& b : names) {
    if (sdlhost::IsGameKeyName(b.name)) {
      std::fprintf(stderr, "koralimbus: the settings bind \"%s\", one of the game's own keys, which keeps what it does\n",
                   b.name.c_str());
    } else if (b.name.size() == 1 && b.name[0] > ' ' && b.name[0] < 127) {
      const char c = b.name[0];
      out.push_back({c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c, SDLK_UNKNOWN, b.codes});
    } else if (const auto key = sdlhost::KeyOfName(b.name)) {
      out.push_back({0, *key, b.codes});
    } else {
      std::fprintf(stderr, "koralimbus: the settings name no key \"%s\" (docs/settings.md lists them); it is left out\n",
                   b.name.c_str());
    }
  }
  return out;
}

std::vector<sdlhost::Controllers::Binding> ButtonBindings(const std::vector<SdlBinding>& names) {
  std::vector<sdlhost::Controllers::Binding> out;
  for (const SdlBinding& b : names) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(b.name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) {
      std::fprintf(stderr, "koralimbus: the settings name no controller button \"%s\"; it is left out\n", b.name.c_str());
    } else if (button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
      std::fprintf(stderr, "koralimbus: the settings bind the d-pad's \"%s\", which always steers\n", b.name.c_str());
    } else {
      out.push_back({button, b.codes});
    }
  }
  return out;
}

// A log for measuring named by the environment variable `variable`, appended to; none when the
// variable is unset or the file cannot be opened (one line says so, and the game plays on).
std::FILE* OpenMeasuringLog(const char* variable, const char* what) {
  const char* path = std::getenv(variable);
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) {
    std::fprintf(stderr, "koralimbus: cannot write the %s %s: %s; going on without it\n", what, path, std::strerror(errno));
  }
  return log;
}

class SdlHost final : public Host {
 public:
  SdlHost(const SdlOptions& options, std::string& error) : options_(options), setup_(options.window) {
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
    if (setup_.width > 0 && setup_.height > 0) {
      w = setup_.width;
      h = setup_.height;
    } else if (setup_.scale > 0) {
      w = 640 * setup_.scale;
      h = 480 * setup_.scale;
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
    windowed_ = startWindowed_ = {w, h};
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (setup_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return;
    }
    SDL_SetWindowMinimumSize(window_, WindowSetup::kMinWidth, WindowSetup::kMinHeight);
    sdlhost::FillDisplay(window_);
    presenter_ = setup_.vsync ? sdlhost::MakeRendererPresenter(window_, setup_.picture, true, error)
                              : sdlhost::MakeSurfacePresenter(window_, setup_.picture, error);
    if (presenter_ == nullptr) return;
    if (setup_.vsync && !presenter_->Vsync()) {
      std::fprintf(stderr, "koralimbus: this display offers no vsync; pictures are shown without it\n");
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0) {
      gap_ = std::chrono::microseconds(1'000'000 / mode.refresh_rate);
    }
    // For measuring (tools/perf/, docs/PERFORMANCE.md): a line for every picture shown, and one
    // for every end of a Sleep, the frame's clock in play.
    pictureLog_ = OpenMeasuringLog("KORALIMBUS_PICTURE_LOG", "picture log");
    waitLog_ = OpenMeasuringLog("KORALIMBUS_WAIT_LOG", "wait log");
    keys_ = KeyBindings(options.keys);
    controllers_ = std::make_unique<sdlhost::Controllers>(ButtonBindings(options.buttons), setup_.deadzone);
    SDL_StartTextInput();
    speaker_ = std::make_unique<sdlhost::Speaker>(setup_.mute);
    start_ = Clock::now();
    ok_ = true;
  }

  ~SdlHost() override {
    if (ok_ && windowed_ != startWindowed_) {
      setup_.width = windowed_.first;
      setup_.height = windowed_.second;
      Changed(WindowSetup::kSize);
    }
    speaker_.reset();
    controllers_.reset();
    presenter_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_Quit();
    if (pictureLog_ != nullptr) std::fclose(pictureLog_);
    if (waitLog_ != nullptr) std::fclose(waitLog_);
  }

  bool Ok() const { return ok_; }

  void Present(const screen::Screen& s) override { screen_ = &s; }

  void Sleep(uint64_t micros) override {
    HoldWhileUnfocused();
    Clock::time_point deadline = Clock::now() + std::chrono::microseconds(micros);
    Show(false);
    bool gathered = false;  // the events of the last slice
    Clock::time_point lastGathered = Clock::now();
    for (;;) {
      const Clock::time_point t = Clock::now();
      if (pending_ && t >= lastPresent_ + gap_ && ShowsWithin(deadline)) Show(false);
      // The events: once, in the last slice, which is as long as gathering them takes, and now
      // and then in a long wait, so that the window still answers (a close, an uncovering). A
      // hold in the middle of the wait adds what was left of it after.
      const Clock::time_point lastSlice = deadline - gatherCost_;
      const bool inLastSlice = !gathered && t >= lastSlice;
      if (inLastSlice || t - lastGathered >= kLongestNap) {
        Gather();
        const Clock::time_point done = Clock::now();
        if (inLastSlice) {
          gathered = true;
          gatherCost_ = (gatherCost_ * 7 + std::min<Clock::duration>(done - t, kLongestSlice)) / 8;
        }
        lastGathered = done;
        deadline += HoldWhileUnfocused();
        continue;
      }
      if (t >= deadline) break;
      Clock::time_point until = std::min(gathered ? deadline : lastSlice, lastGathered + kLongestNap);
      if (pending_ && ShowsWithin(deadline)) until = std::min(until, std::max(t, lastPresent_ + gap_));
      NapUntil(until);
    }
    lastWait_ = Clock::now();
    if (waitLog_ != nullptr) {
      // When the wait ended, in seconds of the monotonic clock, and how far past its deadline in
      // microseconds.
      using std::chrono::duration;
      std::fprintf(waitLog_, "%.6f %.0f\n", duration<double>(lastWait_.time_since_epoch()).count(),
                   duration<double, std::micro>(lastWait_ - deadline).count());
    }
  }

  void WaitForKey() override {
    HoldWhileUnfocused();
    Show(false);
    SDL_Event ev;
    // Short enough to show blinking text and cursor on time.
    if (SDL_WaitEventTimeout(&ev, 20) != 0) Handle(ev);
    Gather();
    lastWait_ = Clock::now();
  }

  void Poll() override {
    // After a wait, its last slice gathered the events: they are read from the queue without
    // asking the window system again. A program that only polls gathers them here, and gets its
    // pictures shown here too; one that also waits gets them shown inside its waits, where the
    // time they take counts towards the wait.
    const bool waits = Clock::now() - lastWait_ <= kWaitsShowPictures;
    if (waits) {
      ReadQueue();
    } else {
      Gather();
    }
    HoldWhileUnfocused();
    if (!waits) Show(false);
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
    const bool read = presenter_->Read(s, width, height, rgb);
    lastPresent_ = Clock::now();
    pending_ = false;
    return read;
  }

 private:
  // Room left for a present's cost varying from one picture to the next.
  static constexpr std::chrono::microseconds kPresentMargin{1000};
  // Waits this close together are taken to show every picture and gather every event; Poll
  // then leaves both to them.
  static constexpr std::chrono::milliseconds kWaitsShowPictures{100};
  // The most a wait's last slice is given for gathering its events.
  static constexpr std::chrono::microseconds kLongestSlice{1000};
  // The longest a wait goes without gathering events.
  static constexpr std::chrono::milliseconds kLongestNap{50};
  // Sleeps shorter than this are spun out instead.
  static constexpr std::chrono::microseconds kShortestNap{50};

  // Asks the window system (and the controllers) for their events, and handles them.
  void Gather() {
    SDL_PumpEvents();
    ReadQueue();
  }

  void ReadQueue() {
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(ev);
    controllers_->Settle();
  }

  // Sleeps until `until`: aimed early by how late the system's sleeps have woken lately, and
  // what is left spun out, so that a wait ends on time without being early.
  void NapUntil(Clock::time_point until) {
    const Clock::time_point aim = until - oversleep_;
    if (aim - Clock::now() > kShortestNap) {
      std::this_thread::sleep_until(aim);
      const Clock::duration late = std::clamp<Clock::duration>(Clock::now() - aim, {}, kLongestSlice);
      oversleep_ = (oversleep_ * 7 + late) / 8;
    }
    // Spun, not yielded: a yield on a busy processor can hand it to another program for a whole
    // time slice, several milliseconds past the deadline. The spin is short: what the sleep's
    // aim left, at most a millisecond.
    while (Clock::now() < until) {
    }
  }

  // Whether a picture held back by the refresh rate is shown in the middle of the wait that ends
  // at `deadline`: only where waiting on would hold it back a whole refresh more than due, and the
  // time it takes still fits. In play the next wait, a moment after this one, shows a newer one.
  bool ShowsWithin(Clock::time_point deadline) const {
    return deadline - (lastPresent_ + gap_) > gap_ + 2 * presentCost_ + kPresentMargin;
  }

  // With pauseUnfocused the game is held, inside whichever wait it is in, while the window does
  // not have the keyboard: the title says so and the speaker is silent. Events go on being handled (a
  // close ends the program), a Ctrl+C in the terminal lets the game go on to act on it, and the
  // picture is painted again when the window is uncovered. The time held, returned, is left out
  // of the game's clocks.
  Clock::duration HoldWhileUnfocused() {
    if (!unfocused_ || !setup_.pauseUnfocused || keyboard::BreakPending()) return {};
    const Clock::time_point start = Clock::now();
    SDL_SetWindowTitle(window_, kPausedTitle);
    speaker_->Tone(0);
    while (unfocused_ && !keyboard::BreakPending()) {
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, 100) != 0) Handle(ev);
      Gather();
      Show(true);
    }
    SDL_SetWindowTitle(window_, kTitle);
    speaker_->Tone(tone_);
    const Clock::duration held = Clock::now() - start;
    held_ += held;
    return held;
  }

  void Handle(const SDL_Event& ev) {
    if (controllers_->Handle(ev)) return;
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
          presenter_->Forget();
        }
        // The size the player gave the window, kept for the next run.
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
          windowed_ = {ev.window.data1, ev.window.data2};
        }
        break;
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;  // the text of a key that gave the game something else
        } else {
          Type(ev.text.text);
        }
        break;
      case SDL_KEYDOWN:
        swallowText_ = false;
        Key(ev.key);
        break;
      case SDL_KEYUP:
        swallowText_ = false;
        break;
      default:
        break;
    }
  }

  // Typed text, in code page 437; a character the settings bind gives its game key instead.
  void Type(const char* utf8) {
    for (const char byte : keyboard::TypedBytes(utf8)) {
      const auto ch = static_cast<uint8_t>(byte);
      const char lower = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : static_cast<char>(ch);
      const KeyBinding* bound = nullptr;
      for (const KeyBinding& b : keys_) {
        if (b.typed != 0 && b.typed == lower) bound = &b;
      }
      if (bound != nullptr) {
        sdlhost::Give(bound->codes);
      } else {
        keyboard::PushChar(ch);
      }
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & KMOD_ALT) == 0;
    // The window's own keys: the game never sees them, nor what they type.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
      if (key.repeat == 0) ToggleFullscreen();
      swallowText_ = true;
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
    if (ctrl && (sym == SDLK_m || sym == SDLK_p)) {
      if (key.repeat == 0 && sym == SDLK_m) ToggleMute();
      if (key.repeat == 0 && sym == SDLK_p) TogglePicture();
      swallowText_ = true;
      return;
    }
    for (const KeyBinding& b : keys_) {
      if (b.key == sym) {
        sdlhost::Give(b.codes);
        swallowText_ = true;  // a keypad digit with Num Lock on would type it too
        return;
      }
    }
    // Printable keys arrive as text input, in the layout's own characters.
    if (const auto pc = sdlhost::PcKeyOf(sym, mod)) keyboard::Press(*pc);
  }

  // Says the set-up's `changed` fields, now as they are, to the program.
  void Changed(WindowSetup::Fields changed) {
    if (options_.onChange) options_.onChange(setup_, changed);
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Where no window manager gives the window its size back, SDL keeps the display's: the
    // window's own size is asked for again (where one did, that changes nothing).
    if (full) SDL_SetWindowSize(window_, windowed_.first, windowed_.second);
    sdlhost::FillDisplay(window_);
    presenter_->Forget();
    setup_.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    Changed(WindowSetup::kFullscreen);
  }

  void ToggleMute() {
    setup_.mute = !setup_.mute;
    speaker_->SetMuted(setup_.mute);
    Changed(WindowSetup::kMute);
  }

  void TogglePicture() {
    setup_.picture = setup_.picture == WindowSetup::Picture::kPixelExact ? WindowSetup::Picture::kFourThree
                                                                         : WindowSetup::Picture::kPixelExact;
    presenter_->SetFit(setup_.picture);
    Changed(WindowSetup::kPicture);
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
    if (!presenter_->Show(*screen_)) return;
    const Clock::time_point shown = Clock::now();
    lastPresent_ = t;
    presentCost_ = (presentCost_ * 7 + (shown - t)) / 8;
    if (pictureLog_ != nullptr) {
      // The system's monotonic clock in seconds, and what showing took in microseconds.
      using std::chrono::duration;
      std::fprintf(pictureLog_, "%.6f %.0f\n", duration<double>(shown.time_since_epoch()).count(),
                   duration<double, std::micro>(shown - t).count());
      std::fflush(pictureLog_);
    }
  }

  SdlOptions options_;
  WindowSetup setup_;  // as it is now, with the player's changes
  bool ok_ = false;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<sdlhost::Presenter> presenter_;
  std::unique_ptr<sdlhost::Controllers> controllers_;
  std::unique_ptr<sdlhost::Speaker> speaker_;
  std::vector<KeyBinding> keys_;
  bool swallowText_ = false;  // the text input of the last key pressed is not the game's
  std::pair<int, int> startWindowed_, windowed_;  // the window's size out of full screen
  Clock::time_point start_;
  Clock::duration held_{};   // how long the game was held while unfocused, in all
  bool unfocused_ = false;   // the window lost the keyboard and has not got it back
  unsigned tone_ = 0;        // what the speaker sounds when not held
  Clock::time_point lastPresent_{};
  Clock::time_point lastWait_{};  // when the last Sleep or WaitForKey returned
  Clock::duration gap_ = std::chrono::microseconds(1'000'000 / 60);  // one refresh of the monitor
  bool pending_ = false;
  Clock::duration presentCost_{};  // how long showing a picture takes, smoothed
  Clock::duration oversleep_{};    // how late the system's sleeps wake, smoothed
  Clock::duration gatherCost_{};   // how long gathering the events takes, smoothed
  const screen::Screen* screen_ = nullptr;  // the last one presented
  std::FILE* pictureLog_ = nullptr;         // KORALIMBUS_PICTURE_LOG
  std::FILE* waitLog_ = nullptr;            // KORALIMBUS_WAIT_LOG, written out as the host closes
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
