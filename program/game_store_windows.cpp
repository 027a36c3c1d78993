// game_store_windows.cpp -- the kept games' folder and new files on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "program/game_store.h"
#include "program/game_store_os.h"
#include "system/system.h"

namespace program {

GamesHome GamesHomeHere() {
  GamesHome here;
  here.windows = true;
  // Read wide, so that a name outside the ANSI code page comes through whole.
  if (const wchar_t* appdata = _wgetenv(L"APPDATA")) here.appData = sys::TextOf(std::filesystem::path(appdata));
  return here;
}

int64_t LocalUtcOffset(int64_t seconds) {
  const auto t = static_cast<__time64_t>(seconds);
  std::tm local{};
  if (_localtime64_s(&local, &t) != 0) return 0;
  return static_cast<int64_t>(_mkgmtime64(&local) - t);  // the local fields read as UTC
}

namespace store_os {

// _O_EXCL fails on any name already there; a link there counts as there.
int CreateNew(const std::string& utf8) {
  const std::wstring name = sys::PathOf(utf8).native();
  return _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool Sync(int fd) { return _commit(fd) == 0; }

}  // namespace store_os

}  // namespace program
