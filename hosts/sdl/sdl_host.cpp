// sdl_host.cpp -- the window, keyboard, controller and speaker host on SDL2: the window, its
// size, its events and its own keys, and the pause while it is unfocused. The picture goes to the
// window through a presenter (sdl_presenter.h); the waits are paced by sdl_pacing.h, the settings'
// bindings are turned into keys and buttons by sdl_bindings.h, and the logs for measuring are kept
// by sdl_measuring.h.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "hosts/sdl/sdl_bindings.h"
#include "hosts/sdl/sdl_controller.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_measuring.h"
#include "hosts/sdl/sdl_pacing.h"
#include "hosts/sdl/sdl_presenter.h"
#include "hosts/sdl/sdl_speaker.h"
#include "hosts/sdl/sdl_system.h"

namespace {

using sdlhost::Clock;

constexpr const char* kTitle = "Koralimbus 2";
constexpr const char* kPausedTitle = "Koralimbus 2 (paused)";
// How long the title says where a screenshot went.
constexpr auto kNoteTime = std::chrono::seconds(4);

// The desktop's name for the program. SDL 2.26 reads it from the environment as its video starts
// (later versions take these names as hints as well); a name the player set is left alone.
void NameTheProgram(const std::string& appId) {
  if (appId.empty()) return;
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
}

void SetIcon(SDL_Window* window, const SdlIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.rgba.data()), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (surface == nullptr) return;  // the window keeps the system's icon
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// The window's size out of full screen at the start: the set-up's size, else its scale, else
// about twice the 640 x 480 picture, smaller if the screen is.
std::pair<int, int> StartSize(const WindowSetup& setup) {
  if (setup.width > 0 && setup.height > 0) return {setup.width, setup.height};
  if (setup.scale > 0) return {640 * setup.scale, 480 * setup.scale};
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {640 * 2, 480 * 2};
  const double fit = std::min((usable.w - 40) / 640.0, (usable.h - 80) / 480.0);
  const double s = std::clamp(fit, 1.0, 2.0);
  return {static_cast<int>(640 * s), static_cast<int>(480 * s)};
}

class SdlHost final : public Host, private sdlhost::Paced {
 public:
  SdlHost(const SdlOptions& options, std::string& error) : options_(options), setup_(options.window) {
    // Ctrl+C in the terminal is the services' Ctrl-Break, not a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    NameTheProgram(options.appId);
    // The window systems SDL tries on its way to one that works complain on standard error when
    // they find nothing (Wayland's library without XDG_RUNTIME_DIR): SDL's reason is the one said.
    const int saved = sdlhost::HushStandardError();
    const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlhost::RestoreStandardError(saved);
    if (started != 0) {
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
    windowed_ = startWindowed_ = StartSize(setup_);
    wantFullscreen_ = setup_.fullscreen;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (setup_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowed_.first,
                               windowed_.second, flags);
    if (window_ == nullptr) {
      error = SDL_GetError();
      return;
    }
    SDL_SetWindowMinimumSize(window_, WindowSetup::kMinWidth, WindowSetup::kMinHeight);
    SetIcon(window_, options.icon);
    sdlhost::FillDisplay(window_);
    presenter_ = setup_.vsync ? sdlhost::MakeRendererPresenter(window_, setup_.picture, true, error)
                              : sdlhost::MakeSurfacePresenter(window_, setup_.picture, error);
    if (presenter_ == nullptr) return;
    if (setup_.vsync && !presenter_->Vsync()) {
      std::fprintf(stderr, "koralimbus: this display offers no vsync; pictures are shown without it\n");
    }
    // Only a presenter that waits for the display's refresh holds pictures to its rate; the
    // others show every one, and a compositor takes the newest.
    SDL_DisplayMode mode;
    if (presenter_->Vsync()) {
      const bool known = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
                         mode.refresh_rate > 0;
      pacer_.SetRefresh(known ? mode.refresh_rate : 60);
    }
    logs_.Open();
    keys_ = sdlhost::KeyBindings(options.keys);
    controllers_ = std::make_unique<sdlhost::Controllers>(sdlhost::ButtonBindings(options.buttons), setup_.deadzone);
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
  }

  bool Ok() const { return ok_; }

  void Present(const screen::Screen& s) override {
    screen_ = &s;
    pacer_.Presented();
  }

  void Sleep(uint64_t micros) override {
    speaker_->Settle();  // a stop the game made since its last wait is a silence
    const Clock::time_point deadline = pacer_.Sleep(micros, *this);
    logs_.WaitEnded(pacer_.LastWait(), deadline);
  }

  void WaitForKey() override {
    speaker_->Settle();
    bool events = Hold() != Clock::duration{};
    const uint64_t entered = Micros() / 1000;
    // Shown again only if it may have changed: in a wait for a key that finds none the game
    // hands over the same picture, whose blink alone moves on.
    const bool shows = pacer_.KeyWaitShows(entered);
    if (shows) Show(false);
    // Blocks until an event, or the blink's next step; SDL asked the window system last as it
    // timed out, so only an event has the rest gathered.
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, pacer_.KeyWaitMillis(Micros() / 1000)) != 0) {
      Handle(ev);
      events = true;
      SDL_PumpEvents();
    }
    ReadQueue();
    pacer_.KeyWaited(entered, Micros() / 1000, shows, events);
  }

