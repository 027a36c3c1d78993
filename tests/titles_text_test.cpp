// titles_text_test.cpp -- the text title, cell by cell, and what the keys typed on it do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/titles.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "support/fixture.h"

namespace {

constexpr uint8_t kGrey = 0x07;          // the cleared screen at program start
constexpr uint8_t kWhiteOnGreen = 0x2F;
constexpr uint8_t kYellow = 0x0E;
constexpr uint8_t kRed = 0x04;
constexpr uint8_t kGreen = 0x02;
constexpr uint8_t kWhite = 0x0F;
constexpr uint8_t kBlinkingWhite = 0x8F;

const crt::Cell& At(int column, int row) {
  return crt::Cells()[(row - 1) * crt::kColumns + (column - 1)];
}

std::string RowText(int row, int from = 1, int to = crt::kColumns) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(At(c, row).ch);
  return text;
}

// Columns from..to of the row all in one attribute; reports the first that is not.
::testing::AssertionResult RowAttr(int row, int from, int to, uint8_t attr) {
  for (int c = from; c <= to; ++c)
    if (At(c, row).attr != attr)
      return ::testing::AssertionFailure() << "row " << row << " column " << c << ": attribute 0x"
                                           << std::hex << int{At(c, row).attr} << ", want 0x"
                                           << int{attr};
  return ::testing::AssertionSuccess();
}

std::string Alternating(char first, char second) {
  std::string row;
  for (int i = 0; i < 40; ++i) row += std::string{first, second};
  return row;
}

std::string BoxRow(char inside) {
  return std::string(" \xDB") + std::string(76, inside) + "\xDB ";
}

// Runs the title with no key at all: the headless host ends the run inside ReadLn, so the
// screen is the one the player looks at while the prompt blinks.
void ShowUntilPrompt() {
  try {
    titles::ShowTextTitle();
    FAIL() << "returned without Enter";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, exitcode::kReplayEnded);
  }
}

class TextTitle : public ::testing::Test {
 protected:
  void SetUp() override { kortest::ResetWorld(); }
};

TEST_F(TextTitle, RowOneHoldsNameAndCreditOnGreenOnlyAsFarAsWritten) {
  ShowUntilPrompt();
  const std::string row1 = RowText(1);
  EXPECT_EQ(row1.substr(0, 30), std::string(30, ' '));
  EXPECT_EQ(row1.substr(30, 24), "KORALIMBUS 2 ver.1.0    ");
  // The credit: letters of plain ASCII, then the row's rest untouched.
  size_t end = row1.find_last_not_of(' ') + 1;
  ASSERT_GT(end, 54u) << "no author credit";
  ASSERT_LT(end, 80u) << "a full row would wrap and push WriteLn's line end onto row 2";
  for (size_t i = 54; i < end; ++i)
    EXPECT_TRUE(row1[i] >= 32 && row1[i] < 127) << "column " << i + 1;
  EXPECT_TRUE(RowAttr(1, 1, static_cast<int>(end), kWhiteOnGreen));
  EXPECT_TRUE(RowAttr(1, static_cast<int>(end) + 1, 80, kGrey));
  // Rows 2 and 3 stay as cleared.
  EXPECT_EQ(RowText(2) + RowText(3), std::string(160, ' '));
  EXPECT_TRUE(RowAttr(2, 1, 80, kGrey));
  EXPECT_TRUE(RowAttr(3, 1, 80, kGrey));
}

