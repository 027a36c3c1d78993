// data_dirs_linux.cpp -- where the running executable is, as Linux tells it.
#include "program/data_dirs.h"

#include <cstring>
#include <system_error>

namespace program {

// The kernel's own link names the file even when the program was found on the PATH or through a
// symbolic link. Without /proc (a bare chroot) a name given with a folder still tells; a bare
// name was found on the PATH, which says nothing of where.
std::optional<std::filesystem::path> RunningExecutable(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.is_absolute()) return exe;
  if (argv0 == nullptr || std::strchr(argv0, '/') == nullptr) return std::nullopt;
  exe = std::filesystem::absolute(argv0, ec);
  if (ec) return std::nullopt;
  return exe;
}

}  // namespace program
