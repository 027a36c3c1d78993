// program_recording_test.cpp -- the recording format: keys, lines, errors, and reading only as needed.
#include <gtest/gtest.h>

#include <sstream>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "program/recording.h"
#include "services/crt.h"
#include "support/fixture.h"

namespace {

using rec::Key;

// Empties the keyboard queue through ReadKey, as the game would, so a second call sees only what
// was delivered since. An extended key shows up as two bytes, 0 and then its code: "up" gives 0,
// 72.
std::vector<uint8_t> Queued() {
  std::vector<uint8_t> q;
  while (keyboard::Pending() > 0) q.push_back(static_cast<uint8_t>(ReadKey()));
  return q;
}

TEST(RecordingKeys, Tokens) {
  struct Case {
    const char* token;
    // nullopt means that the token must be refused.
    std::optional<Key> key;
  };
  // A single character keeps its case, so k and K differ, while names ignore it, as Enter shows.
  // The function keys run on from 59, so f10 is 59 + 9 = 68, and f11 is refused. The numbers after
  // code: stop at 255, the largest value a byte holds.
  const Case cases[] = {
      {"k", Key{Key::kChar, 'k'}},         {"K", Key{Key::kChar, 'K'}},
      {"1", Key{Key::kChar, '1'}},         {"~", Key{Key::kChar, '~'}},
      {"enter", Key{Key::kChar, 13}},      {"Enter", Key{Key::kChar, 13}},
      {"esc", Key{Key::kChar, 27}},        {"space", Key{Key::kChar, 32}},
      {"backspace", Key{Key::kChar, 8}},   {"tab", Key{Key::kChar, 9}},
      {"up", Key{Key::kExtended, 72}},     {"down", Key{Key::kExtended, 80}},
      {"left", Key{Key::kExtended, 75}},   {"right", Key{Key::kExtended, 77}},
      {"home", Key{Key::kExtended, 71}},   {"end", Key{Key::kExtended, 79}},
      {"pgup", Key{Key::kExtended, 73}},   {"pgdn", Key{Key::kExtended, 81}},
      {"ins", Key{Key::kExtended, 82}},    {"del", Key{Key::kExtended, 83}},
      {"f1", Key{Key::kExtended, 59}},     {"f10", Key{Key::kExtended, 68}},
      {"ctrl-break", Key{Key::kBreak, 0}}, {"code:0", Key{Key::kChar, 0}},
      {"code:255", Key{Key::kChar, 255}},  {"ext:133", Key{Key::kExtended, 133}},
      {"f11", std::nullopt},               {"f0", std::nullopt},
      {"code:256", std::nullopt},          {"code:", std::nullopt},
      {"lft", std::nullopt},               {"\x01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(rec::ParseKey(c.token), c.key);
  }
}

// ParseLine has three outcomes: a line, no line with an empty error (blank or comment), and no
// line with a reason. A caller must look at the error to tell the last two apart.
TEST(RecordingLines, ParseAndErrors) {
  struct Case {
    const char* text;
    bool line;
    const char* errorPart;  // nullptr: no error
  };
  // A frame number alone is a full line, and a carriage return at the end is ignored, so CRLF
  // files parse. A time needs its hundredths: 12:00:00 is refused.
  const Case cases[] = {
      {"", false, nullptr},
      {"   ", false, nullptr},
      {"# a comment 12 up", false, nullptr},
      {"12", true, nullptr},
      {"12 up space k\r", true, nullptr},
      {"7 time=09:05:03.07 right", true, nullptr},
      {"up 12", false, "frame number"},
      {"-3 up", false, "frame number"},
      {"3 upp", false, "unknown key \"upp\""},
      {"3 time=25:00:00.00", false, "time="},
      {"3 time=12:00:00", false, "time="},
      // Bytes a terminal would act on are quoted, never passed on to standard error.
      {"3 \x1b[2J\x1b[31mred", false, "unknown key \"\\x1b[2J\\x1b[31mred\""},
      {"\x1b]0;title\x07 up", false, "frame number, not \"\\x1b]0;title\\x07\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto line = rec::ParseLine(c.text, error);
    EXPECT_EQ(line.has_value(), c.line);
    if (c.errorPart == nullptr) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  std::string error;
  const auto line = rec::ParseLine("7 time=09:05:03.07 right k", error);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->frame, 7u);
  ASSERT_TRUE(line->time);
  EXPECT_EQ(rec::FormatTime(*line->time), "09:05:03.07");
  EXPECT_EQ(line->keys, (std::vector<Key>{{Key::kExtended, 77}, {Key::kChar, 'k'}}));
}

// What ReadKey returned comes back as tokens that queue the same characters again.
TEST(RecordingLines, FormatQueuesTheSameCharactersAgain) {
  struct Case {
    std::vector<uint8_t> chars;
    const char* tokens;
  };
  // A 0 followed by another byte is read as one extended key, so 0, 72 becomes "up"; a 0 with
  // nothing after it has to be spelled code:0. The last case shows that # is a plain key once a
  // frame number stands before it.
  const Case cases[] = {
      {{0, 72, 'k', 'K', 13, 27, 32}, "up k K enter esc space"},
      {{0, 59, 0, 68, 0, 83}, "f1 f10 del"},
      {{0, 200}, "ext:200"},
      {{0}, "code:0"},
      {{1, 200, 127}, "code:1 code:200 code:127"},
      {{'0', '#'}, "0 #"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    EXPECT_EQ(rec::FormatChars(c.chars), c.tokens);
    // Keys left over from the case before would otherwise come out of Queued ahead of this one's.
    kortest::ResetWorld();
    std::string error;
    // FormatChars writes only the keys, and ParseLine wants a frame number first, so one is put in
    // front.
    const auto line = rec::ParseLine(std::string("1 ") + c.tokens, error);
    ASSERT_TRUE(line) << error;
    for (const Key& k : line->keys) rec::Deliver(k);
    EXPECT_EQ(Queued(), c.chars);
  }
  // The order on a line is frame, time, keys, then the break, which is passed as a flag because it
  // is not among the characters ReadKey returns.
  EXPECT_EQ(rec::FormatLine(5, crt::TimeOfDay{1, 2, 3, 4}, {'a'}, true), "5 time=01:02:03.04 a ctrl-break");
  EXPECT_EQ(rec::FormatLine(0, std::nullopt, {}), "0");
}

// What reading a recording named rec.txt through frame 100 gave: the exit code it ended with (-1:
// none) and what it said on standard error.
struct Delivered {
  int code = -1;
  std::string err;
};
Delivered DeliverThrough100(std::istream& in) {
  rec::Reader reader(in, "rec.txt");
  Delivered d;
  // The capture is ended below whether or not the reader threw, as ProgramExit is caught in
  // between. One left open would make the next CaptureStderr fail.
  testing::internal::CaptureStderr();
  try {
    reader.DeliverThrough(100);
  } catch (const ProgramExit& e) {
    d.code = e.code;
  }
  d.err = testing::internal::GetCapturedStderr();
  return d;
}

class RecordingReader : public ::testing::Test {
 protected:
  // The keyboard queue is shared by the whole process, so each test starts by clearing what an
  // earlier one left.
  void SetUp() override { kortest::ResetWorld(); }
};

// Read only as far as needed: a pipe fed frame by frame must not be waited on for later lines.
TEST_F(RecordingReader, ReadsOnlyAsFarAsItNeeds) {
  std::istringstream in("# header\n0 enter\n5 a\n9 time=00:00:01.00 b\n");
  rec::Reader reader(in, "test");
  auto consumed = [&in] { return in.tellg() < 0 ? std::streamoff(-1) : std::streamoff(in.tellg()); };

  // Frame numbers must rise, so once the line for frame 0 is read nothing later can belong to it,
  // and the reader stops without looking further.
  reader.DeliverThrough(0);
  EXPECT_EQ(consumed(), 17) << "the header and line 0 only";
  EXPECT_EQ(Queued(), std::vector<uint8_t>{13});

  // Here one more line has to be read to learn that nothing is due. It is held, and both
  // TimeFor(4) and DeliverThrough(5) are then answered from it without touching the stream.
  reader.DeliverThrough(1);
  EXPECT_EQ(consumed(), 21) << "holds the line for frame 5 and stops";
  EXPECT_EQ(Queued(), std::vector<uint8_t>{});
  EXPECT_FALSE(reader.TimeFor(4));
  EXPECT_EQ(consumed(), 21);

  reader.DeliverThrough(5);
  EXPECT_EQ(Queued(), std::vector<uint8_t>{'a'});
  EXPECT_EQ(consumed(), 21);

  // Asking for the time reads the line for frame 9 but leaves it held: a second call gives the
  // same time, its keys are not yet queued, and AtEnd stays false until they are delivered.
  ASSERT_TRUE(reader.TimeFor(9));
  EXPECT_EQ(rec::FormatTime(*reader.TimeFor(9)), "00:00:01.00");
  EXPECT_FALSE(reader.AtEnd());
  reader.DeliverThrough(12);  // a frame already past: its keys at once
  EXPECT_EQ(Queued(), std::vector<uint8_t>{'b'});
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.DeliverNextKeys());
}

// DeliverNextKeys pays no heed to frame numbers: each call hands over the next line that has keys,
// here frame 90 and then 95, and returns false when none is left.
TEST_F(RecordingReader, NextKeysSkipLinesWithoutKeys) {
  std::istringstream in("3\n4 time=00:00:00.04\n90 x enter\n95 y\n");
  rec::Reader reader(in, "test");
  EXPECT_TRUE(reader.DeliverNextKeys());
  EXPECT_EQ(Queued(), (std::vector<uint8_t>{'x', 13}));
  EXPECT_TRUE(reader.DeliverNextKeys());
  EXPECT_EQ(Queued(), std::vector<uint8_t>{'y'});
  EXPECT_FALSE(reader.DeliverNextKeys());
}

TEST_F(RecordingReader, MalformedLineEndsWithUsageError) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"0 enter\n\n3 bogus\n", "koralimbus: rec.txt:3: unknown key \"bogus\""},
      {"0 enter\n5 a\n5 b\n", "koralimbus: rec.txt:3: frame 5 after frame 5: frame numbers must rise"},
      {"4 a\n2 b\n", "koralimbus: rec.txt:2: frame 2 after frame 4: frame numbers must rise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    const Delivered d = DeliverThrough100(in);
    EXPECT_EQ(d.code, exitcode::kUsage);
    EXPECT_EQ(d.err, std::string(c.message) + "\n");
  }
}

TEST_F(RecordingReader, CtrlBreakIsRaisedNotQueued) {
  std::istringstream in("2 a ctrl-break\n");
  rec::Reader reader(in, "test");
  reader.DeliverThrough(2);
  // Only the a is counted. The break is kept apart from the queue and comes first: ReadKey throws
  // although a character is waiting.
  EXPECT_EQ(keyboard::Pending(), 1u);
  EXPECT_THROW(
      {
        try {
          ReadKey();
        } catch (const ProgramExit& e) {
          EXPECT_EQ(e.code, exitcode::kBreak);
          // Thrown on so that EXPECT_THROW sees it; the catch is there only to check the code.
          throw;
        }
      },
      ProgramExit);
}

// A line is read up to 64 KiB and no further: an endless one (/dev/zero, a stream with no line
// end) is a malformed line, found at once, where it was read on until memory ran out.
TEST_F(RecordingReader, ALineLongerThanAnyRecordingHoldsIsRefused) {
  constexpr size_t kCap = 65536;
  const std::string tooLong = "a line longer than 65536 bytes, which no recording holds";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // "" for none
  };
  const Case cases[] = {
      {"a line of 64 KiB", "3" + std::string(kCap - 1, ' ') + "\n", ""},
      {"one byte more", "3" + std::string(kCap, ' ') + "\n", "koralimbus: rec.txt:1: " + tooLong + "\n"},
      {"NULs with no line end, after a line", "0 enter\n" + std::string(1 << 20, '\0'),
       "koralimbus: rec.txt:2: " + tooLong + "\n"},
      {"digits with no line end", std::string(1 << 20, '7'), "koralimbus: rec.txt:1: " + tooLong + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    const Delivered d = DeliverThrough100(in);
    EXPECT_EQ(d.err, c.message);
    EXPECT_EQ(d.code, c.message.empty() ? -1 : exitcode::kUsage);
    if (!c.message.empty()) {
      // The 16 bytes of slack leave room for the 8 bytes of "0 enter" and its line end, read
      // before the long line. A failed stream would give -1, which turns into a huge size_t and
      // fails the check too.
      EXPECT_LE(static_cast<size_t>(in.tellg()), kCap + 16) << "read on past the limit";
    }
  }
}

// A run cut short by a signal: the word on its line, and what the replay does with it.
TEST_F(RecordingReader, ACutEndsTheReplayWithItsCode) {
  std::string error;
  const auto line = rec::ParseLine("7 SIGTERM", error);
  ASSERT_TRUE(line) << error;
  // The cut carries the exit code, 128 plus the signal's number: SIGTERM is 15, giving 143, and
  // SIGHUP is 1, giving 129. The word is read in either case and written in lower case, after the
  // keys.
  EXPECT_EQ(line->keys, (std::vector<rec::Key>{{rec::Key::kCut, 143}}));
  EXPECT_EQ(rec::FormatLine(7, std::nullopt, {}, false, 129), "7 sighup");
  EXPECT_EQ(rec::FormatLine(0, std::nullopt, {13}, false, 143), "0 enter sigterm");

  // In play: as the frame of its line begins, before its keys would be delivered.
  std::istringstream play("0 enter\n3 a\n5 sighup\n");
  rec::Reader reader(play, "test");
  // CutBefore returns 0 while no cut is due and otherwise the exit code, without throwing, so
  // ending the run is left to its caller. DeliverNextKeys, used further down, throws ProgramExit
  // itself.
  EXPECT_EQ(reader.CutBefore(3), 0);
  reader.DeliverThrough(3);
  EXPECT_EQ(reader.CutBefore(4), 0);
  EXPECT_EQ(reader.CutBefore(5), 129);
  EXPECT_EQ(reader.CutBefore(9), 129) << "a frame already past: at once";

  // After play (the loss screen), as its line is taken.
  std::istringstream after("9 sigterm\n");
  rec::Reader later(after, "test");
  try {
    later.DeliverNextKeys();
    ADD_FAILURE() << "the cut did not end the replay";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 143);
  }
}

}  // namespace
