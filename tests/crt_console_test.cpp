// crt_console_test.cpp -- the text screen: attributes, cursor, wrapping, scrolling, line input, exits.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "support/fixture.h"

namespace {

// Drives the text screen with the calls a program would make, then compares the cells, cursor and
// attribute that result. Keys, a pending break, the attribute and the cursor are global, so a test
// queues its keys before the call that reads them, or installs a key supplier that the headless
// host asks while the call waits. At and RowText read the screen back in the 1-based coordinates
// GotoXY takes. Calls that end the program throw ProgramExit, which ExitCodeOf turns into a code;
// only the test of a second SIGINT needs a real process exit.
class Console : public ::testing::Test {
 protected:
  // Reset on both sides, because tests leave global state behind, such as unread keys or a key
  // supplier that refers to a local variable.
  void SetUp() override { kortest::ResetWorld(); }
  void TearDown() override { kortest::ResetWorld(); }

  // Cells lie row by row from index 0, so At(1, 1) is index 0 and At(80, 25) is 24 * 80 + 79 =
  // 1999. Nothing checks the range: callers keep to the screen.
  static crt::Cell At(int column, int row) { return crt::Cells()[(row - 1) * crt::kColumns + (column - 1)]; }
  // Keep from + count - 1 within the row, or the text runs on into the next one. The default count
  // suits only from = 1.
  static std::string RowText(int row, int from = 1, int count = crt::kColumns) {
    std::string s;
    for (int c = from; c < from + count; ++c) s += static_cast<char>(At(c, row).ch);
    return s;
  }
  // Runs `body`, which must end the program; gives the exit code.
  template <typename F>
  static int ExitCodeOf(F body) {
    try {
      body();
    } catch (const ProgramExit& e) {
      return e.code;
    }
    // ADD_FAILURE rather than FAIL, which cannot be used in a function that returns a value. The
    // -1 matches none of the codes the tests expect.
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
};

TEST_F(Console, StartsClearedInLightGreyOnBlack) {
  EXPECT_EQ(crt::TextAttr(), 0x07);
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 1);
  // ASSERT stops at the first wrong cell, where EXPECT could report all 2000.
  for (int i = 0; i < crt::kColumns * crt::kRows; ++i) {
    ASSERT_EQ(crt::Cells()[i].ch, ' ');
    ASSERT_EQ(crt::Cells()[i].attr, 0x07);
  }
}

TEST_F(Console, AttributeBits) {
  struct Case {
    int foreground, background;
    bool high;
    uint8_t attr;
  };
  // The low four bits hold the foreground, bits 4 to 6 the background, bit 7 the blink. For {18,
  // 3}: 18 mod 16 = 2, 18 is 16 or more so 0x80, and 3 * 16 = 0x30, together 0xB2.
  const Case cases[] = {
      {4, 1, false, 0x14},    // red on blue
      {15, 0, false, 0x0F},   // white
      {143, 0, false, 0x8F},  // blinking white: 128 + 15
      {16 + 2, 3, false, 0xB2},
      {31, 7, false, 0xFF},
      {1, 9, false, 0x11},    // background mod 8
      {1, 8, true, 0x09},     // HighVideo sets the bright bit
      {9, 0, true, 0x09},
  };
  for (const Case& c : cases) {
    // Back to 0x07, so that no case inherits a bright or blink bit from the one before.
    crt::Reset();
    TextColor(c.foreground);
    TextBackground(c.background);
    if (c.high) HighVideo();
    EXPECT_EQ(crt::TextAttr(), c.attr) << "TextColor(" << c.foreground << "), TextBackground(" << c.background << ")";
  }
}

TEST_F(Console, TextColorBelowSixteenClearsBlink) {
  TextColor(143);
  // Has to rewrite bit 7 along with the low four bits; otherwise the result would be 0x8E.
  TextColor(14);
  EXPECT_EQ(crt::TextAttr(), 0x0E);
}

TEST_F(Console, ClrScrFillsInTheCurrentAttributeAndHomesTheCursor) {
  Write("some text");
  // Moves the cursor well away from 1,1 so that the homing by ClrScr shows.
  GotoXY(40, 12);
  TextColor(14);
  TextBackground(1);
  ClrScr();
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 1);
  for (int i = 0; i < crt::kColumns * crt::kRows; ++i) {
    ASSERT_EQ(crt::Cells()[i].ch, ' ');
    ASSERT_EQ(crt::Cells()[i].attr, 0x1E);
  }
}

