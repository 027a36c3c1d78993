// recording.h -- the recording format: per frame of play, the keys pressed and the clock read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/time_of_day.h"

namespace rec {

// One key of a line. A character is queued as it is; an extended key as 0 and its scan code.
// kCut is no key: the run was cut short there by a signal, and ends with `code`.
struct Key {
  enum Kind : uint8_t { kChar, kExtended, kBreak, kCut } kind = kChar;
  uint8_t code = 0;
  bool operator==(const Key&) const = default;
};

// The signals that cut a run short, by their words in a recording and the exit codes they end
// it with (128 + the signal's number, as shells report a process the signal killed).
struct Cut {
  std::string_view word;
  int code;
};
constexpr Cut kCuts[] = {{"sigterm", 143}, {"sighup", 129}};

// "FRAME [time=HH:MM:SS.hh] [KEY ...]".
struct Line {
  uint64_t frame = 0;
  std::optional<crt::TimeOfDay> time;  // what Randomize read in this frame
  std::vector<Key> keys;
};

// The longest line a recording may have, its line end not counted.
constexpr size_t kMaxLineBytes = 65536;

// Parses one line of a recording. Nothing for a blank or comment line; an error message in
// `error` (and nothing) for a malformed one.
std::optional<Line> ParseLine(std::string_view text, std::string& error);

std::optional<Key> ParseKey(std::string_view token);
// The characters ReadKey returned, as tokens: a 0 followed by a scan code becomes the key's
// name, so that the same characters are queued again when the line is replayed.
std::string FormatChars(const std::vector<uint8_t>& chars);
std::string FormatTime(crt::TimeOfDay t);
// `cut`: the exit code of one of kCuts, whose word ends the line.
std::string FormatLine(uint64_t frame, const std::optional<crt::TimeOfDay>& time,
                       const std::vector<uint8_t>& chars, bool ctrlBreak = false, int cut = 0);

// Queues a key in the keyboard buffer (or raises Ctrl-Break) as the keyboard would; a cut ends
// the program with its code.
void Deliver(const Key& k);

// A recording read straight from a file descriptor (a file, a pipe, standard input). A read
// error is thrown as std::system_error, where a std::istream over stdio would take it for the
// end of the file.
class DescriptorBuf : public std::streambuf {
 public:
  DescriptorBuf(int fd, bool owned) : fd_(fd), owned_(owned) {}
  DescriptorBuf(const DescriptorBuf&) = delete;
  DescriptorBuf& operator=(const DescriptorBuf&) = delete;
  ~DescriptorBuf() override;

 protected:
  int_type underflow() override;

 private:
  int fd_;
  bool owned_;
  char buffer_[4096];
};

// Reads a recording only as far as it is asked to, so that it can be a pipe fed frame by frame.
// A malformed line prints "koralimbus: NAME:LINE: message", a read error "koralimbus: cannot
// read the recording NAME: reason"; either ends the program (kUsage). A UTF-8 byte-order mark
// before the first line is skipped.
class Reader {
 public:
  Reader(std::istream& in, std::string name);

  // Reads on until a line for `frame` or later is held, or the end.
  void ReadThrough(uint64_t frame);
  // Queues the keys of every held line for `frame` or an earlier one.
  void DeliverThrough(uint64_t frame);
  // The time reading given for `frame`, if its line gives one.
  std::optional<crt::TimeOfDay> TimeFor(uint64_t frame);
  // The exit code of a cut on a line for `frame` or an earlier one not yet delivered: the run
  // was cut short as that frame began. 0 when there is none.
  int CutBefore(uint64_t frame);
  // The next line, whatever its frame, for a program waiting for a key after play. False at
  // the end of the recording.
  bool DeliverNextKeys();
  bool AtEnd() const { return end_ && held_.empty(); }

 private:
  bool ReadOne();
  bool NextText(std::string& text);
  std::istream& in_;
  std::string name_;
  std::deque<Line> held_;
  uint64_t lineNumber_ = 0;
  std::optional<uint64_t> lastFrame_;
  bool end_ = false;
};

}  // namespace rec
