// driver_fuzz.cpp -- a driver file of any content: opened with detection and with each mode.
#include "boundary/exit.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::ResetServices();
  // A copy of the driver under its own name in the current folder of the scratch root: the
  // look-up finds "drivers\EGAVGA.BGI" first, so write the input there.
  const auto path = fuzzsupport::Scratch() / "drivers" / "EGAVGA.BGI";
  fuzzsupport::WriteFile(path, data, size);
  for (int16_t asked : {Detect, EGA, VGA, int16_t{-1}, int16_t{32767}}) {
    gfx::Reset();
    gfx::SetFileRoot(fuzzsupport::Scratch().string());
    int16_t driver = asked, mode = asked == Detect ? int16_t{0} : int16_t{1};
    InitGraph(driver, mode, "drivers\\");
    try {
      // Every call either works on the mode in force or ends the program with the driver error.
      for (int16_t m : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{-5}, int16_t{99}}) {
        SetGraphMode(m);
      }
      SetActivePage(1);
      Bar(-10, -10, 700, 500);
      Line(0, 0, 32767, -32768);
    } catch (const ProgramExit&) {
    }
  }
  return 0;
}
