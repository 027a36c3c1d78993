// system_posix.cpp -- file names and Ctrl+C on Linux and the other POSIX systems (and the page).
#include <csignal>

#include "platform/system.h"

namespace sys {

namespace {

void (*breakHandler)() = nullptr;  // set once, before the signal can arrive

extern "C" void OnSigint(int) { breakHandler(); }

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string TextOf(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

void CatchConsoleBreak(void (*onBreak)()) {
  if (breakHandler != nullptr) return;
  breakHandler = onBreak;
  std::signal(SIGINT, OnSigint);
}

}  // namespace sys
