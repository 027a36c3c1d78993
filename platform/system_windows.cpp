// system_windows.cpp -- file names and Ctrl+C / Ctrl-Break on Windows.
//
// Windows names files in UTF-16; the C library's narrow calls would read our UTF-8 names in the
// ANSI code page and miss every name outside it, so names are converted here and opened wide.
#include <windows.h>

#include "platform/system.h"

namespace sys {

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

void (*breakHandler)() = nullptr;  // set once, before the console can call

// The console calls this on a thread of its own. Returning TRUE keeps the process alive: the
// services end it at their next console call, as on the PC.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakHandler();
  return TRUE;
}

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

std::string TextOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
  return _wfopen(Wide(utf8).c_str(), Wide(mode).c_str());
}

void CatchConsoleBreak(void (*onBreak)()) {
  if (breakHandler != nullptr) return;
  breakHandler = onBreak;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace sys
