// outputs.cpp -- trace and recording files, and pictures of the screen.
#include "program/outputs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/exit.h"
#include "platform/png_file.h"
#include "platform/crt.h"
#include "platform/screen.h"
#include "platform/system.h"

namespace program {

namespace {

std::string InDir(const std::string& dir, const std::string& name) {
  return sys::TextOf(sys::PathOf(dir) / name);
}

// Pictures for files show the blink phase of the start of a period, so the same screen always
// gives the same file.
bool SavePicture(const std::string& path, std::string& error) {
  return WritePng(path, screen::Snapshot(crt::ScreenNow(0)), error);
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string what) {
  Close();
  what_ = std::move(what);
  shownPath_ = path == "-" ? "standard output" : path;
  if (path == "-") {
    file_ = stdout;
    return true;
  }
  file_ = sys::OpenFile(path, "wb");  // the same bytes on every system
  owned_ = file_ != nullptr;
  if (file_ == nullptr) {
    std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), path.c_str(),
                 std::strerror(errno));
  }
  return file_ != nullptr;
}

void OutputFile::Failed() const {
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", what_.c_str(), shownPath_.c_str(),
               std::strerror(errno));
  throw ProgramExit{exitcode::kOutputFailed};
}

void OutputFile::WriteLine(const std::string& line) {
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0) Failed();
}

void OutputFile::Close() {
  if (owned_) std::fclose(file_);
  file_ = nullptr;
  owned_ = false;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  std::error_code ec;
  return a == b || std::filesystem::equivalent(sys::PathOf(a), sys::PathOf(b), ec);
}

bool PrepareShotDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(sys::PathOf(dir), ec);
  const std::string probe = InDir(dir, ".koralimbus-write-test");
  std::FILE* f = sys::OpenFile(probe, "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "koralimbus: cannot write pictures to %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  std::fclose(f);
  std::filesystem::remove(sys::PathOf(probe), ec);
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

void SaveNumberedShot(const std::string& dir) {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", n);
    const std::string path = InDir(dir, name);
    std::error_code ec;
    if (std::filesystem::exists(sys::PathOf(path), ec)) continue;
    std::string error;
    if (SavePicture(path, error)) {
      std::printf("koralimbus: saved %s\n", path.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "koralimbus: cannot save %s: %s\n", path.c_str(), error.c_str());
    }
    return;
  }
  std::fprintf(stderr, "koralimbus: %s is full of pictures already\n", dir.c_str());
}

}  // namespace program