TEST_F(Console, WriteUsesTheAttributeOfEachCall) {
  TextColor(12);
  Write("A");
  TextColor(143);
  Write("B");
  EXPECT_EQ(At(1, 1).ch, 'A');
  // The attribute is stored with the cell when it is written, so the later TextColor(143) leaves
  // this one at 0x0C.
  EXPECT_EQ(At(1, 1).attr, 0x0C);
  EXPECT_EQ(At(2, 1).ch, 'B');
  EXPECT_EQ(At(2, 1).attr, 0x8F);
  EXPECT_EQ(crt::CursorColumn(), 3);
}

TEST_F(Console, GotoXYOffTheScreenIsIgnored) {
  GotoXY(10, 5);
  struct Case {
    int column, row;
  };
  // One bad coordinate voids the whole move, with no clamping: {81, 5} leaves column 10, not 80.
  const Case cases[] = {{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-1, -1}, {100, 100}};
  for (const Case& c : cases) {
    GotoXY(c.column, c.row);
    EXPECT_EQ(crt::CursorColumn(), 10) << c.column << "," << c.row;
    EXPECT_EQ(crt::CursorRow(), 5) << c.column << "," << c.row;
  }
  GotoXY(80, 25);
  EXPECT_EQ(crt::CursorColumn(), 80);
  EXPECT_EQ(crt::CursorRow(), 25);
}

TEST_F(Console, WriteWrapsAfterColumnEighty) {
  GotoXY(79, 3);
  Write("abc");
  EXPECT_EQ(RowText(3, 79, 2), "ab");
  EXPECT_EQ(At(1, 4).ch, 'c');
  EXPECT_EQ(crt::CursorColumn(), 2);
  EXPECT_EQ(crt::CursorRow(), 4);
}

TEST_F(Console, WritingPastTheLastCellScrollsInTheCurrentAttribute) {
  GotoXY(1, 1);
  Write("top");
  GotoXY(1, 2);
  Write("second");
  GotoXY(80, 25);
  // Changes only the background of 0x07, giving 0x47. X then fills the last cell, the screen moves
  // up one row, and Y lands at the start of the fresh row 25.
  TextBackground(4);
  Write("XY");
  EXPECT_EQ(RowText(1, 1, 6), "second");      // the top row went away
  EXPECT_EQ(At(80, 24).ch, 'X');              // the last row moved up
  EXPECT_EQ(At(1, 25).ch, 'Y');
  EXPECT_EQ(At(2, 25).ch, ' ');
  EXPECT_EQ(At(2, 25).attr, 0x47);            // the new row is blank in the current attribute
  EXPECT_EQ(crt::CursorColumn(), 2);
  EXPECT_EQ(crt::CursorRow(), 25);
}

TEST_F(Console, WriteLnGoesToTheNextRowAndScrollsAtTheBottom) {
  WriteLn("one");
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 2);
  WriteLn();
  EXPECT_EQ(crt::CursorRow(), 3);
  // The line end on row 25 scrolls exactly once: "last" moves to row 24 and the empty second row
  // becomes the first.
  GotoXY(5, 25);
  WriteLn("last");
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 25);
  EXPECT_EQ(RowText(24, 5, 4), "last");
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  EXPECT_EQ(RowText(1, 1, 3), "   ");  // "one" scrolled off
}

