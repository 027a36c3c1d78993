// actors_sinking_test.cpp -- the sinking figure, its fall and the respawn.
#include <gtest/gtest.h>

#include <vector>

#include "game/actors.h"
#include "game/state.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

// Follows the submarine from the start of its sinking to the respawn, and checks the figure drawn
// on the way. Each update in mode 3 draws at the current depth, falls 5 pixels and replaces the
// held key; once the new depth is 340 or more, the same call also respawns the submarine. Tests
// step this through the shared game variables and count calls until the mode leaves 3.
class Sinking : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    SetStartValues();
  }
};

// Runs the sinking as the per-frame rules do, one call per frame while the mode is 3.
std::vector<int16_t> SinkToTheBed() {
  std::vector<int16_t> drawnAt;
  while (playerMode == 3 && drawnAt.size() < 1000) {
    // Recorded before the call, because the update draws here first and then changes playerY.
    drawnAt.push_back(playerY);
    key = 27;  // a key read meanwhile must not survive the frame
    UpdateSinking();
    // A non-fatal check, since the fatal kind needs a function that returns void.
    EXPECT_EQ(key, '1');
  }
  return drawnAt;
}

TEST_F(Sinking, FromTheSurfaceTakes48FramesThenRespawns) {
  playerMode = 3;
  playerX = 222;
  playerY = 100;
  lives = 5;
  oxygen = 40;
  const auto drawnAt = SinkToTheBed();
  // Depths 100, 105 and so on up to 335 make 235 / 5 + 1 = 48 frames; 335 falls to 340 and ends
  // it.
  ASSERT_EQ(drawnAt.size(), 48u);
  EXPECT_EQ(drawnAt.front(), 100);
  EXPECT_EQ(drawnAt.back(), 335);
  EXPECT_EQ(playerMode, 1);
  EXPECT_EQ(playerX, 100);
  EXPECT_EQ(playerY, 150);
  EXPECT_EQ(lives, 4);
  EXPECT_EQ(oxygen, 100);
}

TEST_F(Sinking, FallLengthByStartDepth) {
  struct Case {
    int16_t startY;
    size_t frames;
  };
  // The limit is tested after the fall: 335 reaches 340 at once, while 334 only reaches 339 and
  // needs a second frame.
  const Case cases[] = {{340, 1}, {336, 1}, {335, 1}, {334, 2}, {200, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startY);
    playerMode = 3;
    playerY = c.startY;
    lives = 3;
    std::vector<int16_t> drawnAt;
    while (playerMode == 3 && drawnAt.size() < 10000) {
      drawnAt.push_back(playerY);
      UpdateSinking();
    }
    EXPECT_EQ(drawnAt.size(), c.frames);
    EXPECT_EQ(playerY, 150);
    EXPECT_EQ(lives, 2);
  }
}

TEST_F(Sinking, KeyIsConsumedAndOnlyTheRespawnFrameEndsIt) {
  playerMode = 3;
  playerY = 200;
  lives = 7;
  key = 77;
  UpdateSinking();
  EXPECT_EQ(key, '1');
  EXPECT_EQ(playerMode, 3);
  EXPECT_EQ(playerY, 205);
  EXPECT_EQ(lives, 7);
}

// Depth 340 makes the very first call the respawn. Lives must stop at 0 instead of going below it,
// and enemies, torpedoes, score and time must carry on as they were.
TEST_F(Sinking, RespawnWithNoLivesLeftStaysAtZeroAndTouchesNothingElse) {
  playerMode = 3;
  playerY = 340;
  lives = 0;
  score = 1234;
  torpedoX = 420;
  torpedoDir = 2;
  enemy2X = 77;
  enemyTorpX[2] = 88;
  timeLeft = 12;
  para1Y = 50;
  UpdateSinking();
  EXPECT_EQ(lives, 0);
  EXPECT_EQ(playerMode, 1);
  EXPECT_EQ(score, 1234);
  EXPECT_EQ(torpedoX, 420);
  EXPECT_EQ(torpedoDir, 2);
  EXPECT_EQ(enemy2X, 77);
  EXPECT_EQ(enemyTorpX[2], 88);
  EXPECT_EQ(timeLeft, 12);
  EXPECT_EQ(para1Y, 50);
}

TEST_F(Sinking, FigureShapesAndColours) {
  // Page colour 1 differs from the black slit, so the slit's pixels count as drawn and not as
  // gaps.
  kortest::PaintPage(1);
  playerMode = 3;
  playerX = 200;
  playerY = 150;
  UpdateSinking();
  kortest::ExpectPixels({
      {200, 150, 7, "body top left"},     {215, 150, 7, "body top right"},
      {216, 170, 1, "right of body"},     {199, 170, 1, "left of body"},
      {201, 170, 7, "body"},              {202, 160, 1, "pinched in left"},
      {203, 160, 7, "pinch left edge"},   {214, 160, 1, "pinched in right"},
      {213, 160, 7, "pinch right edge"},  {200, 155, 7, "shoulder"},
      {204, 148, 7, "cap left"},          {211, 148, 7, "cap right"},
      {203, 148, 1, "left of cap"},       {212, 148, 1, "right of cap"},
      {204, 147, 1, "above cap"},         {207, 148, 7, "cap above the slit"},
      {207, 150, 0, "slit top"},          {208, 157, 0, "slit bottom"},
      {206, 152, 7, "beside the slit"},   {209, 152, 7, "other side"},
      {207, 158, 7, "below the slit"},    {207, 185, 8, "diamond centre"},
      {204, 185, 8, "diamond left tip"},  {210, 185, 8, "diamond right tip"},
      {207, 180, 8, "diamond top"},       {207, 190, 8, "diamond bottom"},
      {204, 181, 7, "beside diamond"},    {207, 220, 7, "oval bottom"},
      {207, 221, 1, "below the oval"},    {193, 215, 1, "left of the oval"},
      {200, 215, 7, "oval left"},
  });
}

}  // namespace
