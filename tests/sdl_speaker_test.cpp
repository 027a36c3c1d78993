// sdl_speaker_test.cpp -- the window host's speaker: pitch, clean starts and stops, pitch changes,
// every change at its own time, and the whole path through SDL's disk audio driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "hosts/sdl/sdl_speaker.h"
#include "hosts/sdl/square_wave.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 256;

// Plays a wave as an audio device would: a buffer at a time, each asked for when the device's
// clock reaches it. `changes` are given to the wave at their own times, before the buffer that
// plays them is asked for, and the program waits right after each unless it says not (the stop
// at the end of a frame that sounds the tone again at once).
struct Change {
  unsigned hz;
  double ms;  // on the host's clock
  bool waits = true;
};
constexpr unsigned kWait = ~0u;  // no change: the program waits then
// `pace`: the device's clock against the host's (1.05: it takes its samples 5% faster); `stallMs`
// more before the buffer asked for at `stallAtMs`.
struct Device {
  int buffer = kBuffer;
  double startMs = 1000.0;
  double pace = 1.0;
  double stallAtMs = -1, stallMs = 0;
};
std::vector<float> Play(const std::vector<Change>& changes, double seconds, Device d) {
  SquareWave wave(kRate, d.buffer);
  std::vector<float> out;
  size_t next = 0;
  const auto total = static_cast<size_t>(seconds * kRate);
  double nowMs = d.startMs;
  for (size_t done = 0; done < total; done += static_cast<size_t>(d.buffer)) {
    if (d.stallAtMs >= 0 && nowMs >= d.stallAtMs) {
      nowMs += d.stallMs;
      d.stallAtMs = -1;
    }
    while (next < changes.size() && changes[next].ms <= nowMs) {
      if (changes[next].hz != kWait) wave.SetTone(changes[next].hz, static_cast<uint64_t>(changes[next].ms * 1000.0));
      if (changes[next].waits) wave.Settle();
      ++next;
    }
    std::vector<float> b(static_cast<size_t>(d.buffer), 99.0f);
    wave.Fill(b.data(), b.size(), static_cast<uint64_t>(nowMs * 1000.0));
    out.insert(out.end(), b.begin(), b.end());
    nowMs += static_cast<double>(d.buffer) * 1000.0 / kRate / d.pace;
  }
  return out;  // with pace 1, sample i plays the host's time startMs - latency + i / rate
}
std::vector<float> Play(const std::vector<Change>& changes, double seconds) { return Play(changes, seconds, Device{}); }

// Sign changes from + to -, i.e. whole periods of the wave.
int Periods(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  int n = 0;
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i) n += s[i - 1] > 0 && s[i] <= 0;
  return n;
}

