// system.h -- what the operating system decides under the services: file names and Ctrl-Break.
//
// The program keeps every file name as UTF-8 text. One implementation per system, picked by the
// build: system_posix.cpp, system_windows.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace sys {

// The path a UTF-8 name stands for. Windows names are UTF-16, so it is converted there;
// elsewhere the bytes are the name, as they are.
std::filesystem::path PathOf(const std::string& utf8);

// A path's name as UTF-8 text (the inverse of PathOf).
std::string TextOf(const std::filesystem::path& path);

// std::fopen for a UTF-8 name.
std::FILE* OpenFile(const std::string& utf8, const char* mode);

// Files by descriptor, for what the program writes line by line and the recording it reads:
// nothing stands between a call and the file, so a failure is seen at the line that met it and a
// read error is told apart from the end. Failures give -1 or false with errno set.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// What a file is, whatever name or link leads to it (device and inode; volume and file index).
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool shared = true;  // a file, pipe or socket; not a terminal or the null device, which any number may share
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};
struct FileState {
  std::optional<FileId> id;  // nothing where the system cannot say
  bool regular = false;
  bool directory = false;
  bool appending = false;  // opened to append: writes go to the end, wherever the offset is
};
std::optional<FileId> IdOfPath(const std::string& utf8);
bool Examine(int fd, FileState& out);
int OpenForReading(const std::string& utf8);  // a folder may fail with EISDIR or open and Examine so
// Opened for writing as it is, emptying nothing; made first if it is not there (`created`).
int OpenForWriting(const std::string& utf8, bool& created);
long long Read(int fd, void* buffer, size_t n);       // 0 at the end
long long Write(int fd, const void* data, size_t n);  // may write fewer than n
long long Offset(int fd);                             // -1 where there is none (a pipe)
bool CutAt(int fd, long long size);                   // the file ends there, and writing goes on there
bool Close(int fd);
bool Remove(const std::string& utf8);

// Has `onBreak` called for every Ctrl+C at the console (and, on Windows, Ctrl-Break), from a
// signal handler or the console's own thread: it may only touch lock-free atomics or end the
// program with std::_Exit. The first call installs it; later ones change nothing.
void CatchConsoleBreak(void (*onBreak)());

}  // namespace sys
