// program_outputs_test.cpp -- whole runs in-process where an output goes wrong: outputs that would
// land on inputs or on each other, writes failing after the game ended, pictures never written
// through a link, file names in messages escaped.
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
