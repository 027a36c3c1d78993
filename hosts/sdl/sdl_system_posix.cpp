// sdl_system_posix.cpp -- X11 and Wayland name every key the game needs in SDL's own events; the
// X library's handler for a lost display; an X window sized for full screen where no window
// manager does it; standard error hushed with the descriptors of POSIX.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "boundary/exit.h"
#include "hosts/sdl/sdl_system.h"

namespace sdlhost {

namespace {

// Xlib ends the process with a message of its own when the X server goes away in the middle of
// a game; ours says what that means, and the exit code is a closed window's.
extern "C" int DisplayLost(void*) {
  static const char kMessage[] = "koralimbus: the connection to the display was lost; the game ends\n";
  (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(exitcode::kQuit);
}

}  // namespace

void WatchSystemKeys() {}

// SDL loads Xlib itself, so its error hook is looked up in the library already loaded.
void WatchDisplayConnection() {
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) set(&DisplayLost);
  ::dlclose(xlib);
}

// SDL loads Xlib itself: its calls are looked up in the library already loaded, as above.
void FillDisplay(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return;
  void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  using MoveResize = int (*)(Display*, ::Window, int, int, unsigned, unsigned);
  using Sync = int (*)(Display*, int);
  auto getGeometry = reinterpret_cast<GetGeometry>(::dlsym(xlib, "XGetGeometry"));
  auto moveResize = reinterpret_cast<MoveResize>(::dlsym(xlib, "XMoveResizeWindow"));
  auto sync = reinterpret_cast<Sync>(::dlsym(xlib, "XSync"));
  ::dlclose(xlib);
  if (getGeometry == nullptr || moveResize == nullptr || sync == nullptr) return;
  Display* display = wm.info.x11.display;
  const ::Window xwindow = wm.info.x11.window;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  sync(display, 0);
  if (getGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth) == 0) return;
  SDL_Rect want;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &want) != 0) return;
  // The size alone tells: a window manager's frame puts the window's place relative to itself.
  if (static_cast<int>(w) == want.w && static_cast<int>(h) == want.h) return;
  moveResize(display, xwindow, want.x, want.y, static_cast<unsigned>(want.w), static_cast<unsigned>(want.h));
  sync(display, 0);
}

int HushStandardError() {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
  return saved;
}

void RestoreStandardError(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

}  // namespace sdlhost
