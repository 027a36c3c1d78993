// program_run_test.cpp -- whole runs in-process: replays, recordings, traces, pictures, exit codes.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/temp_dir.h"
#include "support/text_screen.h"

namespace {

namespace fs = std::filesystem;
using kortest::TextRow;

// Runs the program from options to exit code and judges it by what is left behind: the code, the
// text on stderr, the trace, recording and picture files, and the game state still in memory. Keys
// come either from a recording written into the test's folder or from a host that pushes them as
// its clock passes and as waits ask for them. Both ways of running reset the world first, so
// anything read from memory must be read before the next run. Two runs count as the same when
// their traces match line for line.
std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The stream is a temporary, so it is flushed and closed before this returns and the program can
// open the file at once. An existing file is replaced.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// A host that types like a player at a window: keys arrive as the clock passes given times, and
// each wait for a key is answered by the next group of keys.
class TypingHost : public HeadlessHost {
 public:
  using Keys = std::vector<int>;  // negative: an extended key with that scan code
  // Must be in rising order of time: Poll stops at the first group that is not yet due, so an
  // earlier time placed after it would be held back.
  std::vector<std::pair<uint64_t, Keys>> typed;  // at virtual milliseconds
  std::deque<Keys> answers;

  // A loop, not a single test, because the clock may pass several groups between two polls. The
  // times are milliseconds and Micros() is not, hence the 1000: a group at 400 is due from 400000.
  // Advancing next_ gives each group once.
  void Poll() override {
    while (next_ < typed.size() && Micros() >= typed[next_].first * 1000) Push(typed[next_++].second);
  }
  void WaitForKey() override {
    // With nothing left to give, returning would leave the wait unanswered, so the exception ends
    // the run and gives it a code the test can tell from a normal quit.
    if (answers.empty()) throw ProgramExit{exitcode::kReplayEnded};
    Push(answers.front());
    answers.pop_front();
  }

 private:
  static void Push(const Keys& keys) {
    // The sign picks the kind of key: -72 pushes the extended key with scan code 72, while 13
    // pushes the plain character 13.
    for (int k : keys) k < 0 ? keyboard::PushExtended(static_cast<uint8_t>(-k)) : keyboard::PushChar(static_cast<uint8_t>(k));
  }
  size_t next_ = 0;
};

class ProgramRun : public ::testing::Test {
 protected:
  void TearDown() override { kortest::ResetWorld(); }
  fs::path Path(const std::string& name) const { return dir_.Path(name); }

  // A headless run as `koralimbus --headless` would make it.
  int RunHeadless(program::Options o, std::string* err = nullptr) {
    // Reset before the run rather than after it, so the caller can still look at FramesPlayed()
    // and the text screen of the run that just ended.
    kortest::ResetWorld();
    o.headless = true;
    testing::internal::CaptureStderr();
    const int code = program::Run(o);
    // Fetching the text also ends the capture. Google Test allows one stderr capture at a time, so
    // this has to happen on every call, even when the caller wants no text.
    const std::string e = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = e;
    return code;
  }
  // The host is only borrowed, so it must outlive the run. Stderr is not captured here.
  int RunLive(TypingHost& host, program::Options o) {
    kortest::ResetWorld();
    SetHost(&host);
    const int code = program::Run(o);
    return code;
  }
  // The default name is reused, so a second call in one test overwrites the first recording. The
  // name also shows up in error messages, which the tests match as "in.txt:3".
  program::Options Replay(const std::string& recording, const std::string& name = "in.txt") {
    WriteFile(Path(name), recording);
    program::Options o;
    o.replayPath = Path(name).string();
    return o;
  }

