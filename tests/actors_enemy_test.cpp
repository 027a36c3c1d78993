// actors_enemy_test.cpp -- enemy submarines: facing, torpedo relaunch and hold, contacts, drawing.
#include <gtest/gtest.h>

#include "game/actors.h"
#include "game/state.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

class EnemySub : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    SetStartValues();
  }
  // Every enemy torpedo far from the player and from both screen edges.
  static void ParkTorpedoes() {
    for (int j = 1; j <= 3; ++j) {
      enemyTorpX[j] = 400;
      enemyTorpY[j] = -500;
    }
  }
};

TEST_F(EnemySub, FirstFrameRelaunchesAllThreeTorpedoesFromTheirNoses) {
  UpdateEnemySub(enemy1X, enemy1Y, 1);
  UpdateEnemySub(enemy2X, enemy2Y, 2);
  UpdateEnemySub(enemy3X, enemy3Y, 3);
  EXPECT_EQ(enemyFacing, 2);
  EXPECT_EQ(playerMode, 1);
  const int16_t want[4][2] = {{0, 0}, {100, 125}, {600, 325}, {300, 225}};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(enemyTorpX[j], want[j][0]) << "torpedo " << j;
    EXPECT_EQ(enemyTorpY[j], want[j][1]) << "torpedo " << j;
  }
}

TEST_F(EnemySub, FacingAndTorpedoHoldByTheDistanceToThePlayer) {
  struct Case {
    int16_t x, p;
    uint8_t facingBefore, facingAfter;
    bool held;
    int16_t heldX;
  };
  const Case cases[] = {
      {200, 201, 2, 1, true, 290},     {200, 299, 2, 1, true, 290},
      {200, 300, 2, 1, false, 0},      {200, 500, 2, 1, false, 0},
      {201, 200, 1, 2, true, 211},     {299, 200, 1, 2, true, 309},
      {300, 200, 1, 2, false, 0},      {200, 200, 1, 1, false, 0},
      {200, 200, 2, 2, false, 0},      {200, 200, 0, 0, false, 0},
      // x + 100 wraps past 32767, so the player is not "within" the body.
      {32700, 32750, 2, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " player " << c.p);
    ParkTorpedoes();
    playerX = c.p;
    playerY = 100;
    playerMode = 1;
    enemyFacing = c.facingBefore;
    UpdateEnemySub(c.x, 250, 2);
    EXPECT_EQ(enemyFacing, c.facingAfter);
    EXPECT_EQ(enemyTorpX[2], c.held ? c.heldX : 400);
    EXPECT_EQ(enemyTorpY[2], c.held ? 255 : -500);
    EXPECT_EQ(playerMode, 1);
  }
}

TEST_F(EnemySub, RelaunchPastTheEdgeOnTheSideItFaces) {
  struct Case {
    int16_t x, p, tx;
    int16_t txAfter, tyAfter;
  };
  const Case cases[] = {
      {100, 400, 630, 200, 205},  // facing right, at the edge: from the nose
      {100, 400, 629, 629, -5},   // not yet
      {100, 400, -50, -50, -5},   // flown off the other side: no relaunch facing right
      {300, 100, 0, 300, 205},    // facing left, at 0
      {300, 100, 1, 1, -5},
      {300, 100, 700, 700, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " torpedo " << c.tx);
    playerX = c.p;
    playerY = 100;
    enemyTorpX[1] = c.tx;
    enemyTorpY[1] = -5;
    UpdateEnemySub(c.x, 200, 1);
    EXPECT_EQ(enemyTorpX[1], c.txAfter);
    EXPECT_EQ(enemyTorpY[1], c.tyAfter);
  }
}

