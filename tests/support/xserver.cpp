// xserver.cpp -- a private Xvfb for the window tests, and the display of a test program.
#include "support/xserver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kortest {
namespace {

// Tries the colon-separated entries of PATH from the left and stops at the first one holding a
// file this process may execute. With PATH unset it looks in /usr/bin and /bin.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The <= gives an empty PATH one pass; the end is start = end + 1 stepping past the size.
  // "/usr/bin:/bin" has 13 characters, so start goes 0, 9, 14.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string PrivateXServer::Start(std::string& error) {
  // A second Start must not overwrite the pid of a server still running, or nothing could stop it.
  Stop();
  if (!OnPath("Xvfb")) {
    error = "Xvfb is not installed";
    return "";
  }
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("no pipe for Xvfb: ") + std::strerror(errno);
    return "";
  }
  pid_ = fork();
  if (pid_ < 0) {
    error = std::string("cannot start Xvfb: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return "";
  }
  if (pid_ == 0) {
    // Killed when the test program ends, however it ends; none of its output pipes kept.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // -displayfd: the server takes a free display and writes its number to the pipe.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test program.
    _exit(127);
  }
  // The parent must give up its own write end: otherwise a server that dies without writing never
  // brings end of file, and the read below blocks for good.
  close(fds[1]);
  std::string number;
  char ch;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
  close(fds[0]);
  if (number.empty()) {
    Stop();
    error = "Xvfb did not start";
    return "";
  }
  return ":" + number;
}

void PrivateXServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting reaps the child, so no zombie is left behind.
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

void TestDisplay::SetUp() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    available_ = true;
    return;
  }
  if (!OnPath("Xvfb")) {
    whyNot_ = "no DISPLAY and no Xvfb installed";
    return;
  }
  std::string error;
  const std::string name = server_.Start(error);
  // A fatal failure returns here with ours_ still false, so TearDown leaves the environment alone.
  ASSERT_FALSE(name.empty()) << error;
  ours_ = true;
  setenv("DISPLAY", name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  available_ = true;
}

void TestDisplay::TearDown() {
  if (!ours_) return;
  server_.Stop();
  unsetenv("DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  ours_ = false;
  available_ = false;
}

}  // namespace kortest
