// game_store_posix.cpp -- the kept games' folder and new files on Linux and the like (and the page).
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "program/game_store.h"
#include "program/game_store_os.h"

namespace program {

GamesHome GamesHomeHere() {
  auto env = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  GamesHome here;
  here.xdgDataHome = env("XDG_DATA_HOME");
  here.home = env("HOME");
  return here;
}

int64_t LocalUtcOffset(int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

namespace store_os {

// O_EXCL makes the call fail on any name already there, a link included, without following it.
int CreateNew(const std::string& utf8) {
  return ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

bool Sync(int fd) { return ::fsync(fd) == 0; }

}  // namespace store_os

}  // namespace program
