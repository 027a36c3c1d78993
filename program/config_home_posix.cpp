// config_home_posix.cpp -- the user's folder for settings on Linux and the like.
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

}  // namespace program
