// outputs.h -- what a run writes: trace and recording lines, and pictures of the screen.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace program {

// A file that takes whole lines, or standard output for "-".
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Close(); }

  // `what` names it in messages ("trace", "recording"). False, with one line on standard error,
  // when it cannot be opened.
  bool Open(const std::string& path, std::string what);
  // Each line goes out whole and at once, so that another program can follow in lock step. A
  // failure prints one line and ends the program with exitcode::kOutputFailed.
  void WriteLine(const std::string& line);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  [[noreturn]] void Failed() const;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string what_;
  std::string shownPath_;
};

// Opening an output for writing empties it: whether it is the same file as an input.
bool SameFile(const std::string& a, const std::string& b);

// Makes the folder for pictures if need be and checks that it takes files; false, with one line
// on standard error, when it does not.
bool PrepareShotDir(const std::string& dir);
// The picture of what the monitor shows as frame-NNNNNN.png in `dir`; a failure prints one line
// and ends the program with exitcode::kOutputFailed.
void SaveFramePicture(const std::string& dir, uint64_t frame);
// The same as the next free shot-NNNN.png in `dir`, its name printed; the window's screenshot
// key. A failure is reported and play goes on.
void SaveNumberedShot(const std::string& dir);

}  // namespace program
