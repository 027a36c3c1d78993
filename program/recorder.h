// recorder.h -- the keys and clock readings of a run, written as a recording that replays it.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "boundary/time_of_day.h"
#include "program/outputs.h"

namespace program {

// Writes one line per frame of play as the frame's keyboard step ends, and at the end of the run
// what the run left unsaid. The run tells it what ReadKey returned and where.
class Recorder {
 public:
  explicit Recorder(OutputFile& out) : out_(out) {}

  void Start();  // the comment line that opens a recording
  // ReadKey returned `ch` outside play's keyboard steps: before play (the titles) or after it.
  void KeyBeforePlay(uint8_t ch) { titleKeys_.push_back(ch); }
  void KeyAfterPlay(uint8_t ch) { laterKeys_.push_back(ch); }
  // Frame `frame`'s keyboard step read `keys`; `time` is what its reseeding read.
  void Frame(uint64_t frame, const std::optional<crt::TimeOfDay>& time, std::vector<uint8_t> keys);

  // How the run ended, for Finish.
  struct End {
    int code;
    uint64_t played;                  // frames of play
    bool inKeyboardStep;              // ended inside frame `played`'s keyboard step
    bool stepUnwritten;               // or after it, before its line was written (a trace line waited)
    std::vector<uint8_t> stepKeys;    // ... having read these
    std::vector<uint8_t> unread;      // characters left in the keyboard buffer
    std::optional<crt::TimeOfDay> time;  // what frame `played` read
    bool lossScreenLeft;              // Enter left the loss screen
  };
  // What the run left unsaid: the titles' line if play never began, the keyboard step the run
  // ended in, the Enter that left the loss screen, a Ctrl-Break, a cut by a signal. A break that
  // struck in a keyboard step was found by the read of a waiting key: that key goes on the break's
  // line, so that the replay reads it there too and ends in the same frame. A cut (rec::kCuts) is
  // on the line of the frame after the last one played, which the replay then does not begin.
  void Finish(const End& end);

 private:
  void WriteFrameZero(uint64_t played, std::vector<uint8_t>* firstFrameKeys, bool ctrlBreak, int cut = 0);
  // The line of `frame`. One longer than a recording may hold (rec::kMaxLineBytes: thousands of
  // keys, which only a replayed line near that limit gives, the clock reading added) would not
  // replay: the recording fails then, with one line (exit 6).
  void WriteKeys(uint64_t frame, const std::optional<crt::TimeOfDay>& time, const std::vector<uint8_t>& keys,
                 bool ctrlBreak = false, int cut = 0);

  OutputFile& out_;
  std::vector<uint8_t> titleKeys_;
  std::vector<uint8_t> laterKeys_;
  bool frameZeroWritten_ = false;
};

}  // namespace program
