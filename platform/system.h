// system.h -- what the operating system decides under the services: file names and Ctrl-Break.
//
// The program keeps every file name as UTF-8 text. One implementation per system, picked by the
// build: system_posix.cpp, system_windows.cpp.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace sys {

// The path a UTF-8 name stands for. Windows names are UTF-16, so it is converted there;
// elsewhere the bytes are the name, as they are.
std::filesystem::path PathOf(const std::string& utf8);

// A path's name as UTF-8 text (the inverse of PathOf).
std::string TextOf(const std::filesystem::path& path);

// std::fopen for a UTF-8 name.
std::FILE* OpenFile(const std::string& utf8, const char* mode);

// Has `onBreak` called for every Ctrl+C at the console (and, on Windows, Ctrl-Break), from a
// signal handler or the console's own thread: it may only touch lock-free atomics or end the
// program with std::_Exit. The first call installs it; later ones change nothing.
void CatchConsoleBreak(void (*onBreak)());

}  // namespace sys