TEST_F(EnemySub, LevelWithThePlayerUsesTheFacingLeftByTheCallBefore) {
  // Enemy 1 faces left; enemy 2, level with the player, is drawn left too and relaunches at 0.
  playerX = 200;
  playerY = 100;
  enemyTorpX[2] = 0;
  enemyTorpY[2] = 0;
  UpdateEnemySub(500, 300, 1);
  ASSERT_EQ(enemyFacing, 2);
  UpdateEnemySub(200, 320, 2);
  EXPECT_EQ(enemyFacing, 2);
  EXPECT_EQ(enemyTorpX[2], 200);
  EXPECT_EQ(enemyTorpY[2], 325);
}

TEST_F(EnemySub, BodyContactBoundsAreStrict) {
  // Enemy at (200, 200). Sideways offsets of 95 keep the held torpedo out of the player's box.
  struct Case {
    int16_t p, q;
    bool contact;
  };
  const Case cases[] = {
      {295, 195, true},  {295, 205, true},  {105, 195, true},  {105, 205, true},
      {295, 200, true},  {105, 200, true},  {200, 205, true},  {200, 200, true},
      {200, 195, true},  // level in x, enemy lower: decided to touch as well
      {300, 200, false}, {100, 200, false}, {295, 190, false}, {295, 210, false},
      {105, 190, false}, {105, 210, false}, {200, 190, false}, {200, 210, false},
      {201, 191, true},  {199, 209, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.p << "," << c.q);
    ParkTorpedoes();
    playerX = c.p;
    playerY = c.q;
    playerMode = 2;
    enemyFacing = 1;
    UpdateEnemySub(200, 200, 3);
    EXPECT_EQ(playerMode, c.contact ? 3 : 2);
  }
}

TEST_F(EnemySub, EveryCallTestsAllThreeTorpedoesWithStrictBounds) {
  // The player at (200, 200); enemy 1 far away, the probe torpedo in slot 2 or 3.
  struct Case {
    int16_t tx, ty;
    bool contact;
  };
  const Case cases[] = {
      {201, 201, true},  {299, 209, true},  {250, 205, true},  {200, 205, false},
      {300, 205, false}, {250, 200, false}, {250, 210, false},
  };
  for (uint8_t slot = 2; slot <= 3; ++slot) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "slot " << int{slot} << " at " << c.tx << "," << c.ty);
      ParkTorpedoes();
      enemyTorpX[slot] = c.tx;
      enemyTorpY[slot] = c.ty;
      playerX = 200;
      playerY = 200;
      playerMode = 1;
      UpdateEnemySub(600, 120, 1);
      EXPECT_EQ(playerMode, c.contact ? 3 : 1);
    }
  }
}

TEST_F(EnemySub, HeldTorpedoTouchesAPlayerLevelInDepth) {
  // The hold puts the torpedo at x + 90, y + 5: inside a player 1..89 pixels to the right.
  ParkTorpedoes();
  playerX = 250;
  playerY = 200;
  UpdateEnemySub(200, 200, 1);
  EXPECT_EQ(enemyTorpX[1], 290);
  EXPECT_EQ(playerMode, 3);
}

TEST_F(EnemySub, DrawnInDarkGreyWithItsTorpedoLine) {
  ParkTorpedoes();
  playerX = 500;
  playerY = 100;
  enemyTorpX[1] = 350;
  enemyTorpY[1] = 300;
  kortest::PaintPage(0);
  UpdateEnemySub(100, 200, 1);  // facing right
  kortest::ExpectPixels({{100, 200, 8}, {150, 205, 8}, {207, 205, 8}, {208, 205, 0}, {155, 195, 8},
                         {155, 194, 0}, {350, 300, 15}, {360, 300, 15}, {349, 300, 0}, {361, 300, 0}},
                        "right");
  playerX = 0;
  kortest::PaintPage(0);
  UpdateEnemySub(100, 200, 1);  // facing left
  kortest::ExpectPixels({{200, 200, 8}, {93, 205, 8}, {92, 205, 0}, {145, 195, 8}, {145, 194, 0},
                         {340, 300, 15}, {350, 300, 15}, {351, 300, 0}, {339, 300, 0}},
                        "left");
}

}  // namespace
