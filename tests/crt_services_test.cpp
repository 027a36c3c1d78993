// crt_services_test.cpp -- keyboard, speaker, delay, numbers, random generator and the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "support/fixture.h"

namespace {

// The headless host, with the speaker's calls counted.
class ToneHost : public HeadlessHost {
 public:
  // A start is counted by looking at the old tone before it is overwritten. 440 then 880 is one
  // start; 440, 0, 100 is two.
  void Tone(unsigned hz) override {
    ++calls_;
    if (hz != 0 && tone_ == 0) ++starts_;
    tone_ = hz;
  }
  unsigned LastTone() const { return tone_; }       // 0: silent
  unsigned ToneStarts() const { return starts_; }   // times a tone began after silence
  unsigned ToneCalls() const { return calls_; }     // every call of Tone

 private:
  unsigned tone_ = 0, starts_ = 0, calls_ = 0;
};

class Services : public ::testing::Test {
 protected:
  // The host object is shared by all tests here, so a fresh ToneHost is assigned to clear its
  // counters and base state. It is installed after ResetWorld so that it is the host in force when
  // the test begins.
  void SetUp() override {
    kortest::ResetWorld();
    Host() = ToneHost{};
    SetHost(&Host());
  }
  void TearDown() override { kortest::ResetWorld(); }
  // A function-local static outlives every fixture, so the pointer given to SetHost stays valid
  // through TearDown.
  static ToneHost& Host() {
    static ToneHost host;
    return host;
  }
};

TEST_F(Services, ExtendedKeysGiveZeroThenTheScanCode) {
  const uint8_t scans[] = {keyboard::scan::kUp,   keyboard::scan::kDown, keyboard::scan::kLeft, keyboard::scan::kRight,
                           keyboard::scan::kHome, keyboard::scan::kEnd,  keyboard::scan::kPgUp, keyboard::scan::kPgDn,
                           keyboard::scan::kIns,  keyboard::scan::kDel,  keyboard::scan::kF1,   keyboard::scan::kF10};
  for (uint8_t s : scans) keyboard::PushExtended(s);
  keyboard::PushChar('k');
  for (uint8_t s : scans) {
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 0);
    ASSERT_TRUE(KeyPressed());  // the scan code is waiting as a key of its own
    EXPECT_EQ(static_cast<uint8_t>(ReadKey()), s);
  }
  EXPECT_EQ(ReadKey(), 'k');
  EXPECT_FALSE(KeyPressed());
}

// As characters these codes are ordinary ones, 72 being H and 75 K, so a program can tell an arrow
// from a letter only by the 0 read before it.
TEST_F(Services, ScanCodesOfTheKeys) {
  EXPECT_EQ(keyboard::scan::kUp, 72);
  EXPECT_EQ(keyboard::scan::kLeft, 75);
  EXPECT_EQ(keyboard::scan::kRight, 77);
  EXPECT_EQ(keyboard::scan::kDown, 80);
  EXPECT_EQ(keyboard::scan::kF1, 59);
  EXPECT_EQ(keyboard::scan::kF10, 68);
}

TEST_F(Services, KeyObserverSeesEveryCharacterReadKeyReturns) {
  std::vector<uint8_t> seen;
  // The observer is a plain function pointer, so the lambda captures nothing and reaches the
  // vector through the context argument.
  crt::SetKeyObserver([](void* ctx, uint8_t ch) { static_cast<std::vector<uint8_t>*>(ctx)->push_back(ch); },
                      &seen);
  keyboard::PushChar(' ');
  keyboard::PushExtended(keyboard::scan::kRight);
  (void)ReadKey();
  (void)ReadKey();
  (void)ReadKey();
  // Three reads for two keys: the extended key is reported as its 0 and then its code.
  EXPECT_EQ(seen, (std::vector<uint8_t>{' ', 0, 77}));
}

TEST_F(Services, ReadKeyWaitsThroughTheHost) {
  int asked = 0;
  Host().SetKeySupplier([&] {
    EXPECT_TRUE(crt::WaitingForInput());
    // The first call returns true without pushing a key. ReadKey must then ask again, as true
    // means only that waiting may go on.
    if (++asked == 2) keyboard::PushChar(27);
    return true;
  });
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(crt::WaitingForInput());
}

TEST_F(Services, ReplayWithoutKeysEnds) {
  struct Case {
    const char* what;
    bool withSupplier;
  };
  const Case cases[] = {{"no supplier", false}, {"supplier out of keys", true}};
  for (const Case& c : cases) {
    // An empty supplier removes the one from the case before. With none, or with one that returns
    // false, no key can come and ReadKey ends the program instead of waiting forever.
    Host().SetKeySupplier({});
    if (c.withSupplier) Host().SetKeySupplier([] { return false; });
    int code = -1;
    try {
      (void)ReadKey();
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, exitcode::kReplayEnded) << c.what;
  }
}

