// program_faults_test.cpp -- whole runs in-process where something goes wrong around the game: a
// Ctrl-Break to record, outputs that would land on inputs, writes failing after the game ended,
// recordings that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/outputs.h"
#include "program/recording.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/temp_dir.h"
#include "system/system.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A host that types like a player at a window: keys (negative: an extended key's scan code;
// kBreak: Ctrl-Break) arrive as the virtual clock passes given milliseconds, and each wait for a
// key is answered by the next group. `afterPlay` runs once, as the first wait for a key after play
// begins (before a replay's keys are asked for); `firstWait` as the first wait of all; `atFrame`
// once in the frame of play given (in its wait, as the screen is shown).
class LiveHost : public HeadlessHost {
 public:
  static constexpr int kBreak = 1000;
  std::vector<std::pair<uint64_t, std::vector<int>>> typed;
  std::deque<std::vector<int>> answers;
  std::function<void()> afterPlay;
  std::function<void()> firstWait;
  std::pair<uint64_t, std::function<void()>> atFrame;

  void Poll() override {
    while (next_ < typed.size() && Micros() >= typed[next_].first * 1000) Push(typed[next_++].second);
  }
  void Present(const screen::Screen&) override {
    if (firstWait && crt::WaitingForInput()) std::exchange(firstWait, nullptr)();
    if (afterPlay && game::FramesPlayed() > 0 && crt::WaitingForInput()) std::exchange(afterPlay, nullptr)();
    if (atFrame.second && game::FramesPlayed() == atFrame.first) std::exchange(atFrame.second, nullptr)();
  }
  void WaitForKey() override {
    if (answers.empty()) {
      HeadlessHost::WaitForKey();  // the replay's keys, if any
      return;
    }
    Push(answers.front());
    answers.pop_front();
  }

 private:
  static void Push(const std::vector<int>& keys) {
    for (int k : keys) {
      if (k == kBreak) {
        keyboard::Break();
      } else if (k < 0) {
        keyboard::PushExtended(static_cast<uint8_t>(-k));
      } else {
        keyboard::PushChar(static_cast<uint8_t>(k));
      }
    }
  }
  size_t next_ = 0;
};

class RunFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the driver and fonts: some cases aim outputs at them.
    fs::create_directories(Path("root"));
    fs::copy(kortest::SourceDir() + "/drivers", Path("root/drivers"), fs::copy_options::recursive);
  }
  void TearDown() override { kortest::ResetWorld(); }
  fs::path Path(const std::string& name) const { return dir_.Path(name); }

  // A run as `koralimbus` would make it from the folder "root", on `host` (a headless one when
  // null), its messages in `err`.
  int RunOn(program::Options o, LiveHost* host = nullptr, std::string* err = nullptr) {
    kortest::ResetWorld();
    gfx::SetFileRoot(Path("root").string());
    if (host != nullptr) SetHost(host);
    o.headless = host == nullptr;
    testing::internal::CaptureStderr();
    const int code = program::Run(o);
    const std::string e = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = e;
    return code;
  }
  program::Options Replay(const std::string& recording) {
    WriteFile(Path("in.txt"), recording);
    program::Options o;
    o.replayPath = Path("in.txt").string();
    return o;
  }

  kortest::TempDir dir_{"faults"};
};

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

