// error_box.cpp -- when an error that ends the program is shown in a box, and the line it shows.
#include "program/error_box.h"

#include "boundary/exit.h"

namespace program {

bool WantsErrorBox(const StartedFrom& start) {
  const bool display = !start.display.empty() || !start.wayland.empty();
  if (start.setting == "0") return false;
  if (start.setting == "1") return display;
  return !start.controllingTerminal && !start.stdinTerminal && !start.stderrTerminal && display;
}

std::string ErrorBoxLineOf(const std::string& kept) {
  std::string last, ours;
  size_t start = 0;
  while (start < kept.size()) {
    size_t end = kept.find('\n', start);
    if (end == std::string::npos) end = kept.size();
    const std::string line = kept.substr(start, end - start);
    if (!line.empty()) last = line;
    if (line.rfind("koralimbus: ", 0) == 0) ours = line;
    start = end + 1;
  }
  return ours.empty() ? last : ours;
}

bool FailureCode(int code) {
  return code == exitcode::kUsage || code == exitcode::kNoDisplay || code == exitcode::kOutputFailed || code == 101;
}

}  // namespace program