  void Poll() override {
    // After a wait, its last slice gathered the events: they are read from the queue without
    // asking the window system again. A program that only polls gathers them here, and gets its
    // pictures shown here too; one that also waits gets them shown inside its waits, where the
    // time they take counts towards the wait.
    const bool waits = pacer_.Waits();
    pacer_.Polled();
    if (waits) {
      ReadQueue();
    } else {
      Gather();
    }
    Hold();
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

  void SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

  bool ReadPixels(const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) {
    Present(s);
    ApplyMode();
    const bool read = presenter_->Read(s, width, height, rgb);
    pacer_.Sent(Clock::now());
    return read;
  }

 private:
  void ShowPicture() override { Show(false); }

  void Gather() override {
    SDL_PumpEvents();
    ReadQueue();
  }

  void ReadQueue() {
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(ev);
    controllers_->Settle();
  }

  // With pauseUnfocused the game is held, inside whichever wait it is in, while the window does
  // not have the keyboard: the title says so and the speaker is silent. Events go on being handled (a
  // close ends the program), a Ctrl+C in the terminal lets the game go on to act on it, and the
  // picture is painted again when the window is uncovered. The time held, returned, is left out
  // of the game's clocks.
  Clock::duration Hold() override {
    if (!unfocused_ || !setup_.pauseUnfocused || keyboard::BreakPending()) return {};
    const Clock::time_point start = Clock::now();
    paused_ = true;
    ShowTitle();
    speaker_->Tone(0);
    while (unfocused_ && !keyboard::BreakPending()) {
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, 100) != 0) Handle(ev);
      Gather();
      Show(true);
    }
    paused_ = false;
    ShowTitle();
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
      if (const sdlhost::KeyBinding* bound = sdlhost::BindingOfTyped(keys_, lower)) {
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
      if (key.repeat == 0) wantFullscreen_ = !wantFullscreen_;
      swallowText_ = true;
      return;
    }
    if (sym == SDLK_PRINTSCREEN || sym == SDLK_F12) {
      if (key.repeat == 0 && options_.onScreenshot) Note(options_.onScreenshot());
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
    if (const sdlhost::KeyBinding* bound = sdlhost::BindingOfKey(keys_, sym)) {
      sdlhost::Give(bound->codes);
      swallowText_ = true;  // a keypad digit with Num Lock on would type it too
      return;
    }
    // Printable keys arrive as text input, in the layout's own characters.
    if (const auto pc = sdlhost::PcKeyOf(sym, mod)) keyboard::Press(*pc);
  }

  // Says the set-up's `changed` fields, now as they are, to the program.
  void Changed(WindowSetup::Fields changed) {
    if (options_.onChange) options_.onChange(setup_, changed);
  }

