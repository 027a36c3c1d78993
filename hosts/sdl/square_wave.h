// square_wave.h -- the speaker's sound: a square wave whose every start, stop and pitch change
// is played at the moment the program asked for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

// SetTone runs on the program's thread and stamps each change with the host's clock; Fill runs
// on the audio thread and plays each change that many samples into its buffer, a fixed latency
// later. A tone therefore lasts as long as the program sounded it, not a whole number of audio
// buffers. The latency is one buffer and a margin: a stop is played only once it is known not to
// be bridged, when the program waits (Settle) or a start comes; until then the tone sounds on,
// so a stop whose wait comes late lengthens the tone a little and never leaves a gap.
class SquareWave {
 public:
  static constexpr double kVolume = 0.2;
  // A silence this short between two tones is not played: the refill buzz is stopped at the end
  // of a frame and started again a moment later, where a speaker would have sounded on. A stop
  // the program has not waited after for this long is a silence too.
  static constexpr uint64_t kBridgeMicros = 4000;

  // `bufferSamples`: the audio device's buffer size, which sets the latency (enough for every
  // change of a buffer's span to have arrived when the buffer is filled).
  SquareWave(int sampleRate, int bufferSamples);

  // 0 Hz: silence, from `micros` on the host's clock.
  void SetTone(unsigned hz, uint64_t micros);
  // The program waits: the changes made so far are final (a stop among them is not bridged).
  void Settle();
  // The next n samples; `nowMicros` is the host's clock as the audio thread asks for them.
  void Fill(float* out, size_t n, uint64_t nowMicros);

  uint64_t LatencyMicros() const { return latency_; }

 private:
  struct Change {
    unsigned hz;
    uint64_t micros;
    uint64_t number;  // counted from 1 as made
  };
  double PerSample(double nominal) const;  // the host's microseconds per sample, as the device takes them

  int rate_;
  uint64_t latency_;
  std::mutex mutex_;
  std::deque<Change> changes_;  // guarded by mutex_; oldest first
  uint64_t made_ = 0;           // guarded by mutex_: changes made
  uint64_t settled_ = 0;        // guarded by mutex_: of those, the ones made before a Settle
  // Audio thread only.
  bool started_ = false;
  double streamMicros_ = 0;  // the host's time that the next sample plays
  double lastNowMicros_ = 0;
  double pacedMicros_ = 0;   // the device's pace: host time between wake-ups, stalls left out,
  double pacedSamples_ = 0;  // and the samples asked for in it
  unsigned target_ = 0;      // the pitch asked for (0: silent)
  unsigned freq_ = 0;        // the pitch sounding
  double phase_ = 0;
  double amp_ = 0;
};