// A replay's keys come from the key source, asked before the host, whatever the host is.
TEST_F(Services, KeySourceIsAskedBeforeTheHost) {
  struct Source {
    int asked = 0;
    bool gives = true;
  } source;
  int hostAsked = 0;
  Host().SetKeySupplier([&] {
    ++hostAsked;
    keyboard::PushChar('h');
    return true;
  });
  // The first read is served by the source alone. Once the source returns false, the same read
  // goes on to the host, which gives h; hence two calls of the source and one of the host.
  crt::SetKeySource(
      [](void* context) {
        auto& s = *static_cast<Source*>(context);
        ++s.asked;
        if (s.gives) keyboard::PushChar('s');
        return s.gives;
      },
      &source);
  EXPECT_EQ(ReadKey(), 's');
  EXPECT_EQ(hostAsked, 0);
  source.gives = false;
  EXPECT_EQ(ReadKey(), 'h');
  EXPECT_EQ(source.asked, 2);
  EXPECT_EQ(hostAsked, 1);
  // The source lives on this test's stack, so it is detached before the test returns.
  crt::SetKeySource(nullptr, nullptr);
}

TEST_F(Services, UpCase) {
  // Besides letters, the input holds the neighbours of both letter ranges (@ and [, ` and {) and
  // bytes above 0x7F, all of which must come back unchanged.
  const char in[] = "az AZ09{`@[\x80\xE1";
  const char out[] = "AZ AZ09{`@[\x80\xE1";
  for (size_t i = 0; i + 1 < sizeof in; ++i) EXPECT_EQ(UpCase(in[i]), out[i]) << i;
}

TEST_F(Services, SoundOfEighteenHertzOrLessHasNoEffect) {
  Sound(18);
  Sound(1);
  Sound(0);
  EXPECT_EQ(crt::CurrentTone(), 0u);
  // A refused frequency does not reach the host at all, not even as silence. 19 is the lowest that
  // sounds.
  EXPECT_EQ(Host().ToneCalls(), 0u);
  Sound(19);
  EXPECT_EQ(crt::CurrentTone(), 19u);
  EXPECT_EQ(Host().LastTone(), 19u);
}

TEST_F(Services, SoundZeroKeepsTheToneThatIsSounding) {
  Sound(440);
  // Only NoSound silences. A frequency of 18 or less is dropped, so 440 goes on.
  Sound(0);
  Sound(10);
  EXPECT_EQ(crt::CurrentTone(), 440u);
  EXPECT_EQ(Host().LastTone(), 440u);
  EXPECT_EQ(Host().ToneStarts(), 1u);
  Sound(880);
  EXPECT_EQ(Host().LastTone(), 880u);
  EXPECT_EQ(Host().ToneStarts(), 1u);  // a change of pitch, not a new start
  NoSound();
  EXPECT_EQ(crt::CurrentTone(), 0u);
  EXPECT_EQ(Host().LastTone(), 0u);
  Sound(100);
  EXPECT_EQ(Host().ToneStarts(), 2u);
}

TEST_F(Services, ResetSilencesTheSpeaker) {
  Sound(500);
  crt::Reset();
  EXPECT_EQ(crt::CurrentTone(), 0u);
  // The host must be told too: clearing only the stored tone would leave the speaker sounding.
  EXPECT_EQ(Host().LastTone(), 0u);
}

TEST_F(Services, DelaySleepsOnTheVirtualClockTimesTheScale) {
  Delay(10);
  EXPECT_EQ(Host().Micros(), 10000u);
  // 10 ms are 10000 microseconds; at half scale the next 10 ms add 5000, which makes 15000, and at
  // scale 0 a delay adds nothing. The clock moves only by sleeping, so exact comparison works.
  crt::SetDelayScale(0.5);
  Delay(10);
  EXPECT_EQ(Host().Micros(), 15000u);
  crt::SetDelayScale(0);
  Delay(1000);
  EXPECT_EQ(Host().Micros(), 15000u);
}

TEST_F(Services, StrIsPlainDecimal) {
  EXPECT_EQ(Str(0), "0");
  EXPECT_EQ(Str(42), "42");
  EXPECT_EQ(Str(-7), "-7");
  EXPECT_EQ(Str(-32768), "-32768");
  // Does not fit a signed 32-bit integer, so the value must reach the conversion without
  // narrowing.
  EXPECT_EQ(Str(4294967295LL), "4294967295");
}

TEST_F(Services, RandomStaysInRangeAndAdvancesTheSeed) {
  EXPECT_EQ(crt::RandSeed(), 0u);
  // An empty range gives 0 but still takes a step of the generator, and a seed of 0 must not stay
  // at 0.
  EXPECT_EQ(Random(0), 0);
  EXPECT_NE(crt::RandSeed(), 0u);
  const uint16_t ranges[] = {1, 2, 3, 10, 640, 65535};
  for (uint16_t n : ranges) {
    for (int i = 0; i < 200; ++i) ASSERT_LT(Random(n), n);
  }
  crt::SetRandSeed(12345);
  const uint16_t a = Random(1000);
  crt::SetRandSeed(12345);
  EXPECT_EQ(Random(1000), a);
}