  // Alt+Enter only says which mode the player wants; the window changes to it here, once a
  // picture. Without a window manager each change can take SDL a tenth of a second, and a storm
  // of presses taken one by one would hold the game for as many tenths.
  void ApplyMode() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full == wantFullscreen_) return;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Where no window manager gives the window its size back, SDL keeps the display's: the
    // window's own size is asked for again (where one did, that changes nothing).
    if (full) SDL_SetWindowSize(window_, windowed_.first, windowed_.second);
    sdlhost::FillDisplay(window_);
    presenter_->Forget();
    setup_.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    wantFullscreen_ = setup_.fullscreen;  // a change the window system refused is not asked again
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

  // The title says `text` for a few seconds (nothing if empty).
  void Note(const std::string& text) {
    if (text.empty()) return;
    note_ = text;
    noteUntil_ = Clock::now() + kNoteTime;
    ShowTitle();
  }

  void ShowTitle() {
    if (paused_) {
      SDL_SetWindowTitle(window_, kPausedTitle);
    } else if (!note_.empty()) {
      SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + note_).c_str());
    } else {
      SDL_SetWindowTitle(window_, kTitle);
    }
  }

  // Shows what the monitor shows if it changed, when the pacer has it due (or at once if `force`).
  void Show(bool force) {
    if (screen_ == nullptr) return;
    const Clock::time_point t = Clock::now();
    if (!note_.empty() && t >= noteUntil_) {
      note_.clear();
      ShowTitle();
    }
    if (!pacer_.Due(t, force)) return;
    ApplyMode();
    if (!presenter_->Show(*screen_)) return;
    const Clock::time_point shown = Clock::now();
    pacer_.Shown(t, shown);
    logs_.PictureShown(t, shown);
  }

  SdlOptions options_;
  WindowSetup setup_;  // as it is now, with the player's changes
  bool ok_ = false;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<sdlhost::Presenter> presenter_;
  std::unique_ptr<sdlhost::Controllers> controllers_;
  std::unique_ptr<sdlhost::Speaker> speaker_;
  std::vector<sdlhost::KeyBinding> keys_;
  bool wantFullscreen_ = false;  // the mode the player last asked for with Alt+Enter
  bool paused_ = false;          // held while unfocused: the title says so
  std::string note_;             // what the title says after its name, until noteUntil_
  Clock::time_point noteUntil_;
  bool swallowText_ = false;  // the text input of the last key pressed is not the game's
  std::pair<int, int> startWindowed_, windowed_;  // the window's size out of full screen
  Clock::time_point start_;
  Clock::duration held_{};   // how long the game was held while unfocused, in all
  bool unfocused_ = false;   // the window lost the keyboard and has not got it back
  unsigned tone_ = 0;        // what the speaker sounds when not held
  sdlhost::Pacer pacer_;
  sdlhost::MeasuringLogs logs_;
  const screen::Screen* screen_ = nullptr;  // the last one presented
};

}  // namespace

std::unique_ptr<Host> CreateSdlHost(const SdlOptions& options, std::string& error) {
  auto host = std::make_unique<SdlHost>(options, error);
  if (!host->Ok()) return nullptr;
  return host;
}

namespace sdlhost {
bool ShowErrorBox(const std::string& text, const std::string& appId) {
  NameTheProgram(appId);
  const int saved = HushStandardError();
  const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text.c_str(), nullptr) == 0;
  RestoreStandardError(saved);
  return shown;
}

bool ReadWindowPixels(Host& host, const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) {
  auto* sdl = dynamic_cast<SdlHost*>(&host);
  return sdl != nullptr && sdl->ReadPixels(s, width, height, rgb);
}
bool SetWindowTitle(Host& host, const std::string& title) {
  auto* sdl = dynamic_cast<SdlHost*>(&host);
  if (sdl != nullptr) sdl->SetTitle(title);
  return sdl != nullptr;
}
}  // namespace sdlhost