TEST_F(Console, WriteKeepsCodePage437Bytes) {
  Write("\xC9\xCD\xBB\xDB");
  // Holds only if the cell keeps the byte unsigned: as a signed char 0xC9 would be -55 and not
  // equal 201.
  EXPECT_EQ(At(1, 1).ch, 0xC9);
  EXPECT_EQ(At(2, 1).ch, 0xCD);
  EXPECT_EQ(At(3, 1).ch, 0xBB);
  EXPECT_EQ(At(4, 1).ch, 0xDB);
}

TEST_F(Console, ReadLnEchoesWithBackspaceAndEsc) {
  GotoXY(10, 7);
  TextColor(10);
  for (char ch : std::string("abX")) keyboard::PushChar(static_cast<uint8_t>(ch));
  keyboard::PushChar(8);               // takes back X
  // Arrives as 0 and then 75, which is also the letter K, so ReadLn must drop both halves or a K
  // would show on the line.
  keyboard::PushExtended(keyboard::scan::kLeft);  // an arrow types nothing
  keyboard::PushChar('c');
  keyboard::PushChar(13);
  keyboard::PushChar('z');             // left for whoever reads next
  ReadLn();
  EXPECT_EQ(RowText(7, 10, 4), "abc ");
  EXPECT_EQ(At(10, 7).attr, 0x0A);
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 8);
  EXPECT_EQ(keyboard::Pending(), 1u);

  // Drops the leftover z, which would otherwise begin the next line.
  keyboard::Clear();
  GotoXY(1, 10);
  for (char ch : std::string("hello")) keyboard::PushChar(static_cast<uint8_t>(ch));
  keyboard::PushChar(27);              // Esc erases the whole line typed so far
  keyboard::PushChar('k');
  keyboard::PushChar(13);
  ReadLn();
  EXPECT_EQ(RowText(10, 1, 6), "k     ");
}

TEST_F(Console, ReadLnBackspaceStopsAtWhereTheLineBegan) {
  GotoXY(5, 3);
  Write("prompt");
  keyboard::PushChar('a');
  keyboard::PushChar(8);
  keyboard::PushChar(8);
  // Two more than there are characters to take back. The limit is the cursor's place when ReadLn
  // began, not column 1, so the prompt stays whole.
  keyboard::PushChar(8);
  keyboard::PushChar(13);
  ReadLn();
  EXPECT_EQ(RowText(3, 5, 7), "prompt ");
}

TEST_F(Console, ReadLnWithNoKeyLeftEndsAReplay) {
  EXPECT_EQ(ExitCodeOf([] { ReadLn(); }), exitcode::kReplayEnded);
  // The exit leaves ReadLn as an exception, and the waiting flag must be cleared on that path too.
  EXPECT_FALSE(crt::WaitingForInput());
}

TEST_F(Console, ReadLnWaitsThroughTheHostUntilEnter) {
  int asked = 0;
  kortest::Headless().SetKeySupplier([&] {
    EXPECT_TRUE(crt::WaitingForInput());
    ++asked;
    // Two rounds give x and the third gives Enter, so the host is asked once for each key.
    keyboard::PushChar(asked < 3 ? 'x' : 13);
    return true;
  });
  ReadLn();
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(crt::WaitingForInput());
  EXPECT_EQ(RowText(1, 1, 3), "xx ");
}

TEST_F(Console, HaltEndsWithItsCode) {
  for (int code : {0, 1, 7, 255}) EXPECT_EQ(ExitCodeOf([code] { Halt(code); }), code);
}

TEST_F(Console, CtrlBreakEndsTheNextConsoleCallWith255) {
  struct Case {
    const char* what;
    void (*call)();
  };
  const Case cases[] = {
      {"Write", [] { Write("x"); }},
      {"WriteLn", [] { WriteLn(); }},
      {"ReadKey", [] { (void)ReadKey(); }},
      {"ReadLn", [] { ReadLn(); }},
  };
  for (const Case& c : cases) {
    crt::Reset();
    // With Enter queued, ReadKey and ReadLn could return normally; the exit code shows that the
    // break is checked before the queue.
    keyboard::PushChar(13);  // a key is waiting, yet the break comes first
    keyboard::Break();
    EXPECT_EQ(ExitCodeOf(c.call), exitcode::kBreak) << c.what;
  }
}

