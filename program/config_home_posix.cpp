// config_home_posix.cpp -- the user's folder for settings on Linux and the like, and the system's
// side of saving them.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "program/settings.h"

namespace program {

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;  // a relative one is to be ignored
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
  return {};
}

std::FILE* CreateNewFile(const std::string& path) {
  // O_EXCL makes it new, and a link in its place fails it rather than being followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) ::close(fd);
  return f;
}

int LockFolder(const std::string& folder) {
  // The folder itself holds the lock: no file of its own is left beside the settings.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;  // no locks here (some network folders): saves go on without
    }
  }
  return fd;
}

void UnlockFolder(int lock) {
  if (lock >= 0) ::close(lock);  // closing lets go of the lock
}

}  // namespace program
