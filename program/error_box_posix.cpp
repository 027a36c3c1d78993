// error_box_posix.cpp -- standard error kept as it is written, through a stream of glibc's own
// (fopencookie) put in the place of `stderr`, which the libraries write through as well.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "program/error_box.h"

namespace program {

namespace {

std::string kept;  // what standard error was given, its last 16 KiB

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Standard error's own descriptor still gets every byte as it comes, in the same order.
ssize_t WriteKept(void*, const char* bytes, size_t size) {
  kept.append(bytes, size);
  if (kept.size() > 16384) kept.erase(0, kept.size() - 16384);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(STDERR_FILENO, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // as a write to a closed standard error: lost, and the program goes on
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

bool WantsErrorBoxHere() {
  StartedFrom start;
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);  // ENXIO: no terminal of its own
  start.controllingTerminal = tty >= 0;
  if (tty >= 0) ::close(tty);
  start.stdinTerminal = ::isatty(STDIN_FILENO) == 1;
  start.stderrTerminal = ::isatty(STDERR_FILENO) == 1;
  start.display = Env("DISPLAY");
  start.wayland = Env("WAYLAND_DISPLAY");
  start.setting = Env("KORALIMBUS_ERROR_BOX");
  return WantsErrorBox(start);
}

void KeepStandardError() {
  cookie_io_functions_t io{};
  io.write = &WriteKept;
  std::FILE* keeping = ::fopencookie(nullptr, "w", io);
  if (keeping == nullptr) return;
  std::setvbuf(keeping, nullptr, _IONBF, 0);  // as unbuffered as standard error is
  std::fflush(stderr);
  stderr = keeping;
}

std::string ErrorBoxLine() { return ErrorBoxLineOf(kept); }

}  // namespace program
