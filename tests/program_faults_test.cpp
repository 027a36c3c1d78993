// program_faults_test.cpp -- whole runs in-process where something ends the run early around the
// game: a Ctrl-Break or a signal to record and replay, recordings that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "program/outputs.h"
#include "program/recording.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/run_faults.h"
#include "system/system.h"

namespace {

namespace fs = std::filesystem;
using kortest::Contents;
using kortest::LiveHost;
using kortest::RunFaults;
using kortest::WriteFile;

// A recording of a run that Ctrl-Break ended replays to the same frame, the same state in every
// frame and the same exit code, wherever the break struck and whatever key it waited for.
TEST_F(RunFaults, ARecordingEndedByCtrlBreakReplaysToTheSameEnd) {
  struct Case {
    const char* name;
    const char* replay;
  };
  const Case cases[] = {
      {"the key in the break's frame", "0 enter space\n20 ctrl-break a\n"},
      {"the key some frames later", "0 enter space\n20 ctrl-break\n25 a\n"},
      {"an arrow key after the break", "0 enter space\n20 ctrl-break\n22 left\n"},
      {"the key waiting through a sinking", "0 enter space\n1 down\n230 ctrl-break\n240 x\n"},
      {"the arrow that left the title, read by frame 1", "0 enter up\n1 ctrl-break\n"},
      {"no key until the loss screen", "0 enter space\n50 ctrl-break\n"},
      {"on the loss screen", "0 enter space\n999999 ctrl-break\n"},
      {"on the text title", "0 ctrl-break\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options first = Replay(c.replay);
    first.recordPath = Path("rec.txt").string();
    first.tracePath = Path("first.jsonl").string();
    ASSERT_EQ(RunOn(first), exitcode::kBreak);
    const uint64_t played = game::FramesPlayed();

    program::Options again;
    again.replayPath = first.recordPath;
    again.tracePath = Path("again.jsonl").string();
    EXPECT_EQ(RunOn(again), exitcode::kBreak) << Contents(first.recordPath);
    EXPECT_EQ(game::FramesPlayed(), played) << Contents(first.recordPath);
    EXPECT_EQ(Contents(Path("again.jsonl")), Contents(Path("first.jsonl")));
  }
}

// The same from a game typed live: the break comes between frames, the key that meets it later.
TEST_F(RunFaults, ALiveGameEndedByCtrlBreakReplaysToTheSameEnd) {
  LiveHost live;
  live.answers = {{13}, {-72}};
  live.typed = {{400, {-77}}, {900, {LiveHost::kBreak}}, {1500, {'k'}}};
  program::Options o;
  o.recordPath = Path("live.txt").string();
  o.tracePath = Path("live.jsonl").string();
  ASSERT_EQ(RunOn(o, &live), exitcode::kBreak);
  const uint64_t played = game::FramesPlayed();
  ASSERT_GT(played, 100u);

  program::Options again;
  again.replayPath = o.recordPath;
  again.tracePath = Path("again.jsonl").string();
  EXPECT_EQ(RunOn(again), exitcode::kBreak) << Contents(o.recordPath);
  EXPECT_EQ(game::FramesPlayed(), played) << Contents(o.recordPath);
  EXPECT_EQ(Contents(Path("again.jsonl")), Contents(Path("live.jsonl")));
}


// Reading the recording: a read error is no end of the recording (exit 2 with the reason, not
// exit 4); a byte-order mark before the first line is no malformed line.
TEST_F(RunFaults, RecordingsThatCannotBeReadAndOnesThatCan) {
  struct Case {
    const char* name;
    std::string replay;  // a path, or the text of in.txt
    bool isText;
    int code;
    const char* message;
    uint64_t frames;
  };
  const Case cases[] = {
      {"a read error", "/proc/self/mem", false, exitcode::kUsage,
       "koralimbus: cannot read the recording /proc/self/mem: Input/output error\n", 0},
      {"a byte-order mark", "\xEF\xBB\xBF" "0 enter space\n3 esc\n", true, exitcode::kQuit, "", 3},
      {"a byte-order mark and CR LF", "\xEF\xBB\xBF" "0 enter space\r\n7 esc\r\n", true, exitcode::kQuit, "", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options o;
    if (c.isText) {
      o = Replay(c.replay);
    } else {
      o.replayPath = c.replay;
    }
    std::string err;
    EXPECT_EQ(RunOn(o, nullptr, &err), c.code);
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(game::FramesPlayed(), c.frames);
  }
}

// A bad token is quoted cut short: a line of garbage still makes a message of one short line.
TEST(RecordingErrors, ALongBadTokenIsQuotedCutShort) {
  struct Case {
    std::string line;
    std::string quoted;
  };
  const Case cases[] = {
      {"3 " + std::string(500, 'x'), "unknown key \"" + std::string(60, 'x') + "\u2026\""},
      {std::string(200, 'y') + " up", "frame number, not \"" + std::string(60, 'y') + "\u2026\""},
      {"3 " + std::string(60, 'z'), "unknown key \"" + std::string(60, 'z') + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 20));
    std::string error;
    EXPECT_FALSE(rec::ParseLine(c.line, error));
    EXPECT_NE(error.find(c.quoted), std::string::npos) << error;
    EXPECT_LT(error.size(), 120u);
  }
}

// A run cut short by SIGTERM or SIGHUP ends with 143 or 129 as the next frame begins, or at once
// where it waits for a key; its recording says so on the line after the last frame played, and
// replays to the same frame, the same state in every frame and the same exit code. (Before, a
// recording cut there played on to another end, exit 4 or 1.)
TEST_F(RunFaults, ARunCutByASignalReplaysToTheSameEnd) {
  constexpr uint64_t kLossScreen = UINT64_MAX;  // at the loss screen's wait
  constexpr uint64_t kTitle = 0;                // at the graphics title's wait
  struct Case {
    const char* name;
    const char* replay;
    int signal;
    uint64_t frame;
    int code;
    const char* lastLine;
  };
  const Case cases[] = {
      {"SIGTERM in play", "0 enter space\n", SIGTERM, 50, 143, "51 sigterm"},
      {"SIGHUP in play, a key held", "0 enter space\n40 right\n", SIGHUP, 60, 129, "61 sighup"},
      {"SIGTERM while sinking (frames 21 to 59)", "0 enter space\n1 up\n", SIGTERM, 40, 143, "41 sigterm"},
      {"SIGTERM on the loss screen", "0 enter space\n", SIGTERM, kLossScreen, 143, nullptr},
      {"SIGHUP on the graphics title", "0 enter\n", SIGHUP, kTitle, 129, "0 sighup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options first = Replay(c.replay);
    first.recordPath = Path("rec.txt").string();
    first.tracePath = Path("first.jsonl").string();
    LiveHost host;
    const auto raise = [&c] { std::raise(c.signal); };
    if (c.frame == kLossScreen) {
      host.afterPlay = raise;
    } else if (c.frame == kTitle) {
      host.firstWait = raise;
    } else {
      host.atFrame = {c.frame, raise};
    }
    const int code = RunOn(first, &host);
    sys::ForgetTermination();
    ASSERT_EQ(code, c.code) << Contents(first.recordPath);
    const uint64_t played = game::FramesPlayed();
    if (c.frame != kLossScreen) {
      EXPECT_EQ(played, c.frame) << "not ended as the next frame began";
    }
    const std::string recording = Contents(first.recordPath);
    const std::string last = c.lastLine != nullptr ? c.lastLine : std::to_string(played + 1) + " sigterm";
    EXPECT_EQ(recording.substr(recording.rfind('\n', recording.size() - 2) + 1), last + "\n") << recording;

    program::Options again;
    again.replayPath = first.recordPath;
    again.tracePath = Path("again.jsonl").string();
    std::string err;
    EXPECT_EQ(RunOn(again, nullptr, &err), c.code) << recording;
    EXPECT_EQ(err, "");
    EXPECT_EQ(game::FramesPlayed(), played) << recording;
    EXPECT_EQ(Contents(Path("again.jsonl")), Contents(Path("first.jsonl")));
  }
}


}  // namespace
