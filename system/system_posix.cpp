// system_posix.cpp -- file names, files and Ctrl+C on Linux and the other POSIX systems (and the page).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "system/system.h"

namespace sys {

namespace {

void (*breakHandler)() = nullptr;  // set once, before the signal can arrive

extern "C" void OnSigint(int) { breakHandler(); }

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string TextOf(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

namespace {
std::optional<FileId> IdOf(const struct stat& st) {
  if (st.st_ino == 0) return std::nullopt;  // a file system without inodes: nothing to compare by
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), !S_ISCHR(st.st_mode)};
}
}  // namespace

std::optional<FileId> IdOfPath(const std::string& utf8) {
  struct stat st {};
  if (::stat(utf8.c_str(), &st) != 0) return std::nullopt;
  return IdOf(st);
}

bool Examine(int fd, FileState& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  out = FileState{IdOf(st), S_ISREG(st.st_mode), S_ISDIR(st.st_mode), flags >= 0 && (flags & O_APPEND) != 0};
  return true;
}

int OpenForReading(const std::string& utf8) { return ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC); }

int OpenForWriting(const std::string& utf8, bool& created) {
  // (A link to no file is there too: the file it names is made through it, as fopen would.)
  int fd = ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  return fd;
}

long long Read(int fd, void* buffer, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

long long Write(int fd, const void* data, size_t n) {
  for (;;) {
    const ssize_t done = ::write(fd, data, n);
    if (done >= 0 || errno != EINTR) return done;
  }
}

long long Offset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool CutAt(int fd, long long size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool Close(int fd) { return ::close(fd) == 0; }

bool Remove(const std::string& utf8) { return ::unlink(utf8.c_str()) == 0; }

void CatchConsoleBreak(void (*onBreak)()) {
  if (breakHandler != nullptr) return;
  breakHandler = onBreak;
  std::signal(SIGINT, OnSigint);
}

}  // namespace sys
