// outputs.cpp -- trace and recording files written line by line, pictures of the screen, and
// the inputs no output may land on.
#include "program/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/crt.h"
#include "platform/exit.h"
#include "platform/png_file.h"
#include "platform/screen.h"

namespace program {

namespace {

std::optional<FileId> IdOf(const struct stat& st) {
  if (st.st_ino == 0) return std::nullopt;  // a system without inodes: nothing to compare by
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), !S_ISCHR(st.st_mode)};
}

std::string InDir(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// Pictures for files show the blink phase of the start of a period, so the same screen always
// gives the same file. What was written of a picture that failed is removed: no half files.
bool SavePicture(const std::string& path, std::string& error) {
  if (WritePng(path, screen::Snapshot(crt::ScreenNow(0)), error)) return true;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  return false;
}

}  // namespace

std::optional<FileId> IdOfPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdOf(st);
}

std::optional<FileId> IdOfDescriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdOf(st);
}

void Inputs::AddPath(const std::string& path, std::string what) {
  if (const auto id = IdOfPath(path)) files_.push_back({*id, std::move(what), path});
}

void Inputs::AddDescriptor(int fd, std::string what) {
  if (const auto id = IdOfDescriptor(fd)) files_.push_back({*id, std::move(what), ""});
}

const Inputs::Input* Inputs::Find(const FileId& id) const {
  for (const Input& input : files_) {
    if (input.id == id && input.id.shared) return &input;
  }
  return nullptr;
}

OutputFile::~OutputFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool OutputFile::Open(const std::string& path, std::string what) {
  what_ = std::move(what);
  path_ = path;
  shownPath_ = path == "-" ? "standard output" : path;
  if (path == "-") {
    fd_ = STDOUT_FILENO;
  } else {
    // Made anew if it is not there (and then removed again if the run is refused), opened as it
    // is if it is: nothing is emptied before the run knows that it is not an input.
    // (A link to no file is there too: the file it names is made through it, as fopen would.)
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    owned_ = fd_ >= 0;
  }
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
                 std::strerror(errno));
    Abandon();
    return false;
  }
  id_ = IdOf(st);
  const int flags = ::fcntl(fd_, F_GETFL);
  rewindable_ = S_ISREG(st.st_mode) && flags >= 0 && (flags & O_APPEND) == 0;
  return true;
}

bool OutputFile::Start() {
  if (!owned_ || !rewindable_ || created_) return true;
  if (::ftruncate(fd_, 0) == 0) return true;
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
               std::strerror(errno));
  return false;
}

void OutputFile::Abandon() {
  if (owned_ && fd_ >= 0) ::close(fd_);
  if (created_) ::unlink(path_.c_str());
  fd_ = -1;
  owned_ = created_ = false;
}

void OutputFile::Failed(int error) {
  failed_ = true;
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
               std::strerror(error));
  throw ProgramExit{exitcode::kOutputFailed};
}

void OutputFile::WriteLine(const std::string& line) {
  if (failed_) throw ProgramExit{exitcode::kOutputFailed};
  std::string whole = line;
  whole += '\n';
  if (fd_ == STDOUT_FILENO) std::fflush(stdout);  // whatever else went to standard output stays before it
  const off_t start = rewindable_ ? ::lseek(fd_, 0, SEEK_CUR) : -1;
  size_t done = 0;
  while (done < whole.size()) {
    const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : EIO;
    // A line goes whole or not at all: what a full disk or a size limit let through is cut off.
    if (done > 0 && start >= 0 && ::ftruncate(fd_, start) == 0) ::lseek(fd_, start, SEEK_SET);
    Failed(error);
  }
}

bool OutputFile::Close() {
  const bool wasOpen = owned_ && fd_ >= 0;
  const bool closed = !wasOpen || ::close(fd_) == 0;
  const int error = errno;
  fd_ = -1;
  owned_ = created_ = false;
  if (closed || failed_) return closed;
  failed_ = true;
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
               std::strerror(error));
  return false;
}

bool PrepareShotDir(const std::string& dir) {
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  const std::string probe = InDir(dir, ".koralimbus-write-test");
  std::FILE* f = std::fopen(probe.c_str(), "w");
  if (f == nullptr) {
    // When the folder could not be made, that is the reason, not that it is missing now.
    const std::string reason = made ? made.message() : std::strerror(errno);
    std::fprintf(stderr, "koralimbus: cannot write pictures to %s: %s\n", dir.c_str(), reason.c_str());
    return false;
  }
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

void SaveFramePicture(const std::string& dir, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  std::string error;
  if (!SavePicture(InDir(dir, name), error)) {
    std::fprintf(stderr, "koralimbus: cannot save the picture %s: %s\n", name, error.c_str());
    throw ProgramExit{exitcode::kOutputFailed};
  }
}

void SaveNumberedShot(const std::string& dir, std::FILE* where) {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", n);
    const std::string path = InDir(dir, name);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) continue;
    std::string error;
    if (SavePicture(path, error)) {
      std::fprintf(where, "koralimbus: saved %s\n", path.c_str());
      std::fflush(where);
    } else {
      std::fprintf(stderr, "koralimbus: cannot save %s: %s\n", path.c_str(), error.c_str());
    }
    return;
  }
  std::fprintf(stderr, "koralimbus: %s is full of pictures already\n", dir.c_str());
}

}  // namespace program
