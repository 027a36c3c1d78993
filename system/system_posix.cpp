// system_posix.cpp -- file names, files and Ctrl+C on Linux and the other POSIX systems (and the page).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "system/system.h"

namespace sys {

namespace {

void (*breakHandler)() = nullptr;  // set once, before the signal can arrive

extern "C" void OnSigint(int) { breakHandler(); }

std::atomic<int> terminationCode{0};
std::atomic<bool> endAtOnce{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void OnTermination(int signal) {
  const int code = 128 + signal;
  int none = 0;
  if (!terminationCode.compare_exchange_strong(none, code) || endAtOnce.load()) ::_exit(code);
}

// Without SA_RESTART: a call waiting on a pipe or a FIFO returns EINTR, so the run can stop there.
void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ::sigaction(signal, &action, nullptr);
}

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

// An open that a signal interrupts (a FIFO waiting for its reader) fails with EINTR.
int OpenForWriting(const std::string& utf8, bool& created) {
  // (A link to no file is there too: the file it names is made through it, as fopen would.)
  int fd = ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  return fd;
}

long long Read(int fd, void* buffer, size_t n) { return ::read(fd, buffer, n); }

long long Write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }

long long Offset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool CutAt(int fd, long long size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool ReadyToWrite(int fd) {
  struct pollfd p {fd, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

bool Close(int fd) { return ::close(fd) == 0; }

bool Remove(const std::string& utf8) { return ::unlink(utf8.c_str()) == 0; }

Entry EntryAt(const std::string& utf8) {
  struct stat st {};
  if (::lstat(utf8.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Entry::kNothing : Entry::kOther;
  return S_ISLNK(st.st_mode) ? Entry::kLink : Entry::kOther;
}

int CreateNew(const std::string& utf8) {
  return ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::FILE* StreamOf(int fd) { return ::fdopen(fd, "wb"); }

bool Rename(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  // A second name that fails when the name is taken, then the first one gone: never replaces.
  if (::link(from.c_str(), to.c_str()) != 0) {
    // File systems without hard links (FAT): a look first, then a rename.
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (EntryAt(to) != Entry::kNothing) {
      errno = EEXIST;
      return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  ::unlink(from.c_str());
  return true;
}

void CatchConsoleBreak(void (*onBreak)()) {
  if (breakHandler != nullptr) return;
  breakHandler = onBreak;
  Catch(SIGINT, OnSigint);
}

void CatchTermination() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (const int signal : {SIGTERM, SIGHUP}) {
    // One that came ignored stays so: `nohup` keeps the program running when the terminal goes.
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    Catch(signal, OnTermination);
  }
}

int TerminationCode() { return terminationCode.load(); }

void EndAtOnceOnTermination(bool atOnce) {
  endAtOnce.store(atOnce);
  if (atOnce && terminationCode.load() != 0) ::_exit(terminationCode.load());
}

void ForgetTermination() { terminationCode.store(0); }

}  // namespace sys
