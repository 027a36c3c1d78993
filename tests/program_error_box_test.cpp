// program_error_box_test.cpp -- when an error that ends the program is also shown in a box: only
// for a run that looks started from a menu, and only for the codes of a failed run.
#include <gtest/gtest.h>

#include "boundary/exit.h"
#include "program/error_box.h"

namespace {

// Checks the three decisions behind showing an error in a box. WantsErrorBox judges from how the
// program was started, FailureCode from the exit code, and ErrorBoxLineOf picks the one line to
// show out of the text the program wrote. Each test is a table or list of inputs with the answer
// expected, and no state passes from one to the next.
TEST(ErrorBox, OnlyWithoutATerminalAndWithADisplay) {
  struct Case {
    const char* what;
    bool controlling, stdinTerminal, stderrTerminal;
    const char* display;
    const char* wayland;
    const char* setting;
    bool want;
  };
  // Any one of the three terminal flags is enough to refuse the box. The setting "0" refuses it
  // and "1" overrides the terminals, but neither can make up for a missing display; any other text
  // counts as no setting.
  const Case cases[] = {
      {"from a menu on X11", false, false, false, ":0", "", "", true},
      {"from a menu on Wayland", false, false, false, "", "wayland-0", "", true},
      {"from a terminal", true, true, true, ":0", "", "", false},
      {"from a terminal, both streams sent to files", true, false, false, ":0", "", "", false},
      {"no terminal, standard error on one", false, false, true, ":0", "", "", false},
      {"no terminal, standard input on one", false, true, false, ":0", "", "", false},
      {"no display to show a box on", false, false, false, "", "", "", false},
      {"never, as a script asks", false, false, false, ":0", "", "0", false},
      {"always, as asked", true, true, true, ":0", "", "1", true},
      {"always, but no display", true, true, true, "", "", "1", false},
      {"another setting: as without one", true, false, false, ":0", "", "yes", false},
  };
  for (const Case& c : cases) {
    program::StartedFrom start;
    start.controllingTerminal = c.controlling;
    start.stdinTerminal = c.stdinTerminal;
    start.stderrTerminal = c.stderrTerminal;
    start.display = c.display;
    start.wayland = c.wayland;
    start.setting = c.setting;
    EXPECT_EQ(program::WantsErrorBox(start), c.want) << c.what;
  }
}

TEST(ErrorBox, TheCodesOfAFailedRun) {
  // Being nonzero does not make a code a failure: Ctrl-Break ends with 255 and still belongs in
  // the second list. A new exit code has to be put in one of the two.
  for (const int code : {exitcode::kUsage, exitcode::kNoDisplay, exitcode::kOutputFailed, 101}) {
    EXPECT_TRUE(program::FailureCode(code)) << code;
  }
  // Won, quit, the replay's or the frame limit's end, Ctrl-Break: what the player or the command
  // line asked for.
  for (const int code : {exitcode::kWon, exitcode::kQuit, exitcode::kReplayEnded, exitcode::kFrameLimit,
                         exitcode::kBreak}) {
    EXPECT_FALSE(program::FailureCode(code)) << code;
  }
}

TEST(ErrorBox, ShowsTheProgramsLastLine) {
  struct Case {
    const char* what;
    const char* kept;
    const char* want;
  };
  // The last line that begins with "koralimbus: " wins, wherever it stands. Only when there is
  // none does the last line that is not empty serve: "Runtime error 101\n\n" ends in an empty
  // line, which is skipped. The line end is cut off in both cases.
  const Case cases[] = {
      {"nothing said", "", ""},
      {"one line", "koralimbus: cannot read the recording x.rec\n", "koralimbus: cannot read the recording x.rec"},
      {"the game's line after ours",
       "koralimbus: drivers/EGAVGA.BGI is not a usable graphics driver\nBGI Error: Graphics not initialized\n",
       "koralimbus: drivers/EGAVGA.BGI is not a usable graphics driver"},
      {"the last of ours", "koralimbus: no sound device (x)\nkoralimbus: cannot write the trace\n",
       "koralimbus: cannot write the trace"},
      {"none of ours: the last line", "Runtime error 101\n\n", "Runtime error 101"},
      {"no line end", "koralimbus: cut short", "koralimbus: cut short"},
      {"our name within a library's line is not ours", "a library: koralimbus: x\nkoralimbus: ours\nmore\n",
       "koralimbus: ours"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(program::ErrorBoxLineOf(c.kept), c.want) << c.what;
  }
}

}  // namespace
