// square_wave.cpp -- the speaker's square wave, its changes placed in time.
#include "hosts/sdl/square_wave.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The integral of a square wave of period 1 (+1 for the first half, -1 for the second) from 0 to x.
double Integral(double x) {
  const double f = x - std::floor(x);
  return f < 0.5 ? f : 1.0 - f;
}

// Room for the audio thread's callbacks coming a little early or late, and for the program's
// wait after a stop.
constexpr uint64_t kJitterMicros = 2000;
// A stream this far from where it should be has stalled for long: it starts afresh, come what may.
constexpr double kResyncMicros = 250'000;

}  // namespace

SquareWave::SquareWave(int sampleRate, int bufferSamples) : rate_(sampleRate > 0 ? sampleRate : 48000) {
  const auto buffer = static_cast<uint64_t>(std::max(bufferSamples, 1)) * 1'000'000 / static_cast<uint64_t>(rate_);
  // Every change stamped within the span of a buffer, and the wait that settles a stop at its
  // end, has arrived by the time the buffer is filled.
  latency_ = buffer + kJitterMicros;
}

void SquareWave::SetTone(unsigned hz, uint64_t micros) {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.push_back(Change{hz, micros, ++made_});
}

void SquareWave::Settle() {
  std::lock_guard<std::mutex> lock(mutex_);
  settled_ = made_;
}

double SquareWave::PerSample(double nominal) const {
  // Until a twentieth of a second's wake-ups is known, the pace the device was asked for; a pace
  // far off it is taken for a clock that jumped, not a device.
  if (pacedSamples_ < rate_ / 20) return nominal;
  return std::clamp(pacedMicros_ / pacedSamples_, nominal * 0.9, nominal * 1.1);
}

void SquareWave::Fill(float* out, size_t n, uint64_t nowMicros) {
  // The buffer plays the program's time `latency_` ago. The stream keeps its own count, so that a
  // tone lasts its time to the sample although the audio thread is woken unevenly: it steps at
  // the device's own pace (a sound card's clock, or a driver's, runs a little fast or slow), the
  // average of the wake-ups so far, stalls left out. Where it has drifted from the latency it
  // should have (a stall, a late wake-up), it is set right at once while nothing sounds or waits
  // to sound, which no one can hear, and else drawn there by at most half a percent, which
  // changes no tone's length by more.
  const double nominal = 1e6 / rate_;
  const double now = static_cast<double>(nowMicros);
  const double want = now - static_cast<double>(latency_);
  const double samples = static_cast<double>(n);
  if (!started_) {
    started_ = true;
    streamMicros_ = want;
  } else {
    const double interval = now - lastNowMicros_;
    if (interval > 0 && interval < 3.0 * samples * nominal) {
      pacedMicros_ += interval;
      pacedSamples_ += samples;
    }
    const double behind = want - streamMicros_;
    bool quiet = target_ == 0 && amp_ == 0;
    if (quiet) {
      std::lock_guard<std::mutex> lock(mutex_);
      quiet = changes_.empty() || static_cast<double>(changes_.front().micros) >= std::max(want, streamMicros_);
    }
    const double most = 0.005 * samples * PerSample(nominal);
    if (quiet || std::fabs(behind) > kResyncMicros) {
      streamMicros_ = want;
    } else {
      streamMicros_ += std::clamp(behind, -most, most);
    }
  }
  lastNowMicros_ = now;
  const double perSample = PerSample(nominal);
  const double end = streamMicros_ + static_cast<double>(n) * perSample;

  // The changes due in this buffer, taken under the lock; a stop closely followed by a start is
  // dropped, so the tone sounds on. A stop with nothing after it that the program has not waited
  // after yet, nor for a bridge's time, waits in the queue: the start may still come. Once it is
  // settled it plays where it was made, or at once if the stream is past that.
  std::array<Change, 64> due;
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!changes_.empty() && count < due.size() && static_cast<double>(changes_.front().micros) < end) {
      const Change c = changes_.front();
      if (c.hz == 0 && changes_.size() == 1 && c.number > settled_ && nowMicros < c.micros + kBridgeMicros) break;
      changes_.pop_front();
      if (c.hz == 0 && !changes_.empty() && changes_.front().hz != 0 &&
          changes_.front().micros - c.micros < kBridgeMicros) {
        continue;
      }
      due[count++] = c;
    }
  }

  const double ramp = kVolume / (rate_ * 0.001);  // 1 ms in or out: no click
  size_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = streamMicros_ + static_cast<double>(i) * perSample;
    while (next < count && static_cast<double>(due[next].micros) <= t) target_ = due[next++].hz;
    if (freq_ == 0 && target_ != 0) {
      freq_ = target_;
      phase_ = 0;
    }
    const double wantAmp = target_ != 0 ? kVolume : 0.0;
    amp_ = amp_ < wantAmp ? std::min(wantAmp, amp_ + ramp) : std::max(wantAmp, amp_ - ramp);
    if (freq_ == 0) {
      out[i] = 0;
      continue;
    }
    // Box-filtered per sample so that high tones do not alias badly.
    const double inc = static_cast<double>(freq_) / rate_;
    const double after = phase_ + inc;
    out[i] = static_cast<float>(amp_ * (Integral(after) - Integral(phase_)) / inc);
    // An edge falls at every half period: the moment to take up a new pitch without a glitch.
    const bool edge = std::floor(after * 2.0) != std::floor(phase_ * 2.0);
    phase_ = after - std::floor(after);
    if (edge && target_ != 0 && target_ != freq_) {
      freq_ = target_;
      phase_ = phase_ < 0.5 ? 0.0 : 0.5;
    }
    if (target_ == 0 && amp_ == 0) freq_ = 0;
  }
  while (next < count) target_ = due[next++].hz;
  streamMicros_ = end;
}
