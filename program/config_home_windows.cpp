// config_home_windows.cpp -- the user's folder for settings on Windows: the roaming AppData.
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

}  // namespace program
