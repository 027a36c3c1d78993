// outputs.cpp -- trace and recording files written line by line, pictures of the screen, and
// the inputs no output may land on.
#include "program/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "program/png_file.h"
#include "services/crt.h"
#include "system/system.h"

namespace program {

namespace fs = std::filesystem;

namespace {

std::string InDir(const std::string& dir, const std::string& name) {
  return sys::TextOf(sys::PathOf(dir) / name);
}

// The picture as a 4:3 monitor shows it: as wide as it is, three quarters of that tall (640 x 350
// as 640 x 480, the text screen as 720 x 540).
screen::Image AsShown(const screen::Screen& s) { return screen::Snapshot(s, s.Width(), s.Width() * 3 / 4); }

// Pictures for files show the blink phase of the start of a period, so the same screen always
// gives the same file. It is written as a new file of its own beside `path` (made exclusively:
// never through a link, never into a file that was there), then renamed to `path`: replacing
// what is there, or with `replace` false only where nothing is (EEXIST otherwise). What was
// written of a picture that failed is removed: no half files.
bool SavePicture(const std::string& path, bool asShown, bool replace, std::string& error) {
  const fs::path final = sys::PathOf(path);
  const fs::path dir = final.parent_path();
  const std::string leaf = sys::TextOf(final.filename());
  std::string part;
  int fd = -1;
  for (int n = 0; n < 1000 && fd < 0; ++n) {
    part = sys::TextOf(dir / ("." + leaf + "." + std::to_string(n) + ".part"));
    fd = sys::CreateNew(part);
    if (fd < 0 && errno != EEXIST) break;
  }
  std::FILE* file = fd >= 0 ? sys::StreamOf(fd) : nullptr;
  if (file == nullptr) {
    error = "cannot write " + sys::Printable(path) + ": " + std::strerror(errno);
    if (fd >= 0) sys::Close(fd);
    return false;
  }
  const screen::Screen& s = crt::ScreenNow(0);
  if (!WritePng(file, sys::Printable(path), asShown ? AsShown(s) : screen::Snapshot(s), error)) {
    sys::Remove(part);
    return false;
  }
  if (!sys::Rename(part, path, replace)) {
    const int reason = errno;
    sys::Remove(part);
    errno = reason;
    error = "cannot write " + sys::Printable(path) + ": " + std::strerror(reason);
    return false;
  }
  return true;
}

}  // namespace

void Inputs::AddPath(const std::string& path, std::string what) {
  if (const auto id = sys::IdOfPath(path)) files_.push_back({*id, std::move(what), path});
}

void Inputs::Add(const FileId& id, std::string what, std::string path) {
  files_.push_back({id, std::move(what), std::move(path)});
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
  shownPath_ = path == "-" ? "standard output" : sys::Printable(path);
  if (path == "-") {
    fd_ = sys::kStandardOutput;
  } else {
    // Made anew if it is not there (and then removed again if the run is refused), opened as it
    // is if it is: nothing is emptied before the run knows that it is not an input. A FIFO waits
    // here for its reader, which only a stop cuts short.
    for (;;) {
      fd_ = sys::OpenForWriting(path, created_);
      if (fd_ >= 0 || errno != EINTR) break;
      if (const int code = StopCode()) throw ProgramExit{code};
    }
    owned_ = fd_ >= 0;
  }
  sys::FileState state;
  if (fd_ < 0 || !sys::Examine(fd_, state)) {
    std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), Shown().c_str(),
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
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), Shown().c_str(),
               std::strerror(errno));
  return false;
}

void OutputFile::Abandon() {
  if (owned_ && fd_ >= 0) sys::Close(fd_);
  if (created_) sys::Remove(path_);
  fd_ = -1;
  owned_ = created_ = false;
}

void OutputFile::Failed(int error) { Fail(std::strerror(error)); }

void OutputFile::Fail(const std::string& reason) {
  if (failed_) throw ProgramExit{exitcode::kOutputFailed};
  failed_ = true;
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), Shown().c_str(), reason.c_str());
  throw ProgramExit{exitcode::kOutputFailed};
}

