// recording_fuzz.cpp -- a recording of any content, read frame by frame as a replay reads it.
#include <sstream>
#include <string>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "fuzz/fuzz_support.h"
#include "program/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::ResetServices();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(text);
  std::string one;
  while (std::getline(lines, one)) {
    std::string error;
    (void)rec::ParseLine(one, error);
  }

  std::istringstream in(text);
  rec::Reader reader(in, "fuzz");
  try {
    for (uint64_t frame = 0; frame < 64 && !reader.AtEnd(); ++frame) {
      reader.ReadThrough(frame);
      reader.DeliverThrough(frame);
      (void)reader.TimeFor(frame);
      keyboard::Clear();
    }
    for (int i = 0; i < 64 && reader.DeliverNextKeys(); ++i) keyboard::Clear();
  } catch (const ProgramExit&) {
    // A malformed line ends the run with a message, as it should.
  }
  return 0;
}
