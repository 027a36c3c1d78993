// sdl_system_posix.cpp -- X11 and Wayland name every key the game needs in SDL's own events; the
// X library's handler for a lost display; standard error hushed with the descriptors of POSIX.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/exit.h"
#include "platform/sdl/sdl_system.h"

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