  kortest::TempDir dir_{"run"};
};

TEST_F(ProgramRun, ExitCodesAndMessages) {
  struct Case {
    const char* name;
    const char* recording;
    std::optional<uint64_t> frames;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"Esc in play", "0 enter space\n3 esc\n", {}, exitcode::kQuit, ""},
      {"nothing for the graphics title", "0 enter\n", {}, exitcode::kReplayEnded, "no key left"},
      {"keys for play do not serve the titles", "0 enter\n1 space\n", {}, exitcode::kReplayEnded, "no key left"},
      {"empty recording", "", {}, exitcode::kReplayEnded, "no key left"},
      {"frame limit", "0 enter space\n", 25, exitcode::kFrameLimit, "stopped after 25 frames"},
      {"malformed line", "0 enter space\n# fine\n4 jump\n", {}, exitcode::kUsage, "in.txt:3: unknown key \"jump\""},
      {"falling frame numbers", "0 enter space\n9 a\n8 b\n", {}, exitcode::kUsage, "in.txt:3: frame 8 after frame 9"},
      {"Ctrl-Break in play", "0 enter space\n2 ctrl-break\n5 a\n", {}, exitcode::kBreak, ""},
      {"Ctrl-Break on a title", "0 ctrl-break\n", {}, exitcode::kBreak, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options o = Replay(c.recording);
    o.frameLimit = c.frames;
    std::string err;
    EXPECT_EQ(RunHeadless(o, &err), c.code);
    // An empty expected message is found at position 0 of whatever was printed, so those cases
    // check the exit code alone.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(ProgramRun, TraceHasOneLinePerFrameAsItEnds) {
  program::Options o = Replay("0 enter space\n2 right\n4 k\n30 esc\n");
  o.tracePath = Path("trace.jsonl").string();
  EXPECT_EQ(RunHeadless(o), exitcode::kQuit);
  const auto lines = Lines(Path("trace.jsonl"));
  ASSERT_EQ(lines.size(), 30u) << "the Esc frame has its line too";
  // rfind with position 0 can match only at the start, which makes this a prefix test. Frames
  // count from 1, so frame n is in lines[n - 1].
  EXPECT_EQ(lines[0].rfind(R"({"frame":1,"level":1,"keys":[],"tone":0,)", 0), 0u);
  // An arrow key reaches the game as two codes, a 0 and then its scan code, here 77 for right.
  EXPECT_EQ(lines[1].rfind(R"({"frame":2,"level":1,"keys":[0,77],)", 0), 0u);
  EXPECT_EQ(lines[3].rfind(R"({"frame":4,"level":1,"keys":[107],)", 0), 0u);
  EXPECT_NE(lines[3].find(R"("key":75,)"), std::string::npos) << "upper-cased";
  EXPECT_NE(lines[29].find(R"("keys":[27],)"), std::string::npos);
  EXPECT_NE(lines[0].find(R"("levelText":"1")"), std::string::npos);
}

// A replay in a window takes its keys after play from the recording, as headless does: the loss
// screen's Enter ends it on the same frame with the same code and trace. The window stands in as
// a host that has no key of its own to give.
TEST_F(ProgramRun, ReplayInAWindowEndsAsHeadless) {
  // No key is given during play, so the game runs on until it is lost, and the Enter on frame 1055
  // answers the loss screen.
  const char* const recording = "0 enter space\n1055 enter\n";
  program::Options headless = Replay(recording);
  headless.tracePath = Path("headless.jsonl").string();
  const int headlessCode = RunHeadless(headless);
  ASSERT_EQ(headlessCode, exitcode::kQuit);

  TypingHost window;  // no answers: a wait it is asked to end ends the run with kReplayEnded
  program::Options windowed = Replay(recording);
  windowed.tracePath = Path("window.jsonl").string();
  EXPECT_EQ(RunLive(window, windowed), headlessCode);
  EXPECT_EQ(Lines(Path("window.jsonl")), Lines(Path("headless.jsonl")));
  // Equal traces alone would not do: Lines gives an empty list for a file it cannot open, and two
  // empty lists are equal. The length shows that a long game was really traced.
  EXPECT_GT(Lines(Path("window.jsonl")).size(), 1000u);
}

TEST_F(ProgramRun, RecordingOfAReplayReplaysIdentically) {
  program::Options first = Replay("# by hand\n0 enter space\n3 right\n40 space\n41 up\n90 left\n200 esc\n");
  first.tracePath = Path("t1.jsonl").string();
  first.recordPath = Path("r1.txt").string();
  EXPECT_EQ(RunHeadless(first), exitcode::kQuit);

  program::Options second;
  // The second run is fed what the first one recorded, not the handwritten text, so any key or
  // clock reading lost in recording would show up as a different trace.
  second.replayPath = first.recordPath;
  second.tracePath = Path("t2.jsonl").string();
  second.recordPath = Path("r2.txt").string();
  EXPECT_EQ(RunHeadless(second), exitcode::kQuit);

  EXPECT_EQ(Lines(Path("t1.jsonl")).size(), 200u);
  EXPECT_EQ(Lines(Path("t1.jsonl")), Lines(Path("t2.jsonl")));
  EXPECT_EQ(Lines(Path("r1.txt")), Lines(Path("r2.txt")));
  const auto rec = Lines(Path("r1.txt"));
  ASSERT_GE(rec.size(), 3u);
  EXPECT_EQ(rec[1], "0 enter space");
  EXPECT_EQ(rec[2], "1 time=12:00:00.01");
  EXPECT_EQ(rec[4], "3 time=12:00:00.03 right");
}

// A game typed live, with keys the text title reads unseen and an arrow key whose scan code the
// first frame reads, replays exactly: every frame's state, random placements included.
TEST_F(ProgramRun, LiveGameReplaysExactly) {
  struct Case {
    const char* name;
    bool esc;
  };
  const Case cases[] = {{"ended by Esc", true}, {"ended on the loss screen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypingHost live;
    // One group for each wait: the text title gets two letters, a backspace (8) and Enter (13),
    // the graphics title gets the up arrow, and the loss screen gets a z and Enter.
    live.answers = {{'a', 'b', 8, 13}, {-72}, {'z', 13}};
    live.typed = {{400, {-77}}, {900, {' '}}, {1500, {'k', 'x'}}, {2300, {-80}}, {2900, {'m'}}};
    // Added last because 9000 is later than the other times, which keeps the list in order.
    if (c.esc) live.typed.push_back({9000, {27}});
    program::Options o;
    o.recordPath = Path("live.txt").string();
    o.tracePath = Path("live.jsonl").string();
    const int liveCode = RunLive(live, o);
    EXPECT_EQ(liveCode, exitcode::kQuit);
    // Taken now because the replay below resets the world and counts its own frames.
    const uint64_t played = game::FramesPlayed();
    if (!c.esc) {
      EXPECT_EQ(TextRow(1), "Przegrales.z");
    }

    program::Options again;
    again.replayPath = o.recordPath;
    again.tracePath = Path("again.jsonl").string();
    EXPECT_EQ(RunHeadless(again), liveCode);
    EXPECT_EQ(game::FramesPlayed(), played);
    const auto liveTrace = Lines(Path("live.jsonl"));
    EXPECT_EQ(liveTrace.size(), played);
    EXPECT_EQ(liveTrace, Lines(Path("again.jsonl")));

    const auto rec = Lines(Path("live.txt"));
    ASSERT_GE(rec.size(), 2u);
    EXPECT_EQ(rec[1], "0 enter up") << "the text title's line is an Enter";
    if (!c.esc) {
      // The Enter on the loss screen is numbered one past the last frame played: after 1054 frames
      // the line would be "1055 enter". The typed z is not recorded, so the replayed screen lacks
      // it.
      EXPECT_EQ(rec.back(), std::to_string(played + 1) + " enter");
      EXPECT_EQ(TextRow(1), "Przegrales.");
    }
  }
}

TEST_F(ProgramRun, PicturesOfChosenFrames) {
  program::Options o = Replay("0 enter space\n5 esc\n");
  // Play ends on frame 5, yet pictures are expected for 0, before the first frame, and for 6, one
  // past the last. Frame 99 is never reached, and frame 1 is not asked for.
  o.shots = {0, 2, 5, 6, 99};
  o.shotDir = Path("pics").string();
  EXPECT_EQ(RunHeadless(o), exitcode::kQuit);
  for (const char* name : {"frame-000000.png", "frame-000002.png", "frame-000005.png", "frame-000006.png"}) {
    EXPECT_TRUE(fs::exists(Path("pics") / name)) << name;
  }
  EXPECT_FALSE(fs::exists(Path("pics") / "frame-000099.png"));
  EXPECT_FALSE(fs::exists(Path("pics") / "frame-000001.png"));
}

TEST_F(ProgramRun, UnusableFilesEndAtOnce) {
  WriteFile(Path("plain-file"), "x");
  const std::string nowhere = Path("no/such/folder/f").string();
  struct Case {
    const char* name;
    program::Options o;
    int code;
    const char* message;
  };
  program::Options trace, record, shots, replay, overwrite;
  trace.tracePath = nowhere;
  record.recordPath = nowhere;
  shots.shots = {3};
  // A folder cannot be made beneath a plain file, so creating the picture folder has to fail.
  shots.shotDir = (Path("plain-file") / "pics").string();
  replay.replayPath = nowhere;
  WriteFile(Path("keep.txt"), "0 enter space\n");
  overwrite.replayPath = Path("keep.txt").string();
  // The same file under another spelling, with an extra "." in the path, so comparing the two path
  // strings would not reveal the clash.
  overwrite.recordPath = (Path(".") / "keep.txt").string();
  const Case cases[] = {
      {"trace", trace, exitcode::kOutputFailed, "cannot write the trace"},
      {"recording", record, exitcode::kOutputFailed, "cannot write the recording"},
      {"pictures", shots, exitcode::kOutputFailed, "cannot write pictures"},
      {"replay", replay, exitcode::kUsage, "cannot read the recording"},
      {"recording over the replay", overwrite, exitcode::kUsage, "is the recording to replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    EXPECT_EQ(RunHeadless(c.o, &err), c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line";
    EXPECT_EQ(game::FramesPlayed(), 0u);
    EXPECT_EQ(TextRow(1), "") << "the program did not start";
  }
  // Opening the recording for writing would have emptied the file, so its one line shows that the
  // clash was caught before that.
  EXPECT_EQ(Lines(Path("keep.txt")), std::vector<std::string>{"0 enter space"});
}

// Without clock readings a replay reads its own clock: the same placements whatever the speed.
TEST_F(ProgramRun, ReplayWithoutTimesIsTheSameAtAnySpeed) {
  program::Options slow = Replay("0 enter space\n400 esc\n");
  slow.tracePath = Path("slow.jsonl").string();
  // The copy shares the recording, so only the trace path and the frame delay differ between the
  // two runs.
  program::Options fast = slow;
  fast.tracePath = Path("fast.jsonl").string();
  fast.frameDelayMs = 0;
  EXPECT_EQ(RunHeadless(slow), exitcode::kQuit);
  EXPECT_EQ(RunHeadless(fast), exitcode::kQuit);
  EXPECT_EQ(Lines(Path("slow.jsonl")), Lines(Path("fast.jsonl")));
}

}  // namespace