TEST_F(TextTitle, BannerRowsAndBox) {
  ShowUntilPrompt();
  struct Case {
    int row;
    std::string text;  // columns 1..80, except row 6, checked outside the statement
    uint8_t attr;
  };
  const Case cases[] = {
      {4, Alternating('/', '\\'), kYellow},
      {5, BoxRow('\xDF'), kRed},
      {7, BoxRow('\xDC'), kRed},
      {8, Alternating('\\', '/'), kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(RowText(c.row), c.text);
    EXPECT_TRUE(RowAttr(c.row, 1, 80, c.attr));
  }
  // Row 6: the box's sides in red, the statement in green from column 18, ending before 79.
  const std::string row6 = RowText(6);
  EXPECT_EQ(row6.substr(0, 17), " \xDB" + std::string(15, ' '));
  EXPECT_EQ(row6.substr(78), "\xDB ");
  EXPECT_TRUE(RowAttr(6, 1, 17, kRed));
  EXPECT_TRUE(RowAttr(6, 79, 80, kRed));
  ASSERT_NE(row6[17], ' ') << "no maker statement at column 18";
  const size_t end = row6.find_last_not_of(' ', 77) + 1;  // last statement column, 1-based
  EXPECT_LE(end, 78u);
  EXPECT_TRUE(RowAttr(6, 18, static_cast<int>(end), kGreen));
  EXPECT_TRUE(RowAttr(6, static_cast<int>(end) + 1, 78, kRed)) << "the box's inside after the text";
  for (size_t i = 17; i < end; ++i)
    EXPECT_TRUE(row6[i] >= 32 && row6[i] < 127) << "column " << i + 1;
}

TEST_F(TextTitle, PromptBlinksAtColumn35OfRow24AndTheLineWaitsOnRow25InWhite) {
  ShowUntilPrompt();
  EXPECT_EQ(RowText(24), std::string(34, ' ') + "- ENTER -" + std::string(37, ' '));
  EXPECT_TRUE(RowAttr(24, 35, 43, kBlinkingWhite));
  EXPECT_TRUE(RowAttr(24, 1, 34, kGrey));
  EXPECT_TRUE(RowAttr(24, 44, 80, kGrey));
  for (int row = 9; row <= 23; ++row) {
    EXPECT_EQ(RowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_TRUE(RowAttr(row, 1, 80, kGrey));
  }
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 25);
  EXPECT_EQ(crt::TextAttr(), kWhite);
}

// A host that notes, at every wait, whether the prompt was already on screen.
class WatchingHost : public HeadlessHost {
 public:
  struct Wait {
    uint64_t micros;
    bool row8Written;
    bool promptShown;
  };
  std::vector<Wait> waits;
  void Sleep(uint64_t micros) override {
    waits.push_back({micros, At(1, 8).ch == '\\', At(35, 24).ch == '-'});
    HeadlessHost::Sleep(micros);
  }
};

TEST_F(TextTitle, TheTenthOfASecondPassesAfterTheBannerAndBeforeThePrompt) {
  WatchingHost host;
  SetHost(&host);
  keyboard::PushChar(13);
  titles::ShowTextTitle();
  SetHost(&kortest::Headless());
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].micros, 100000u);
  EXPECT_TRUE(host.waits[0].row8Written);
  EXPECT_FALSE(host.waits[0].promptShown);
}

TEST_F(TextTitle, EnterEndsTheLineAndTheScreenScrollsOneRow) {
  keyboard::PushChar(13);
  titles::ShowTextTitle();
  // The line end at row 25 scrolls everything up by one: row 1 is gone, row 4 stands on row 3.
  EXPECT_EQ(RowText(3), Alternating('/', '\\'));
  EXPECT_EQ(RowText(7), Alternating('\\', '/'));
  EXPECT_EQ(RowText(23, 35, 43), "- ENTER -");
  EXPECT_EQ(RowText(24) + RowText(25), std::string(160, ' '));
  EXPECT_EQ(crt::CursorColumn(), 1);
  EXPECT_EQ(crt::CursorRow(), 25);
  // Left in white on black without blink, for whatever is written next.
  EXPECT_EQ(crt::TextAttr(), kWhite);
  EXPECT_EQ(keyboard::Pending(), 0u);
}

TEST_F(TextTitle, TypedKeysEchoInWhiteOnRow25AndAreIgnored) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // characters; -n is the extended key with scan code n
    std::string line;       // what the scrolled-up line shows on row 24 afterwards
  };
  const Case cases[] = {
      {"letters", {'a', 'b', 'c'}, "abc"},
      {"backspace takes one back", {'a', 'b', 8, 'c'}, "ac"},
      {"esc erases the line", {'a', 'b', 27}, ""},
      {"typing goes on after esc", {'a', 'b', 27, 'x', 'y'}, "xy"},
      {"arrows do not echo", {-keyboard::scan::kLeft, 'q', -keyboard::scan::kUp}, "q"},
      {"esc twice", {27, 'z', 27, 27}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kortest::ResetWorld();
    for (int k : c.keys) {
      if (k < 0) keyboard::PushExtended(static_cast<uint8_t>(-k));
      else keyboard::PushChar(static_cast<uint8_t>(k));
    }
    keyboard::PushChar(13);
    ASSERT_NO_THROW(titles::ShowTextTitle());
    EXPECT_EQ(RowText(24), c.line + std::string(80 - c.line.size(), ' '));
    EXPECT_TRUE(RowAttr(24, 1, static_cast<int>(c.line.size()), kWhite));
    EXPECT_EQ(keyboard::Pending(), 0u);
  }
}

TEST_F(TextTitle, OnlyEnterLeavesTheTitle) {
  // Esc and every other key leave it waiting; with nothing more to read the headless run ends.
  for (int k : {27, int{'x'}, 8, int{' '}}) keyboard::PushChar(static_cast<uint8_t>(k));
  keyboard::PushExtended(keyboard::scan::kF1);
  ShowUntilPrompt();
  EXPECT_EQ(RowText(25), std::string(80, ' ')) << "Esc left the erased line empty";
  EXPECT_EQ(RowText(24, 35, 43), "- ENTER -") << "no line end: nothing scrolled";
}

TEST_F(TextTitle, ClearsInTheColoursFoundAtStart) {
  // Whatever the screen held before, the title starts from a cleared screen in those colours.
  GotoXY(1, 10);
  Write("leftover text");
  ShowUntilPrompt();
  EXPECT_EQ(RowText(10), std::string(80, ' '));
  EXPECT_TRUE(RowAttr(10, 1, 80, kGrey));
}

}  // namespace