TEST_F(Console, CtrlBreakLeavesTheScreenAndOtherServicesAlone) {
  keyboard::Break();
  GotoXY(3, 3);
  TextColor(2);
  ClrScr();
  EXPECT_FALSE(KeyPressed());
  Delay(5);
  EXPECT_EQ(ExitCodeOf([] { Write("late"); }), exitcode::kBreak);
  EXPECT_EQ(At(1, 1).ch, ' ');  // nothing of the text was written
}

TEST_F(Console, CtrlBreakWaitsForTheNextKeyRead) {
  keyboard::Break();
  EXPECT_FALSE(KeyPressed());  // play reads keys only when one waits: it goes on until then
  keyboard::PushChar(' ');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ExitCodeOf([] { (void)ReadKey(); }), exitcode::kBreak);
}

TEST_F(Console, CtrlBreakWhileWaitingForAKey) {
  kortest::Headless().SetKeySupplier([] {
    keyboard::Break();
    // The break comes when ReadKey is already waiting, so it must be checked again after the host
    // returns and before this key is taken.
    keyboard::PushChar('a');
    return true;
  });
  EXPECT_EQ(ExitCodeOf([] { (void)ReadKey(); }), exitcode::kBreak);
}

TEST_F(Console, CtrlCInTheTerminalIsCtrlBreak) {
  Write("");  // the services catch SIGINT from their first use
  std::raise(SIGINT);
  GotoXY(5, 5);
  EXPECT_EQ(ExitCodeOf([] { WriteLn("after"); }), exitcode::kBreak);
}

TEST_F(Console, ASecondCtrlCEndsAProgramThatNeverReachesTheConsole) {
  Write("");
  // Runs in a child process, since the second signal ends the process itself and leaves no
  // ProgramExit to catch.
  EXPECT_EXIT(
      {
        std::raise(SIGINT);
        std::raise(SIGINT);
        for (;;) Delay(10);  // play: no console call would ever see the first one
      },
      ::testing::ExitedWithCode(exitcode::kBreak), "");
}

TEST_F(Console, ResetClearsAPendingBreak) {
  keyboard::Break();
  crt::Reset();
  Write("fine");
  EXPECT_EQ(At(1, 1).ch, 'f');
}

TEST_F(Console, FailingConsoleOutputIsARuntimeError) {
  // This Linux device opens normally but refuses the data once stdio flushes it. Five bytes would
  // fit in the buffer, so an error out of Write means that the call flushes.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  kortest::Headless().SetConsoleMirror(full);
  testing::internal::CaptureStderr();
  const int code = ExitCodeOf([] { Write("hello"); });
  const std::string err = testing::internal::GetCapturedStderr();
  // Detach the mirror before closing the file, or the host would keep a closed stream.
  kortest::Headless().SetConsoleMirror(nullptr);
  std::fclose(full);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(err, "Runtime error 101\n");
}

TEST_F(Console, ConsoleMirrorGetsTheBytesWritten) {
  std::FILE* tmp = std::tmpfile();
  ASSERT_NE(tmp, nullptr);
  kortest::Headless().SetConsoleMirror(tmp);
  Write("ab");
  WriteLn("c");
  kortest::Headless().SetConsoleMirror(nullptr);
  // A stream must be repositioned between writing and reading; this also flushes what was written.
  std::rewind(tmp);
  char buf[16] = {};
  const size_t n = std::fread(buf, 1, sizeof buf, tmp);
  std::fclose(tmp);
  EXPECT_EQ(std::string(buf, n), "abc\n");
}

}  // namespace
