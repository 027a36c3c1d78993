// sdl_speaker_test.cpp -- the window host's square wave: pitch, clean starts and stops, pitch changes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/square_wave.h"

namespace {

constexpr int kRate = 48000;

std::vector<float> Samples(SquareWave& wave, size_t n) {
  std::vector<float> out(n, 99.0f);
  wave.Fill(out.data(), n);
  return out;
}

// Sign changes from + to -, i.e. whole periods of the wave.
int Periods(const std::vector<float>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] > 0 && s[i] <= 0;
  return n;
}

float LargestStep(const std::vector<float>& s, size_t from, size_t to) {
  float step = 0;
  for (size_t i = from + 1; i < to; ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  return step;
}

TEST(SquareWave, SilentUntilAToneIsSet) {
  SquareWave wave(kRate);
  for (float v : Samples(wave, 1000)) ASSERT_EQ(v, 0.0f);
}

TEST(SquareWave, SoundsAtThePitchAsked) {
  for (unsigned hz : {50u, 440u, 500u, 1000u, 3000u}) {
    SquareWave wave(kRate);
    wave.SetTone(hz);
    const auto s = Samples(wave, kRate);  // one second
    EXPECT_NEAR(Periods(s), static_cast<int>(hz), 1) << hz << " Hz";
  }
}

TEST(SquareWave, FullVolumeAfterTheRampAndNoClickAtTheStart) {
  SquareWave wave(kRate);
  wave.SetTone(500);
  const auto s = Samples(wave, 4800);
  // In the first millisecond the wave grows from nothing, never jumping to full volume at once.
  EXPECT_LT(std::fabs(s[0]), 0.01f);
  EXPECT_LT(LargestStep(s, 0, 20), 0.05f);
  float peak = 0;
  for (size_t i = 100; i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
  EXPECT_NEAR(peak, SquareWave::kVolume, 1e-4);
}

TEST(SquareWave, StopsWithARampThenStaysSilent) {
  SquareWave wave(kRate);
  wave.SetTone(440);
  (void)Samples(wave, 4800);
  wave.SetTone(0);
  const auto s = Samples(wave, 4800);
  for (size_t i = 48; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << i;  // silent after 1 ms
  for (size_t i = 1; i < 48; ++i) ASSERT_LE(std::fabs(s[i]), std::fabs(s[i - 1]) + 1e-6f) << i;
}

TEST(SquareWave, AToneTooShortForTheAudioThreadStillSounds) {
  SquareWave wave(kRate);
  wave.SetTone(500);
  wave.SetTone(0);  // a frame's torpedo sound, over before the next buffer
  const auto first = Samples(wave, 256);
  float peak = 0;
  for (float v : first) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);
  const auto later = Samples(wave, 512);
  for (size_t i = 48; i < later.size(); ++i) ASSERT_EQ(later[i], 0.0f) << i;  // then it ramps out
}

TEST(SquareWave, PitchChangesAtAnEdge) {
  SquareWave wave(kRate);
  wave.SetTone(1000);
  (void)Samples(wave, 4810);  // 100.2 periods: in the middle of a half period
  wave.SetTone(2000);
  const auto s = Samples(wave, kRate);
  // No half period is cut short: the old pitch runs to its edge, then the new one starts whole.
  size_t run = 1;
  std::vector<size_t> runs;
  for (size_t i = 1; i < 2000; ++i) {
    if ((s[i] > 0) == (s[i - 1] > 0)) {
      ++run;
    } else {
      runs.push_back(run);
      run = 1;
    }
  }
  ASSERT_GE(runs.size(), 4u);
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_NEAR(static_cast<double>(runs[i]), 12.0, 1.0) << i;
  EXPECT_NEAR(Periods(s), 2000, 1);
}

}  // namespace
