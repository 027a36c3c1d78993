// os_posix.cpp -- the process on Linux and the other POSIX systems.
#include <csignal>
#include <system_error>

#include "program/os.h"

namespace program {

std::vector<std::string> StartProcess(int argc, char** argv) {
  // A closed trace or recording pipe is an unwritable output (exit 6), not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  return std::vector<std::string>(argv, argv + argc);
}

int EndProcess(int code) { return code; }

std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  if (ec) return {};
  return exe;
}

}  // namespace program
