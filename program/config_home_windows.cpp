// config_home_windows.cpp -- the user's folder for settings on Windows: the roaming AppData; and
// the system's side of saving them.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "program/settings.h"
#include "system/system.h"

namespace program {

std::string ConfigHome() {
  // Read wide, so that a name outside the ANSI code page comes through whole.
  const wchar_t* appdata = _wgetenv(L"APPDATA");
  if (appdata == nullptr || appdata[0] == L'\0') return {};
  return sys::TextOf(std::filesystem::path(appdata));
}

std::FILE* CreateNewFile(const std::string& path) {
  const int fd = _wopen(sys::PathOf(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) _close(fd);
  return f;
}

// No lock: each save still replaces the file whole, by its own temporary file.
int LockFolder(const std::string&) { return -1; }
void UnlockFolder(int) {}

}  // namespace program
