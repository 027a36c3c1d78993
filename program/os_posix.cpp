// os_posix.cpp -- the process on Linux and the other POSIX systems.
#include <csignal>
#include <cstring>
#include <system_error>

#include "program/os.h"
#include "program/pictures_dir.h"

namespace program {

std::vector<std::string> StartProcess(int argc, char** argv) {
  // A closed trace or recording pipe is an unwritable output (exit 6), not a silent death; so is
  // a file that reaches the size limit (ulimit -f).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  return std::vector<std::string>(argv, argv + argc);
}

int EndProcess(int code) { return code; }

std::string DefaultShotDir() {
  const std::string pictures = PicturesDirHere();
  return pictures.empty() ? "." : pictures;
}

bool WithoutConsole() { return false; }

// The kernel's own link names the file even when the program was found on the PATH or through a
// symbolic link. Without /proc (a bare chroot) a name given with a folder still tells; a bare
// name was found on the PATH, which says nothing of where.
std::optional<std::filesystem::path> ExecutablePath(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.is_absolute()) return exe;
  if (argv0 == nullptr || std::strchr(argv0, '/') == nullptr) return std::nullopt;
  exe = std::filesystem::absolute(argv0, ec);
  if (ec) return std::nullopt;
  return exe;
}

}  // namespace program