void OutputFile::WriteLine(const std::string& line) {
  if (failed_) throw ProgramExit{exitcode::kOutputFailed};
  // After a stop: the end is not held up by a reader that does not read. (A termination has come
  // and gone: no second signal would cut a wait short. A Ctrl-Break may still be the recording's
  // own, for a later frame: it changes nothing here.)
  if (stopped_ || (sys::TerminationCode() != 0 && !rewindable_ && !sys::ReadyToWrite(fd_))) return;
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
    const int stop = error == EINTR ? StopCode() : 0;
    if (error == EINTR && stop == 0) continue;
    // A line goes whole or not at all: what a full disk or a size limit let through is cut off.
    if (done > 0 && start >= 0) sys::CutAt(fd_, start);
    if (stop != 0) {
      stopped_ = true;
      throw ProgramExit{stop};
    }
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
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), Shown().c_str(),
               std::strerror(error));
  return false;
}

int StopCode() {
  if (const int code = sys::TerminationCode()) return code;
  return keyboard::BreakPending() ? exitcode::kBreak : 0;
}

bool PrepareShotDir(const std::string& dir) {
  std::error_code made;
  std::filesystem::create_directories(sys::PathOf(dir), made);
  // A file made anew and removed again: nothing that is there is opened, a link least of all.
  std::string probe;
  int fd = -1;
  for (int n = 0; n < 1000 && fd < 0; ++n) {
    probe = InDir(dir, ".koralimbus-write-test." + std::to_string(n));
    fd = sys::CreateNew(probe);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // When the folder could not be made, that is the reason, not that it is missing now.
    const std::string reason = made ? made.message() : std::strerror(errno);
    std::fprintf(stderr, "koralimbus: cannot write pictures to %s: %s\n", sys::Printable(dir).c_str(), reason.c_str());
    return false;
  }
  sys::Close(fd);
  sys::Remove(probe);
  return true;
}

std::string FramePicturePath(const std::string& dir, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  return InDir(dir, name);
}

std::string PictureClash(const std::string& path, const Inputs& kept) {
  switch (sys::EntryAt(path)) {
    case sys::Entry::kNothing:
      return "";
    case sys::Entry::kLink:
      return sys::Printable(path) + " is a link, which a picture does not replace";
    case sys::Entry::kOther:
      break;
  }
  const auto id = sys::IdOfPath(path);
  const Inputs::Input* input = id ? kept.Find(*id) : nullptr;
  if (input == nullptr) return "";
  // The file's own name, where it is another than the picture's.
  const std::string also = input->path.empty() || input->path == path ? "" : " (" + sys::Printable(input->path) + ")";
  return sys::Printable(path) + " is " + input->what + also;
}

void SaveFramePicture(const std::string& dir, uint64_t frame, const Inputs& kept) {
  const std::string path = FramePicturePath(dir, frame);
  const std::string name = sys::Printable(sys::TextOf(sys::PathOf(path).filename()));
  std::string error = PictureClash(path, kept);
  if (error.empty() && SavePicture(path, false, true, error)) return;
  std::fprintf(stderr, "koralimbus: cannot save the picture %s: %s\n", name.c_str(), error.c_str());
  throw ProgramExit{exitcode::kOutputFailed};
}

std::string SaveNumberedShot(const std::string& dir, std::FILE* where, bool asShown) {
  std::error_code made;  // the default folder (Pictures\koralimbus) may not be there yet
  std::filesystem::create_directories(sys::PathOf(dir), made);
  std::string said;
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", n);
    const std::string path = InDir(dir, name);
    if (sys::EntryAt(path) != sys::Entry::kNothing) continue;
    std::string error;
    if (SavePicture(path, asShown, false, error)) {
      said = "saved " + sys::Printable(path);
      std::fprintf(where, "koralimbus: %s\n", said.c_str());
      std::fflush(where);
      return said;
    }
    if (errno == EEXIST) continue;  // taken meanwhile: the next one
    said = "cannot save " + sys::Printable(path) + ": " + error;
    std::fprintf(stderr, "koralimbus: %s\n", said.c_str());
    return said;
  }
  said = sys::Printable(dir) + " is full of pictures already";
  std::fprintf(stderr, "koralimbus: %s\n", said.c_str());
  return said;
}

}  // namespace program