TEST_F(Services, RandomCoversSmallRanges) {
  int seen[6] = {};
  for (int i = 0; i < 600; ++i) ++seen[Random(6)];
  // 600 draws over six values average 100 each, so 60 leaves a wide margin. The seed starts at 0
  // in every run, so the outcome does not vary.
  for (int v : seen) EXPECT_GT(v, 60);
}

TEST_F(Services, RandomizeFromTheSameTimeGivesTheSameNumbers) {
  // Static, so that the lambda can read it without a capture, as the time source is a function
  // pointer.
  static crt::TimeOfDay now{9, 30, 15, 42};
  crt::SetTimeSource([](void*) { return now; }, nullptr);
  Randomize();
  const uint32_t seed = crt::RandSeed();
  std::vector<uint16_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random(100));
  // The twenty draws have moved the seed on; this must replace it outright, not mix the time into
  // it.
  Randomize();
  EXPECT_EQ(crt::RandSeed(), seed);
  std::vector<uint16_t> second;
  for (int i = 0; i < 20; ++i) second.push_back(Random(100));
  EXPECT_EQ(first, second);

  now.hundredths = 43;  // a hundredth later: another seed
  Randomize();
  EXPECT_NE(crt::RandSeed(), seed);
}

TEST_F(Services, SeedFromTimeTellsEveryTimeOfDayApart) {
  EXPECT_EQ(crt::SeedFromTime({0, 0, 0, 0}), 0u);
  EXPECT_NE(crt::SeedFromTime({1, 0, 0, 0}), crt::SeedFromTime({0, 1, 0, 0}));
  EXPECT_NE(crt::SeedFromTime({12, 0, 0, 1}), crt::SeedFromTime({12, 0, 1, 0}));
  // The seed is the count of hundredths since midnight: 23:59:59 is 86399 seconds, times 100 plus
  // 99 is 8639999. Each hundredth of the day thus has its own seed.
  EXPECT_EQ(crt::SeedFromTime({23, 59, 59, 99}), 8639999u);
}

TEST_F(Services, RandomizeWithoutATimeSourceReadsTheHostClock) {
  Host().SetStartTime({8, 0, 0, 0});
  Delay(1230);  // 1.23 s later on the virtual clock
  const crt::TimeOfDay t = Host().TimeOfDayNow();
  EXPECT_EQ(t.hours, 8);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.seconds, 1);
  EXPECT_EQ(t.hundredths, 23);
  Randomize();
  EXPECT_EQ(crt::RandSeed(), crt::SeedFromTime(t));
}

TEST_F(Services, HeadlessClockWrapsAtMidnightAndStartsAtNoon) {
  crt::TimeOfDay t = Host().TimeOfDayNow();
  EXPECT_EQ(t.hours, 12);
  EXPECT_EQ(t.minutes, 0);
  Host().SetStartTime({23, 59, 59, 99});
  // 20000 microseconds are two hundredths: 23:59:59.99 passes midnight and reads 0:00:00.01.
  Host().Sleep(20000);
  t = Host().TimeOfDayNow();
  EXPECT_EQ(t.hours, 0);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.seconds, 0);
  EXPECT_EQ(t.hundredths, 1);
}

TEST_F(Services, AServiceCalledWithNoHostStopsWithOneLine) {
  // This style starts the test program anew for the child. SetHost(nullptr) takes effect only
  // there, so the parent keeps its host.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SetHost(nullptr);
        Delay(100);
      },
      "koralimbus: internal error: a service was called with no host installed");
}

TEST_F(Services, AnotherHostGetsTheCalls) {
  struct Recorder : HeadlessHost {
    std::vector<std::string> log;
    void Present(const screen::Screen& s) override { log.push_back("present " + std::to_string(s.Width())); }
    void Sleep(uint64_t micros) override { log.push_back("sleep " + std::to_string(micros)); }
    void Poll() override { log.push_back("poll"); }
    void Tone(unsigned hz) override { log.push_back("tone " + std::to_string(hz)); }
  } recorder;
  SetHost(&recorder);
  // Delay gives "present" and "sleep 3000", KeyPressed gives "present" and "poll", and the tones
  // go straight through. Of the two ReadKey calls only the second has to wait, which adds the last
  // "present".
  Delay(3);
  (void)KeyPressed();
  Sound(200);
  NoSound();
  keyboard::PushChar('x');
  (void)ReadKey();  // a key already waiting: no wait, nothing shown
  recorder.SetKeySupplier([] {
    keyboard::PushChar('y');
    return true;
  });
  (void)ReadKey();
  // Puts the longer-lived host back before the recorder goes out of scope.
  SetHost(&Host());
  // What the monitor shows (the text screen, 720 wide) goes to the host each time it is handed
  // control.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"present 720", "sleep 3000", "present 720", "poll", "tone 200",
                                                    "tone 0", "present 720"}));
}

}  // namespace
