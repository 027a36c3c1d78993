// outputs.h -- what a run writes (trace and recording lines, pictures of the screen) and what it
// reads, so that no output is ever opened onto an input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/system.h"

namespace program {

// What a file is, whatever name or link leads to it (system/system.h).
using FileId = sys::FileId;

// The files a run reads, by what they are; for pictures also the run's other outputs.
class Inputs {
 public:
  struct Input {
    FileId id;
    std::string what;  // for messages: "the recording to replay", "a file the game reads", "the trace"
    std::string path;  // as it is read ("" for a descriptor)
  };
  // A path that leads to no file is left out.
  void AddPath(const std::string& path, std::string what);
  void AddDescriptor(int fd, std::string what);
  void Add(const FileId& id, std::string what, std::string path);
  // The input `id` is, or null.
  const Input* Find(const FileId& id) const;

 private:
  std::vector<Input> files_;
};

// A file that takes whole lines, or standard output for "-". Opening it empties nothing; Start
// does, once the run has made sure that it is no input.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // `what` names it in messages ("trace", "recording"). False, with one line on standard error,
  // when it cannot be opened. A FIFO waits for its reader; Ctrl+C or a termination while it
  // waits ends the program (StopCode).
  bool Open(const std::string& path, std::string what);
  // What it is; nothing when the system cannot say.
  const std::optional<FileId>& Id() const { return id_; }
  // "standard output" or the path, for messages.
  const std::string& Shown() const { return shownPath_; }
  // Empties a file opened by name, for the lines to come. False, with one line, on failure.
  bool Start();
  // Closes it unwritten, removing it again if Open made it.
  void Abandon();
  // Each line goes out whole and at once, so that another program can follow in lock step; a line
  // cut short by a full disk or a size limit is taken back out of a file. A failure prints one
  // line and ends the program with exitcode::kOutputFailed; after it, every write ends the
  // program at once and silently. Ctrl+C or a termination while a write waits (a pipe nobody
  // reads) ends the program with StopCode(); after that, and once a termination has come, a line
  // that cannot go out at once is left out, so that the end is not held up.
  void WriteLine(const std::string& line);
  // The output fails for `reason` as a write that failed does: one line, exitcode::kOutputFailed.
  [[noreturn]] void Fail(const std::string& reason);
  // False, with one line on standard error, when closing reports that the writes failed.
  bool Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  [[noreturn]] void Failed(int error);
  int fd_ = -1;
  bool stopped_ = false;  // a stop met a write waiting here: nothing more goes out
  bool owned_ = false;    // opened by name: closed here
  bool created_ = false;  // and made by Open
  bool rewindable_ = false;  // a plain file written at our own offset: a cut line can be taken back
  bool failed_ = false;
  std::optional<FileId> id_;
  std::string what_;
  std::string path_;
  std::string shownPath_;
};

// Ctrl+C or a termination signal asked for while the run is blocked in a system call: the exit
// code to end with (exitcode::kBreak, sys::TerminationCode()), 0 when none was.
int StopCode();

// Makes the folder for pictures if need be and checks that it takes files; false, with one line
// on standard error, when it does not.
bool PrepareShotDir(const std::string& dir);
// Where the picture of `frame` goes: frame-NNNNNN.png in `dir`.
std::string FramePicturePath(const std::string& dir, uint64_t frame);
// Why no picture may be written at `path`: it is a link, or it is one of `kept` (the run's
// inputs and other outputs); "" when nothing stands in the way.
std::string PictureClash(const std::string& path, const Inputs& kept);
// The picture of what the monitor shows as FramePicturePath(dir, frame). It is written under a
// new name of its own beside that one, never through a link, and then renamed to it: what was
// at the name is replaced, never written into. A failure (PictureClash included) prints one
// line, removes what was written and ends the program with exitcode::kOutputFailed.
void SaveFramePicture(const std::string& dir, uint64_t frame, const Inputs& kept);
// The picture as the next free shot-NNNN.png in `dir`, its name printed on `where` (standard
// output, or standard error when that carries a trace or recording); the window's screenshot
// key. A name with anything at it, a link to nowhere too, is not free: nothing there is ever
// replaced or written through. `asShown`: stretched to 4:3 as the window shows it (640 x 350 as
// 640 x 480, the text screen as 720 x 540); else at its own size. A failure is reported and
// play goes on. Returns what was said, without the program's name.
std::string SaveNumberedShot(const std::string& dir, std::FILE* where = stdout, bool asShown = true);

}  // namespace program
