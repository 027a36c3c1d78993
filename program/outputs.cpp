// outputs.cpp -- trace and recording files written line by line, pictures of the screen, and
// the inputs no output may land on.
#include "program/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "boundary/exit.h"
#include "boundary/screen.h"
#include "program/png_file.h"
#include "services/crt.h"
#include "system/system.h"

namespace program {

namespace {

std::string InDir(const std::string& dir, const std::string& name) {
  return sys::TextOf(sys::PathOf(dir) / name);
}

// The picture as a 4:3 monitor shows it: as wide as it is, three quarters of that tall (640 x 350
// as 640 x 480, the text screen as 720 x 540).
screen::Image AsShown(const screen::Screen& s) { return screen::Snapshot(s, s.Width(), s.Width() * 3 / 4); }

// Pictures for files show the blink phase of the start of a period, so the same screen always
// gives the same file. What was written of a picture that failed is removed: no half files.
bool SavePicture(const std::string& path, bool asShown, std::string& error) {
  const screen::Screen& s = crt::ScreenNow(0);
  if (WritePng(path, asShown ? AsShown(s) : screen::Snapshot(s), error)) return true;
  std::error_code ec;
  if (std::filesystem::is_regular_file(sys::PathOf(path), ec)) std::filesystem::remove(sys::PathOf(path), ec);
  return false;
}

}  // namespace

void Inputs::AddPath(const std::string& path, std::string what) {
  if (const auto id = sys::IdOfPath(path)) files_.push_back({*id, std::move(what), path});
}

void Inputs::AddDescriptor(int fd, std::string what) {
  sys::FileState state;
  if (sys::Examine(fd, state) && state.id) files_.push_back({*state.id, std::move(what), ""});
}

const Inputs::Input* Inputs::Find(const FileId& id) const {
  for (const Input& input : files_) {
    if (input.id == id && input.id.shared) return &input;
  }
  return nullptr;
}

OutputFile::~OutputFile() {
  if (owned_ && fd_ >= 0) sys::Close(fd_);
}

bool OutputFile::Open(const std::string& path, std::string what) {
  what_ = std::move(what);
  path_ = path;
  shownPath_ = path == "-" ? "standard output" : path;
  if (path == "-") {
    fd_ = sys::kStandardOutput;
  } else {
    // Made anew if it is not there (and then removed again if the run is refused), opened as it
    // is if it is: nothing is emptied before the run knows that it is not an input.
    fd_ = sys::OpenForWriting(path, created_);
    owned_ = fd_ >= 0;
  }
  sys::FileState state;
  if (fd_ < 0 || !sys::Examine(fd_, state)) {
    std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
                 std::strerror(errno));
    Abandon();
    return false;
  }
  id_ = state.id;
  rewindable_ = state.regular && !state.appending;
  return true;
}

bool OutputFile::Start() {
  if (!owned_ || !rewindable_ || created_) return true;
  if (sys::CutAt(fd_, 0)) return true;
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
               std::strerror(errno));
  return false;
}

void OutputFile::Abandon() {
  if (owned_ && fd_ >= 0) sys::Close(fd_);
  if (created_) sys::Remove(path_);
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
  if (fd_ == sys::kStandardOutput) std::fflush(stdout);  // whatever else went to standard output stays before it
  const long long start = rewindable_ ? sys::Offset(fd_) : -1;
  size_t done = 0;
  while (done < whole.size()) {
    const long long n = sys::Write(fd_, whole.data() + done, whole.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : EIO;
    // A line goes whole or not at all: what a full disk or a size limit let through is cut off.
    if (done > 0 && start >= 0) sys::CutAt(fd_, start);
    Failed(error);
  }
}

bool OutputFile::Close() {
  const bool wasOpen = owned_ && fd_ >= 0;
  const bool closed = !wasOpen || sys::Close(fd_);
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
  std::filesystem::create_directories(sys::PathOf(dir), made);
  const std::string probe = InDir(dir, ".koralimbus-write-test");
  std::FILE* f = sys::OpenFile(probe, "wb");
  if (f == nullptr) {
    // When the folder could not be made, that is the reason, not that it is missing now.
    const std::string reason = made ? made.message() : std::strerror(errno);
    std::fprintf(stderr, "koralimbus: cannot write pictures to %s: %s\n", dir.c_str(), reason.c_str());
    return false;
  }
  std::fclose(f);
  std::filesystem::remove(sys::PathOf(probe), made);
  return true;
}

void SaveFramePicture(const std::string& dir, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  std::string error;
  if (!SavePicture(InDir(dir, name), false, error)) {
    std::fprintf(stderr, "koralimbus: cannot save the picture %s: %s\n", name, error.c_str());
    throw ProgramExit{exitcode::kOutputFailed};
  }
}

std::string SaveNumberedShot(const std::string& dir, std::FILE* where, bool asShown) {
  char said[4096];
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", n);
    const std::string path = InDir(dir, name);
    std::error_code ec;
    if (std::filesystem::exists(sys::PathOf(path), ec)) continue;
    std::string error;
    if (SavePicture(path, asShown, error)) {
      std::snprintf(said, sizeof said, "saved %s", path.c_str());
      std::fprintf(where, "koralimbus: %s\n", said);
      std::fflush(where);
    } else {
      std::snprintf(said, sizeof said, "cannot save %s: %s", path.c_str(), error.c_str());
      std::fprintf(stderr, "koralimbus: %s\n", said);
    }
    return said;
  }
  std::snprintf(said, sizeof said, "%s is full of pictures already", dir.c_str());
  std::fprintf(stderr, "koralimbus: %s\n", said);
  return said;
}

}  // namespace program
