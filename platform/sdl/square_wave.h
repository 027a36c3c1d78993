// square_wave.h -- the speaker's sound: a square wave that starts, stops and changes pitch cleanly.
#pragma once
#include <atomic>
#include <cstddef>

// Fill runs on the audio thread, SetTone on the program's; the tone is the only thing they share.
class SquareWave {
 public:
  static constexpr double kVolume = 0.2;

  explicit SquareWave(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 48000) {}

  // 0: silence. A tone started and stopped again before the audio thread looked (the game's
  // tones last one frame, about as long as an audio buffer) still sounds for one buffer.
  void SetTone(unsigned hz) {
    if (hz != 0) {
      lastStart_.store(hz);
      starts_.fetch_add(1);
    }
    target_.store(hz);
  }
  // Box-filtered per sample so high tones do not alias badly; a 1 ms ramp in and out so that
  // starting and stopping do not click; a change of pitch waits for the wave's next edge.
  void Fill(float* out, size_t n);

 private:
  int rate_;
  std::atomic<unsigned> target_{0};
  std::atomic<unsigned> lastStart_{0};
  std::atomic<unsigned> starts_{0};
  unsigned seenStarts_ = 0;
  unsigned freq_ = 0;
  double phase_ = 0;
  double amp_ = 0;
};
