// web_frame_log.cpp -- the web host's record of its frames (web_frame_log.h says why it ships).
#include "hosts/web/web_frame_log.h"

#include <emscripten.h>

#include <cstddef>

namespace {
webframes::FrameLog frames;
}  // namespace

void webframes::Record(double asked, double over) {
  const auto slot = static_cast<size_t>(frames.count) % webframes::kSize;
  frames.times[2 * slot] = asked;
  frames.times[2 * slot + 1] = over;
  frames.count += 1;
}

extern "C" {
EMSCRIPTEN_KEEPALIVE const webframes::FrameLog* koralimbus_frame_log() { return &frames; }
}
