// square_wave.cpp -- the speaker's square wave.
#include "platform/sdl/square_wave.h"

#include <algorithm>
#include <cmath>

namespace {
// The integral of a square wave of period 1 (+1 for the first half, -1 for the second) from 0 to x.
double Integral(double x) {
  const double f = x - std::floor(x);
  return f < 0.5 ? f : 1.0 - f;
}
}  // namespace

void SquareWave::Fill(float* out, size_t n) {
  unsigned target = target_.load();
  const unsigned starts = starts_.load();
  if (starts != seenStarts_) {
    seenStarts_ = starts;
    if (target == 0) target = lastStart_.load();
  }
  const double ramp = kVolume / (rate_ * 0.001);
  for (size_t i = 0; i < n; ++i) {
    if (freq_ == 0 && target != 0) {
      freq_ = target;
      phase_ = 0;
    }
    const double wantAmp = target != 0 ? kVolume : 0.0;
    amp_ = amp_ < wantAmp ? std::min(wantAmp, amp_ + ramp) : std::max(wantAmp, amp_ - ramp);
    if (freq_ == 0) {
      out[i] = 0;
      continue;
    }
    const double inc = static_cast<double>(freq_) / rate_;
    const double next = phase_ + inc;
    out[i] = static_cast<float>(amp_ * (Integral(next) - Integral(phase_)) / inc);
    // An edge falls at every half period: the moment to take up a new pitch without a glitch.
    const bool edge = std::floor(next * 2.0) != std::floor(phase_ * 2.0);
    phase_ = next - std::floor(next);
    if (edge && target != 0 && target != freq_) {
      freq_ = target;
      phase_ = phase_ < 0.5 ? 0.0 : 0.5;
    }
    if (target == 0 && amp_ == 0) freq_ = 0;
  }
}
