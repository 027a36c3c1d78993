// error_box.cpp -- when an error that ends the program is shown in a box, and the lines it shows.
#include "program/error_box.h"

#include <cstdio>
#include <cstdlib>

#include "boundary/exit.h"

#if defined(__GLIBC__)
#include <unistd.h>

#include <cerrno>
#define KOR_KEEPS_STDERR 1
#endif

namespace program {

namespace {

std::string kept;  // what standard error was given, its last 16 KiB

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

#ifdef KOR_KEEPS_STDERR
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
#endif

}  // namespace

bool WantsErrorBox(bool stdinTerminal, bool stderrTerminal, const std::string& display, const std::string& wayland) {
  return !stdinTerminal && !stderrTerminal && (!display.empty() || !wayland.empty());
}

bool WantsErrorBoxHere() {
#ifdef KOR_KEEPS_STDERR
  return WantsErrorBox(::isatty(STDIN_FILENO) == 1, ::isatty(STDERR_FILENO) == 1, Env("DISPLAY"),
                       Env("WAYLAND_DISPLAY"));
#else
  return false;
#endif
}

void KeepStandardError() {
#ifdef KOR_KEEPS_STDERR
  cookie_io_functions_t io{};
  io.write = &WriteKept;
  std::FILE* keeping = ::fopencookie(nullptr, "w", io);
  if (keeping == nullptr) return;
  std::setvbuf(keeping, nullptr, _IONBF, 0);  // as unbuffered as standard error is
  std::fflush(stderr);
  stderr = keeping;
#endif
}

std::string ErrorBoxLine() {
  std::string last, ours;
  size_t start = 0;
  while (start < kept.size()) {
    size_t end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
    const std::string line = kept.substr(start, end - start);
    if (!line.empty()) last = line;
    if (line.rfind("koralimbus: ", 0) == 0) ours = line;
    start = end + 1;
  }
  return ours.empty() ? last : ours;
}

bool FailureCode(int code) {
  return code == exitcode::kUsage || code == exitcode::kNoDisplay || code == exitcode::kOutputFailed || code == 101;
}

}  // namespace program
