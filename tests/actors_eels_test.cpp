// actors_eels_test.cpp -- the eels' moves, wraps, depth steps, contacts and flickering colour.
#include <gtest/gtest.h>

#include <vector>

#include "game/actors.h"
#include "game/state.h"
#include "support/fixture.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

using kortest::PaintPage;
using kortest::Pixel;

class Eels : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    currentLevel = levelTable[0];
    playerX = -1000;  // out of reach unless a test moves it
    playerY = -1000;
    eel1X = 300;
    eel1Y = 150;
    eel2X = 300;
    eel2Y = 280;
  }
};

// ---- Moves, wraps and depth steps ----

TEST_F(Eels, OneCallMovesBothAndWrapsStrictly) {
  struct Case {
    int16_t speed;
    int16_t eel1X, eel1Y;  // before the call
    int16_t eel2X, eel2Y;
    int16_t wantEel1X, wantEel1Y;  // after it
    int16_t wantEel2X, wantEel2Y;
    const char* what;
  };
  const Case cases[] = {
      {1, 100, 150, 500, 280, 102, 150, 498, 280, "2 x speed per call"},
      {6, 100, 150, 500, 280, 112, 150, 488, 280, "2 x speed per call, fast"},
      {1, 648, 150, 2, 280, 650, 150, 0, 280, "650 and 0 do not wrap"},
      {1, 649, 150, 1, 280, 0, 155, 650, 275, "651 and -1 do"},
      {6, 640, 205, 10, 245, 0, 210, 650, 240, "the last depths of each range"},
      {6, 640, 210, 10, 240, 0, 140, 650, 300, "back to the first depths"},
      {1, 100, 215, 500, 235, 102, 140, 498, 300, "out of range without a wrap"},
      {5, 32765, 150, -32765, 280, -32761, 150, 32761, 280, "16-bit sums: no wrap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    currentLevel.eelSpeed = c.speed;
    eel1X = c.eel1X;
    eel1Y = c.eel1Y;
    eel2X = c.eel2X;
    eel2Y = c.eel2Y;
    MoveEels(eel1X, eel1Y);
    EXPECT_EQ(eel1X, c.wantEel1X);
    EXPECT_EQ(eel1Y, c.wantEel1Y);
    EXPECT_EQ(eel2X, c.wantEel2X);
    EXPECT_EQ(eel2Y, c.wantEel2Y);
    EXPECT_EQ(playerMode, 0);
  }
}

TEST(EelDepths, EachEelVisitsItsDepthsInTurn) {
  kortest::OpenPlayScreen();
  currentLevel = levelTable[10];
  playerX = -1000;
  playerY = -1000;
  eel1X = 0;
  eel1Y = 140;
  eel2X = 650;
  eel2Y = 300;
  std::vector<int16_t> depths1{eel1Y}, depths2{eel2Y};
  for (int call = 0; call < 2000 && (depths1.size() < 16 || depths2.size() < 14); ++call) {
    MoveEels(eel1X, eel1Y);
    if (depths1.size() < 16 && eel1Y != depths1.back()) depths1.push_back(eel1Y);
    if (depths2.size() < 14 && eel2Y != depths2.back()) depths2.push_back(eel2Y);
  }
  ASSERT_EQ(depths1.size(), 16u);
  ASSERT_EQ(depths2.size(), 14u);
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(depths1[i], 140 + 5 * static_cast<int>(i));
  EXPECT_EQ(depths1[15], 140);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(depths2[i], 300 - 5 * static_cast<int>(i));
  EXPECT_EQ(depths2[13], 300);
}

// ---- Contact: strict in x, inclusive in y, tested after this call's move ----

TEST_F(Eels, ContactIsStrictAcrossInclusiveDown) {
  struct Case {
    int eel;
    int16_t x, y;  // the eel after this call's move
    bool touches;
  };
  const Case cases[] = {
      {1, 200, 165, false}, {1, 201, 165, true},  {1, 299, 165, true},  {1, 300, 165, false},
      {1, 250, 155, false}, {1, 250, 160, true},  {1, 250, 170, true},  {1, 250, 175, false},
      {2, 200, 265, false}, {2, 201, 265, true},  {2, 299, 265, true},  {2, 300, 265, false},
      {2, 250, 255, false}, {2, 250, 260, true},  {2, 250, 270, true},  {2, 250, 275, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eel " << c.eel << " at " << c.x << "," << c.y);
    SetUp();
    playerX = 200;
    if (c.eel == 1) {
      playerY = 160;
      eel1X = static_cast<int16_t>(c.x - 2);
      eel1Y = c.y;
    } else {
      playerY = 260;
      eel2X = static_cast<int16_t>(c.x + 2);
      eel2Y = c.y;
    }
    playerMode = 1;
    MoveEels(eel1X, eel1Y);
    EXPECT_EQ(playerMode, c.touches ? 3 : 1);
    const int16_t x = c.eel == 1 ? eel1X : eel2X;
    const int16_t putBack = c.eel == 1 ? 550 : 50;
    EXPECT_EQ(x, c.touches ? putBack : c.x);
    EXPECT_EQ(c.eel == 1 ? eel1Y : eel2Y, c.y);  // a contact leaves the depth alone
  }
}

TEST_F(Eels, ContactWhileSinkingStillPutsTheEelBack) {
  playerMode = 3;
  playerX = 250;
  playerY = 145;
  eel1X = 298;
  MoveEels(eel1X, eel1Y);
  EXPECT_EQ(eel1X, 550);
  EXPECT_EQ(playerMode, 3);
}

TEST_F(Eels, SinkingSubmarineAtAnEelsDepthKeepsPuttingItBack) {
  // Level 11: 12 pixels a call, so 550 moves to 562, still inside a submarine at 500..600.
  currentLevel = levelTable[10];
  playerX = 500;
  playerMode = 3;
  eel1X = 550;
  eel1Y = 170;
  eel2X = 60;
  eel2Y = 250;
  for (int16_t y = 160; y <= 170; ++y) {  // the submarine sinks a pixel a call past the eel
    playerY = y;
    MoveEels(eel1X, eel1Y);
    EXPECT_EQ(eel1X, 550) << "playerY " << y;
  }
  playerY = 171;
  MoveEels(eel1X, eel1Y);
  EXPECT_EQ(eel1X, 562);

  // Eel 2 likewise at 50, with 38 still inside a submarine at 0..100.
  playerX = 0;
  eel2X = 50;
  eel2Y = 250;
  for (int16_t y = 240; y <= 250; ++y) {
    playerY = y;
    MoveEels(eel1X, eel1Y);
    EXPECT_EQ(eel2X, 50) << "playerY " << y;
  }
  playerY = 251;
  MoveEels(eel1X, eel1Y);
  EXPECT_EQ(eel2X, 38);
}

// ---- Colour and drawing ----

TEST_F(Eels, ColourFollowsFrameCountModSixteen) {
  struct Case {
    int frameCount;
  };
  const Case cases[] = {{0}, {1}, {5}, {9}, {15}, {16}, {17}, {31}, {255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frameCount " << c.frameCount);
    SetUp();
    frameCount = static_cast<uint8_t>(c.frameCount);
    const int want = c.frameCount % 16;
    PaintPage(static_cast<uint8_t>((want + 1) % 16));
    eel1X = 300;
    eel1Y = 150;
    eel2X = 400;
    eel2Y = 250;
    MoveEels(eel1X, eel1Y);
    // Eel 1's body at its frame-start place, and both heads.
    EXPECT_EQ(Pixel(275, 150), want);
    EXPECT_EQ(Pixel(300, 150), want);
    EXPECT_EQ(Pixel(325, 150), want);
    EXPECT_EQ(Pixel(326, 150), want);  // the head reaches past the body's end
    EXPECT_EQ(Pixel(374, 250), want);
    EXPECT_EQ(Pixel(376, 250), want);
    // Eel 2's body is not drawn by this call.
    EXPECT_EQ(Pixel(400, 250), (want + 1) % 16);
  }
}

TEST_F(Eels, SecondCallDrawsEelTwosBodyAfterTheFirstMove) {
  frameCount = 4;
  PaintPage(1);
  MoveEels(eel1X, eel1Y);  // eel 2 moves from 300 to 298
  MoveEels(eel2X, eel2Y);
  EXPECT_EQ(Pixel(298 - 25, 280), 4);
  EXPECT_EQ(Pixel(298 + 25, 280), 4);
  EXPECT_EQ(Pixel(298 + 27, 280), 1);
}

}  // namespace