// An output is refused (exit 2, one line, before anything runs) when it is a file the run reads
// or the other output, whatever name or link leads there; the file is left as it was and no file
// is left behind.
TEST_F(RunFaults, OutputsNeverLandOnInputsOrOnEachOther) {
  const fs::path driver = Path("root/drivers/EGAVGA.BGI");
  const fs::path font = Path("root/drivers/LITT.CHR");
  fs::create_symlink(Path("in.txt"), Path("link-to-replay"));
  fs::create_symlink(font, Path("link-to-font"));
  fs::copy_file(driver, Path("root/EGAVGA.BGI"));
  struct Case {
    const char* name;
    std::string trace;
    std::string record;
    fs::path kept;  // must be as it was afterwards
    const char* message;
  };
  const Case cases[] = {
      {"the recording by another name", "", (Path(".") / "in.txt").string(), Path("in.txt"), "is the recording to replay"},
      {"the recording through a link", Path("link-to-replay").string(), "", Path("in.txt"), "is the recording to replay"},
      {"the driver", driver.string(), "", driver, "is a file the game reads"},
      {"the driver by its bare name", Path("root/EGAVGA.BGI").string(), "", Path("root/EGAVGA.BGI"), "is a file the game reads"},
      {"a font through a link", "", Path("link-to-font").string(), font, "is a file the game reads"},
      {"the trace and the recording one file", Path("out.txt").string(), (Path(".") / "out.txt").string(),
       Path("out.txt"), "cannot both go to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("out.txt"), "keep me\n");
    program::Options o = Replay("0 enter space\n5 esc\n");
    o.tracePath = c.trace;
    o.recordPath = c.record;
    const std::string before = Contents(c.kept);
    std::string err;
    EXPECT_EQ(RunOn(o, nullptr, &err), exitcode::kUsage);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(game::FramesPlayed(), 0u);
    EXPECT_EQ(Contents(c.kept), before);
  }
  // Two names of one file not there yet: refused, and not made.
  program::Options o = Replay("0 enter space\n5 esc\n");
  o.tracePath = Path("new.txt").string();
  o.recordPath = (Path(".") / "new.txt").string();
  EXPECT_EQ(RunOn(o), exitcode::kUsage);
  EXPECT_FALSE(fs::exists(Path("new.txt")));
}

// What is written after the game has ended counts: when it fails, the run ends with exit 6, the
// reason said once, whatever the game's own exit code was.
TEST_F(RunFaults, AWriteThatFailsAfterTheGameEndedIsAFailedOutput) {
  std::signal(SIGPIPE, SIG_IGN);  // as the program has it: a closed pipe is a failed write
  // The number of frames a game lost unsteered takes, for the picture one past them.
  ASSERT_EQ(RunOn(Replay("0 enter space\n999999 enter\n")), exitcode::kQuit);
  const uint64_t played = game::FramesPlayed();

  struct Case {
    const char* name;
    std::function<void(program::Options&, LiveHost&)> arrange;
    const char* message;
  };
  int pipeEnds[2] = {-1, -1};
  const Case cases[] = {
      {"the recording's last line, into a pipe its reader closed on the loss screen",
       [&](program::Options& o, LiveHost& host) {
         ASSERT_EQ(pipe(pipeEnds), 0);
         o.recordPath = "/proc/self/fd/" + std::to_string(pipeEnds[1]);
         host.afterPlay = [&] { close(pipeEnds[0]); };
       },
       "cannot write the recording"},
      {"the picture of the screen at the end, into a folder gone meanwhile",
       [&](program::Options& o, LiveHost& host) {
         o.shots = {played + 1};
         o.shotDir = Path("pics").string();
         host.afterPlay = [this] {
           fs::remove_all(Path("pics"));
           WriteFile(Path("pics"), "not a folder");
         };
       },
       "cannot save the picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options o = Replay("0 enter space\n999999 enter\n");
    LiveHost host;
    c.arrange(o, host);
    std::string err;
    EXPECT_EQ(RunOn(o, &host, &err), exitcode::kOutputFailed);
    EXPECT_EQ(game::FramesPlayed(), played);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
  }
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

// A replayed line within the limit whose keys, written again with the frame's clock reading,
// make a line longer than a recording may hold: the recording fails (exit 6, one line) rather
// than hold a line its replay would refuse.
TEST_F(RunFaults, ARecordingLineTooLongToReplayIsAFailedOutput) {
  std::string replay = "0 enter space\n5";
  for (int k = 0; k < 32760; ++k) replay += " x";
  ASSERT_LE(replay.size() - replay.find('5'), 65536u);
  program::Options o = Replay(replay + "\n");
  o.recordPath = Path("rec.txt").string();
  std::string err;
  EXPECT_EQ(RunOn(o, nullptr, &err), exitcode::kOutputFailed);
  EXPECT_EQ(err, "koralimbus: cannot write the recording to " + o.recordPath +
                     ": frame 5 read 32760 characters, more than a line holds\n");
  EXPECT_EQ(game::FramesPlayed(), 5u);
}

// A picture never replaces a link or a file the run must keep, found as it is saved (here made
// after the run began): exit 6, one line, the file as it was, no part of a picture left. (Before,
// the picture was written through the name: into the recording, or the driver.)
TEST_F(RunFaults, APictureNeverReplacesALinkOrAFileTheRunKeeps) {
  fs::create_directories(Path("pics"));
  const fs::path pic = Path("pics/frame-000010.png");
  struct Case {
    const char* name;
    std::function<void()> make;
    fs::path kept;
    const char* message;
  };
  const Case cases[] = {
      {"a link to the recording", [&] { fs::create_symlink(Path("in.txt"), pic); }, Path("in.txt"), "is a link"},
      {"a link to nowhere", [&] { fs::create_symlink(Path("nowhere.png"), pic); }, Path("in.txt"), "is a link"},
      {"the recording by another name", [&] { fs::create_hard_link(Path("in.txt"), pic); }, Path("in.txt"),
       "is the recording to replay"},
      {"the driver by another name", [&] { fs::create_hard_link(Path("root/drivers/EGAVGA.BGI"), pic); },
       Path("root/drivers/EGAVGA.BGI"), "is a file the game reads"},
      {"the trace by another name", [&] { fs::create_hard_link(Path("trace.jsonl"), pic); }, Path("trace.jsonl"),
       "is the trace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options o = Replay("0 enter space\n30 esc\n");
    o.shots = {10};
    o.shotDir = Path("pics").string();
    o.tracePath = Path("trace.jsonl").string();
    LiveHost host;
    std::string before;
    host.atFrame = {5, [&] {
                      c.make();
                      before = Contents(c.kept);
                    }};
    std::string err;
    EXPECT_EQ(RunOn(o, &host, &err), exitcode::kOutputFailed);
    EXPECT_EQ(err.rfind("koralimbus: cannot save the picture frame-000010.png: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(Contents(c.kept).substr(0, before.size()), before);  // the trace goes on growing
    EXPECT_FALSE(fs::exists(Path("nowhere.png")));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Path("pics"))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"frame-000010.png"});
    fs::remove(pic);
  }
}

// The screenshot key takes the next name with nothing at it: a link to nowhere is no free name
// (before, the picture was made through it, where it led), nor is another file's second name.
TEST_F(RunFaults, TheScreenshotKeyTakesTheNextFreeNameNeverALink) {
  kortest::ResetWorld();
  fs::create_directories(Path("pics"));
  fs::create_symlink(Path("nowhere.png"), Path("pics/shot-0001.png"));
  WriteFile(Path("in.txt"), "keep me\n");
  fs::create_hard_link(Path("in.txt"), Path("pics/shot-0002.png"));
  std::FILE* said = std::tmpfile();
  ASSERT_NE(said, nullptr);
  testing::internal::CaptureStderr();
  program::SaveNumberedShot(Path("pics").string(), said);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::rewind(said);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, said), nullptr);
  std::fclose(said);
  EXPECT_EQ(std::string(line), "koralimbus: saved " + Path("pics/shot-0003.png").string() + "\n");
  EXPECT_FALSE(fs::exists(Path("nowhere.png")));
  EXPECT_EQ(Contents(Path("in.txt")), "keep me\n");
  EXPECT_EQ(Contents(Path("pics/shot-0003.png")).substr(1, 3), "PNG");
}

// File names reach messages with the bytes a terminal acts on written as \xNN, as a recording's
// own bad tokens are: a name cannot send escape sequences to the terminal.
TEST_F(RunFaults, MessagesShowFileNamesEscaped) {
  const std::string esc = "\x1b]0;owned\x07\x1b[2J";  // a window title set, the screen cleared
  const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J";
  WriteFile(Path("in.txt"), "0 enter space\n");
  WriteFile(Path("bad" + esc + ".rec"), "0 enter space\n1 nosuchkey\n");
  WriteFile(Path("file" + esc), "not a folder");
  struct Case {
    const char* name;
    std::function<void(program::Options&)> arrange;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"a recording missing", [&](program::Options& o) { o.replayPath = Path("gone" + esc).string(); },
       exitcode::kUsage, "cannot read the recording " + Path("gone").string() + shown + ": No such file"},
      {"a malformed recording", [&](program::Options& o) { o.replayPath = Path("bad" + esc + ".rec").string(); },
       exitcode::kUsage, Path("bad").string() + shown + ".rec:2: unknown key"},
      {"a trace into no folder", [&](program::Options& o) { o.tracePath = Path("no" + esc + "/t.jsonl").string(); },
       exitcode::kOutputFailed, "cannot write the trace to " + Path("no").string() + shown + "/t.jsonl: "},
      {"an output onto the recording",
       [&](program::Options& o) {
         fs::create_symlink(Path("in.txt"), Path("link" + esc));
         o.recordPath = Path("link" + esc).string();
       },
       exitcode::kUsage, Path("link").string() + shown + " is the recording to replay"},
      {"pictures into a file",
       [&](program::Options& o) {
         o.shots = {3};
         o.shotDir = Path("file" + esc).string() + "/pics";
       },
       exitcode::kOutputFailed, "cannot write pictures to " + Path("file").string() + shown + "/pics: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program::Options o;
    o.replayPath = Path("in.txt").string();
    c.arrange(o);
    std::string err;
    EXPECT_EQ(RunOn(o, nullptr, &err), c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
  }
}

// What escaping keeps: printable ASCII and characters of other scripts in UTF-8; what it writes
// as \xNN: control characters, C1 controls in UTF-8 (an 8-bit CSI), bytes that are no UTF-8.
TEST(PrintableText, KeepsCharactersAndEscapesControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain/name.rec", "plain/name.rec"},
      {"\xc5\xbc\xc3\xb3\xc5\x82w.rec", "\xc5\xbc\xc3\xb3\xc5\x82w.rec"},  // kept as it is
      {"a\nb\tc\x7f", "a\\x0ab\\x09c\\x7f"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},
      {"\xff\xc3", "\\xff\\xc3"},
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},  // an overlong form
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(sys::Printable(text), shown) << text;
}

}  // namespace