float LargestStep(const std::vector<float>& s, size_t from, size_t to) {
  float step = 0;
  for (size_t i = from + 1; i < to; ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  return step;
}

// The first and last samples at half the volume or more: a tone's length between the middles of
// its ramps in and out is the time it was sounded.
struct Span {
  long first = -1, last = -1;
  double Ms() const { return first < 0 ? 0 : static_cast<double>(last - first + 1) * 1000.0 / kRate; }
};
Span Loud(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  Span span;
  for (size_t i = from; i < std::min(to, s.size()); ++i) {
    if (std::fabs(s[i]) >= SquareWave::kVolume / 2) {
      if (span.first < 0) span.first = static_cast<long>(i);
      span.last = static_cast<long>(i);
    }
  }
  return span;
}

// The longest run of samples quieter than half the volume inside [from, to): a square wave has
// one such sample at most, where it changes sign.
size_t LongestQuiet(const std::vector<float>& s, size_t from, size_t to) {
  size_t best = 0, run = 0;
  for (size_t i = from; i < to; ++i) {
    run = std::fabs(s[i]) < SquareWave::kVolume / 2 ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

TEST(SquareWave, SilentUntilAToneIsSet) {
  for (float v : Play({}, 0.1)) ASSERT_EQ(v, 0.0f);
}

TEST(SquareWave, SoundsAtThePitchAsked) {
  for (unsigned hz : {50u, 440u, 500u, 1000u, 3000u}) {
    const auto s = Play({{hz, 1000.0}}, 1.5);
    const auto loud = Loud(s);
    ASSERT_GE(loud.first, 0) << hz;
    EXPECT_NEAR(Periods(s, static_cast<size_t>(loud.first), static_cast<size_t>(loud.first) + kRate), static_cast<int>(hz), 1)
        << hz << " Hz";
  }
}

TEST(SquareWave, FullVolumeAfterTheRampAndNoClickAtTheStartOrTheStop) {
  const auto s = Play({{500, 1000.0}, {0, 1100.0}}, 0.3);
  size_t first = 0;
  while (first < s.size() && s[first] == 0.0f) ++first;
  ASSERT_LT(first, s.size());
  // In the first millisecond the wave grows from nothing, never jumping to full volume at once.
  EXPECT_LT(std::fabs(s[first]), 0.01f);
  EXPECT_LT(LargestStep(s, first, first + 20), 0.05f);
  float peak = 0;
  for (size_t i = first + 100; i < first + 4000; ++i) peak = std::max(peak, std::fabs(s[i]));
  EXPECT_NEAR(peak, SquareWave::kVolume, 1e-4);
  // And out again: each sample of the ramp no louder than the one before, then silence.
  size_t last = s.size() - 1;
  while (last > 0 && s[last] == 0.0f) --last;
  for (size_t i = last - 40; i <= last; ++i) ASSERT_LE(std::fabs(s[i]), std::fabs(s[i - 1]) + 1e-6f) << i;
  EXPECT_LT(std::fabs(s[last]), 0.01f);
  for (size_t i = last + 1; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f);
}

// A tone lasts as long as it was sounded, wherever the audio buffers begin and end; a frame's
// torpedo launch is over before the audio thread asks for the next buffer.
TEST(SquareWave, AToneLastsAsLongAsItWasSounded) {
  struct Case {
    double startMs, lengthMs;
    int buffer;
  };
  const Case cases[] = {
      {1000.0, 10.0, 256}, {1001.7, 10.3, 256}, {1003.1, 2.0, 256}, {1000.2, 10.1, 1024}, {1002.0, 50.0, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lengthMs) + " ms from " + std::to_string(c.startMs) + ", buffers of " +
                 std::to_string(c.buffer));
    const auto s = Play({{500, c.startMs}, {0, c.startMs + c.lengthMs}}, 0.5, Device{c.buffer, 990.0});
    EXPECT_NEAR(Loud(s).Ms(), c.lengthMs, 0.05);
  }
}

TEST(SquareWave, ChangesPlayAFixedLatencyAfterTheyWereMade) {
  const SquareWave wave(kRate, kBuffer);
  const double latencyMs = static_cast<double>(wave.LatencyMicros()) / 1000.0;
  // One buffer (5.33 ms) and a margin: what a key takes to be heard, beyond its frame.
  EXPECT_LT(latencyMs, 8.0);
  for (double at : {1050.0, 1123.4}) {
    const auto s = Play({{440, at}}, 0.3);
    // Sample i plays the host's time 1000 - latency + i / rate.
    const double heardAt = 1000.0 - latencyMs + static_cast<double>(Loud(s).first) * 1000.0 / kRate;
    EXPECT_NEAR(heardAt, at + 0.5, 0.05) << at;  // the middle of the ramp in
  }
}

// The air refill: each frame sounds the buzz, and the end of the frame stops it a moment before
// the next frame starts it again. The speaker sounds on.
TEST(SquareWave, AStopFollowedAtOnceByAStartLeavesNoGap) {
  std::vector<Change> frames;
  for (int f = 0; f < 20; ++f) {
    const double start = 1000.0 + f * 10.2;
    frames.push_back({50, start});
    frames.push_back({0, start + 10.0, f == 19});
  }
  const auto s = Play(frames, 0.6);
  const Span loud = Loud(s);
  EXPECT_NEAR(loud.Ms(), 20 * 10.2 - 0.2, 0.1);
  EXPECT_LE(LongestQuiet(s, static_cast<size_t>(loud.first), static_cast<size_t>(loud.last)), 1u);
  EXPECT_NEAR(Periods(s, static_cast<size_t>(loud.first), static_cast<size_t>(loud.last)), 10, 1);  // 50 Hz, 0.2 s
}

// A device whose clock runs off the host's, or that once wakes the audio thread late, still
// plays every tone for its time (on the device's clock) and the buzz without a gap.
TEST(SquareWave, ADeviceOffTheClockOrLateOnceKeepsTheLengths) {
  struct Case {
    const char* what;
    Device device;
  };
  const Case cases[] = {
      {"6% fast, as SDL's disk driver", Device{kBuffer, 1000.0, 1.0625}},
      {"3% slow", Device{kBuffer, 1000.0, 0.97}},
      {"a 30 ms stall in the middle of the buzz", Device{kBuffer, 1000.0, 1.0, 1700.0, 30.0}},
      {"a 60 ms stall before the torpedo", Device{kBuffer, 1000.0, 1.0, 1870.0, 60.0}},
      {"fast, and a stall", Device{kBuffer, 1000.0, 1.0625, 1750.0, 20.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Change> changes;
    for (int f = 0; f < 10; ++f) {
      changes.push_back({50, 1600.0 + f * 10.2});
      changes.push_back({0, 1610.0 + f * 10.2, f == 9});
    }
    changes.push_back({500, 1900.0});
    changes.push_back({0, 1910.1});
    const auto s = Play(changes, 1.5, c.device);
    // Lengths on the device's clock: a sample is 1 / (rate * pace) seconds.
    const auto ms = [&c](const Span& span) { return span.Ms() / c.device.pace; };
    // Between the two: the host's 1.8 s, which the stream plays about 0.812 s in.
    const auto split = static_cast<size_t>(0.812 * kRate * c.device.pace);
    const Span buzz = Loud(s, 0, split), torpedo = Loud(s, split, s.size());
    ASSERT_GE(buzz.first, 0) << Loud(s).first;
    ASSERT_GE(torpedo.first, 0) << buzz.first << " " << buzz.last << " split " << split;
    EXPECT_NEAR(ms(torpedo), 10.1, 0.5);
    EXPECT_NEAR(ms(buzz), 101.8, 1.5);
    EXPECT_LE(LongestQuiet(s, static_cast<size_t>(buzz.first), static_cast<size_t>(buzz.last)), 1u) << "a gap";
  }
}

// Where the program is slow to come back (a busy processor), a stop is held until it is known to
// be a silence: the tone sounds on, a little longer if need be, and never breaks.
TEST(SquareWave, AStopIsPlayedOnlyOnceTheProgramWaitsAfterIt) {
  struct Case {
    const char* what;
    std::vector<Change> changes;
    double loudMs, within;
    size_t longestQuiet;  // samples, between the first loud sample and the last
  };
  const Case cases[] = {
      {"the buzz restarted 3 ms after its stop", {{50, 1000.0}, {0, 1013.5, false}, {50, 1016.5}, {0, 1026.5}}, 26.5, 0.1, 1},
      {"the wait after a stop 1 ms late, within the margin", {{500, 1000.0}, {0, 1010.0, false}, {kWait, 1011.0}}, 10.0, 0.05, 0},
      {"the wait after a stop 6 ms late", {{500, 1000.0}, {0, 1010.0, false}, {kWait, 1016.0}}, 10.0, 6.0, 0},
      {"no wait after a stop: a bridge's time", {{500, 1000.0}, {0, 1010.0, false}}, 10.0, 6.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = Play(c.changes, 0.3);
    const Span loud = Loud(s);
    ASSERT_GE(loud.first, 0);
    EXPECT_GE(loud.Ms(), c.loudMs - 0.05);
    EXPECT_LE(loud.Ms(), c.loudMs + c.within);
    EXPECT_LE(LongestQuiet(s, static_cast<size_t>(loud.first), static_cast<size_t>(loud.last)), c.longestQuiet + 1);
  }
}

TEST(SquareWave, ASilenceLongerThanABridgeIsHeard) {
  const auto s = Play({{500, 1000.0}, {0, 1010.0}, {500, 1020.0}, {0, 1030.0}}, 0.3);
  const Span loud = Loud(s);
  EXPECT_GE(LongestQuiet(s, static_cast<size_t>(loud.first), static_cast<size_t>(loud.last)),
            static_cast<size_t>(kRate * 0.009));
}

TEST(SquareWave, PitchChangesAtAnEdge) {
  // 100.2 periods of 1000 Hz: the change comes in the middle of a half period.
  const auto s = Play({{1000, 1000.0}, {2000, 1100.2}}, 0.6);
  const size_t change = static_cast<size_t>(Loud(s).first) + kRate / 10 + 10;
  // No half period is cut short: the old pitch runs to its edge, then the new one starts whole.
  size_t run = 1;
  std::vector<size_t> runs;
  for (size_t i = change + 1; i < change + 2000; ++i) {
    if ((s[i] > 0) == (s[i - 1] > 0)) {
      ++run;
    } else {
      runs.push_back(run);
      run = 1;
    }
  }
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_NEAR(static_cast<double>(runs[i]), 12.0, 1.0) << i;
}

// The whole path: the speaker on SDL's disk audio driver, which writes what it would play to a
// file at the pace of a sound card, driven on the real clock as the game's frames drive it.
TEST(Speaker, OnTheDiskDriverTheBuzzIsOneToneAndATorpedoLastsItsFrame) {
  const std::string file = testing::TempDir() + "koralimbus-speaker-" + std::to_string(getpid()) + ".raw";
  std::remove(file.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ASSERT_EQ(SDL_Init(0), 0);
  using Clock = std::chrono::steady_clock;
  const auto sleepMs = [](double ms) { std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000))); };
  double torpedoMs = 0, openMs = 0;
  {
    const auto opened = Clock::now();
    sdlhost::Speaker speaker(false);
    ASSERT_EQ(SDL_GetCurrentAudioDriver() != nullptr ? std::string(SDL_GetCurrentAudioDriver()) : "", "disk");
    // The game's waits, as the window host's Delay makes them.
    const auto wait = [&speaker, &sleepMs](double ms) {
      speaker.Settle();
      sleepMs(ms);
    };
    wait(50);
    for (int frame = 0; frame < 10; ++frame) {  // ten frames of air refill
      speaker.Tone(50);
      wait(10);
      speaker.Tone(0);  // the end of the frame; the next one starts the buzz again at once
    }
    wait(100);
    const auto start = Clock::now();
    speaker.Tone(500);  // a frame with a torpedo launch
    wait(10);
    speaker.Tone(0);
    torpedoMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    wait(150);
    openMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
  }
  SDL_Quit();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream in(file, std::ios::binary);
  std::vector<float> s;
  for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) s.push_back(v);
  std::remove(file.c_str());
  ASSERT_GT(s.size(), static_cast<size_t>(kRate / 5)) << "the disk driver wrote " << s.size() << " samples";
  // The disk driver keeps its own pace, a little off the real clock (it waits whole
  // milliseconds per buffer): lengths are measured on its clock.
  const double samplesPerMs = static_cast<double>(s.size()) / openMs;
  const auto onItsClock = [samplesPerMs](const Span& span) { return span.Ms() * kRate / 1000.0 / samplesPerMs; };

  // The buzz: the first loud run; the torpedo: the one after the silence between them.
  const Span all = Loud(s);
  ASSERT_GE(all.first, 0);
  size_t gapStart = static_cast<size_t>(all.first);
  while (gapStart < s.size() && LongestQuiet(s, gapStart, std::min(s.size(), gapStart + kRate / 20)) < kRate / 20) {
    gapStart += kRate / 200;
  }
  const Span buzz = Loud(s, static_cast<size_t>(all.first), gapStart);
  const Span torpedo = Loud(s, gapStart, s.size());
  ASSERT_GE(torpedo.first, 0);
  const size_t quiet = LongestQuiet(s, static_cast<size_t>(buzz.first), static_cast<size_t>(buzz.last));
  std::printf("driver at %.0f samples a second; buzz %.1f ms with its longest quiet run %.3f ms, %d periods; "
              "torpedo %.2f ms, sounded %.2f ms\n",
              samplesPerMs * 1000, onItsClock(buzz), static_cast<double>(quiet) * 1000.0 / kRate,
              Periods(s, static_cast<size_t>(buzz.first), static_cast<size_t>(buzz.last)), onItsClock(torpedo),
              torpedoMs);
  EXPECT_LE(quiet, 1u) << "a gap in the buzz";
  EXPECT_GT(onItsClock(buzz), 95.0);
  EXPECT_NEAR(onItsClock(torpedo), torpedoMs, 1.0);
  // Click-free: every tone starts and ends from silence.
  for (long edge : {buzz.first, buzz.last, torpedo.first, torpedo.last}) {
    long i = edge;
    const long step = edge == buzz.first || edge == torpedo.first ? -1 : 1;
    while (i > 0 && i + 1 < static_cast<long>(s.size()) && s[static_cast<size_t>(i)] != 0.0f) i += step;
    EXPECT_LT(std::fabs(s[static_cast<size_t>(i - step)]), 0.01f) << "a click near sample " << edge;
  }
}

}  // namespace
