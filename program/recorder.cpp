// recorder.cpp -- the keys and clock readings of a run, written as a recording that replays it.
#include "program/recorder.h"

#include <string>

#include "boundary/exit.h"
#include "program/recording.h"

namespace program {

void Recorder::Start() { out_.WriteLine("# koralimbus recording: FRAME [time=HH:MM:SS.hh] [KEY ...]"); }

// The text title reads its line without showing the keys to the observer; that it was left
// means an Enter was read there, so the recording gives one first.
void Recorder::WriteFrameZero(uint64_t played, std::vector<uint8_t>* firstFrameKeys, bool ctrlBreak, int cut) {
  std::vector<uint8_t> chars;
  chars.reserve(titleKeys_.size() + 2);
  if (played > 0 || !titleKeys_.empty()) chars.push_back(13);
  for (const uint8_t ch : titleKeys_) chars.push_back(ch);
  // An extended key that left the graphics title has its scan code read by the first frame:
  // it is written whole on the title's line, and the bytes queued stay the same.
  if (!chars.empty() && chars.back() == 0 && firstFrameKeys != nullptr && !firstFrameKeys->empty()) {
    chars.push_back(firstFrameKeys->front());
    firstFrameKeys->erase(firstFrameKeys->begin());
  }
  WriteKeys(0, std::nullopt, chars, ctrlBreak, cut);
  frameZeroWritten_ = true;
}

void Recorder::WriteKeys(uint64_t frame, const std::optional<crt::TimeOfDay>& time, const std::vector<uint8_t>& keys,
                         bool ctrlBreak, int cut) {
  const std::string line = rec::FormatLine(frame, time, keys, ctrlBreak, cut);
  if (line.size() > rec::kMaxLineBytes) {
    out_.Fail("frame " + std::to_string(frame) + " read " + std::to_string(keys.size()) +
              " characters, more than a line holds");
  }
  out_.WriteLine(line);
}

void Recorder::Frame(uint64_t frame, const std::optional<crt::TimeOfDay>& time, std::vector<uint8_t> keys) {
  if (!frameZeroWritten_) WriteFrameZero(frame, &keys, false);
  WriteKeys(frame, time, keys);
}

namespace {
bool IsCut(int code) {
  for (const rec::Cut& cut : rec::kCuts) {
    if (cut.code == code) return true;
  }
  return false;
}
}  // namespace

void Recorder::Finish(const End& end) {
  if (IsCut(end.code)) {
    // Whatever the frame's keyboard step read is written as it was, and the cut after it.
    if (end.played > 0 && (end.inKeyboardStep || end.stepUnwritten)) Frame(end.played, end.time, end.stepKeys);
    if (!frameZeroWritten_) {
      WriteFrameZero(end.played, nullptr, false, end.played == 0 ? end.code : 0);
      if (end.played == 0) return;
    }
    WriteKeys(end.played + 1, std::nullopt, laterKeys_, false, end.code);
    return;
  }
  if (end.stepUnwritten && end.played > 0 && !end.inKeyboardStep) Frame(end.played, end.time, end.stepKeys);
  const bool ctrlBreak = end.code == exitcode::kBreak;
  const bool inStep = end.played > 0 && end.inKeyboardStep;
  std::vector<uint8_t> stepKeys = end.stepKeys;
  if (inStep && ctrlBreak) stepKeys.insert(stepKeys.end(), end.unread.begin(), end.unread.end());
  if (!frameZeroWritten_) WriteFrameZero(end.played, inStep ? &stepKeys : nullptr, ctrlBreak && end.played == 0);
  if (end.played == 0) return;
  if (inStep) {
    // Ended inside the keyboard step: its line was not written yet.
    WriteKeys(end.played, end.time, stepKeys, ctrlBreak);
    return;
  }
  std::vector<uint8_t> later = laterKeys_;
  if (end.lossScreenLeft) later.push_back(13);
  if (!later.empty() || ctrlBreak) WriteKeys(end.played + 1, std::nullopt, later, ctrlBreak);
}

}  // namespace program
