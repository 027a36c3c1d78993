// actors_player_test.cpp -- the player's submarine: turn, launch, flight, hits, and its drawing.
#include <gtest/gtest.h>

#include "game/actors.h"
#include "game/state.h"
#include "services/crt.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

using kortest::PaintPage;
using kortest::Pixel;

// The base SetUp comes first, then the start values, and the parking last so that no start
// position replaces it. An enemy at -1000 has its hit box between -1000 and -900. Tests that loop
// over cases don't run SetUp again for each row, so state carries over and a row must set whatever
// it depends on.
class PlayerSub : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    SetStartValues();
    // Enemies parked where no torpedo of these tests passes.
    enemy1X = enemy2X = enemy3X = -1000;
    enemy1Y = enemy2Y = enemy3Y = -1000;
  }
};

// Key 75 gives mode 2 and key 77 mode 1 whatever the mode was, so even 3 is overwritten. Other
// keys leave the mode as it is.
TEST_F(PlayerSub, TurnKeysSetTheFacingInEveryModeAndUndoAContact) {
  struct Case {
    uint8_t modeBefore;
    char keyHeld;
    uint8_t modeAfter;
  };
  const Case cases[] = {
      {1, 75, 2}, {2, 77, 1}, {3, 77, 1}, {3, 75, 2}, {3, 0, 3}, {3, 32, 3}, {1, 72, 1}, {2, 80, 2},
  };
  for (const Case& c : cases) {
    playerMode = c.modeBefore;
    key = c.keyHeld;
    UpdatePlayerSub(200, 200);
    EXPECT_EQ(playerMode, c.modeAfter) << "mode " << int{c.modeBefore} << " key " << int{c.keyHeld};
  }
}

// The order of the two calls matters: the enemy's update sets mode 3, and the player's update,
// running after it, replaces that with the facing of the held key.
TEST_F(PlayerSub, HeldTurnKeyUndoesAnEnemyContactOfTheSameFrame) {
  playerX = 200;
  playerY = 200;
  key = 77;
  UpdateEnemySub(200, 200, 1);  // level with the player: a body contact
  // Without this check the test could pass with no contact at all, since the mode is already 1 at
  // the start.
  ASSERT_EQ(playerMode, 3);
  UpdatePlayerSub(playerX, playerY);
  EXPECT_EQ(playerMode, 1);
}

// A torpedo is free strictly below 0 or above 650, judged before the flight step: from -1 with
// direction 1, flying first would give 9 and block the launch. The new direction comes from the
// mode, not from the old direction.
TEST_F(PlayerSub, LaunchOnlyFromAFreeTorpedoAndNotWhileSinking) {
  struct Case {
    const char* name;
    uint8_t mode;
    int16_t torpX;
    uint8_t dirBefore;
    bool launches;
  };
  const Case cases[] = {
      {"first Space of the game", 1, -100, 0, true},
      {"just below 0", 1, -1, 1, true},
      {"exactly 0 is in flight", 1, 0, 1, false},
      {"exactly 650 is in flight", 2, 650, 2, false},
      {"just above 650", 2, 651, 1, true},
      {"facing left", 2, -100, 0, true},
      {"sinking", 3, -100, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Silences the tone of an earlier row's launch, which would otherwise spoil the check for 0 in
    // a row that must not launch.
    crt::Reset();
    playerMode = c.mode;
    torpedoX = c.torpX;
    torpedoY = 7;
    torpedoDir = c.dirBefore;
    key = 32;
    UpdatePlayerSub(200, 150);
    if (c.launches) {
      const bool right = c.mode == 1;
      EXPECT_EQ(torpedoDir, right ? 1 : 2);
      // Facing right the nose is at 200 + 100, and a step of 10 gives 310; facing left it is at
      // 200, giving 190.
      EXPECT_EQ(torpedoX, right ? 310 : 190);  // from the nose, then one step of flight
      EXPECT_EQ(torpedoY, 155);
      EXPECT_EQ(key, '1');
      EXPECT_EQ(crt::CurrentTone(), 500u);
    } else {
      // torpedoX is not compared here because a torpedo in flight still moves, for example from 0
      // to 10.
      EXPECT_EQ(key, 32);
      EXPECT_EQ(torpedoY, 7);
      EXPECT_EQ(torpedoDir, c.dirBefore);
      EXPECT_EQ(crt::CurrentTone(), 0u);
    }
  }
}

// The key stays 32 until a launch replaces it with '1', so a Space pressed too early waits for the
// torpedo to become free.
TEST_F(PlayerSub, SpaceHeldInFlightLaunchesInTheFirstFreeFrame) {
  torpedoDir = 1;
  torpedoX = 630;
  torpedoY = 10;
  key = 32;
  UpdatePlayerSub(100, 200);  // 630 -> 640
  UpdatePlayerSub(100, 200);  // 640 -> 650
  UpdatePlayerSub(100, 200);  // 650 is still in flight -> 660
  EXPECT_EQ(torpedoX, 660);
  EXPECT_EQ(key, 32);
  UpdatePlayerSub(100, 200);  // free: launched
  EXPECT_EQ(torpedoX, 210);
  EXPECT_EQ(torpedoY, 205);
  EXPECT_EQ(key, '1');
  UpdatePlayerSub(100, 200);  // "1" ended the Space: just flight
  EXPECT_EQ(torpedoX, 220);
}

// 32765 + 10 is 32775, which less 65536 is -32761. That position counts as free, yet without Space
// the torpedo just keeps flying.
TEST_F(PlayerSub, TorpedoFliesOnForeverWrappingIn16Bits) {
  torpedoDir = 1;
  torpedoX = 32765;
  UpdatePlayerSub(100, 200);
  EXPECT_EQ(torpedoX, -32761);
  torpedoDir = 2;
  torpedoX = -32764;
  UpdatePlayerSub(100, 200);
  EXPECT_EQ(torpedoX, 32762);
  playerMode = 3;  // still flies while sinking
  UpdatePlayerSub(100, 200);
  EXPECT_EQ(torpedoX, 32752);
}

// A hit needs x < tx < x + 100 and y < ty < y + 10, and enemyFacing must be 1 or 2; with 0 or 3
// nothing happens. Only x positions change: the enemy's own torpedo goes to its new x plus 10 for
// facing 2, plus 90 for facing 1.
TEST_F(PlayerSub, HitBoxIsStrictAndTheSharedFacingThrowsTheEnemy) {
  // Enemy 3 at (300, 220); the torpedo stands still (never launched) at the probe point.
  struct Case {
    int16_t tx, ty;
    uint8_t facing;
    bool hit;
  };
  const Case cases[] = {
      {301, 221, 2, true},  {399, 229, 2, true},  {300, 225, 2, false}, {400, 225, 2, false},
      {350, 220, 2, false}, {350, 230, 2, false}, {350, 225, 1, true},  {301, 229, 1, true},
      {350, 225, 0, false}, {350, 225, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty << " facing " << int{c.facing});
    score = 0;
    enemy3X = 300;
    enemy3Y = 220;
    enemyTorpX[3] = 77;
    enemyTorpY[3] = 66;
    enemyFacing = c.facing;
    torpedoDir = 0;
    torpedoX = c.tx;
    torpedoY = c.ty;
    UpdatePlayerSub(100, 150);
    if (!c.hit) {
      EXPECT_EQ(enemy3X, 300);
      EXPECT_EQ(score, 0);
      EXPECT_EQ(torpedoX, c.tx);
      continue;
    }
    const bool thrownRight = c.facing == 2;
    EXPECT_EQ(enemy3X, thrownRight ? 530 : 0);
    EXPECT_EQ(torpedoX, thrownRight ? 650 : 0);
    EXPECT_EQ(enemyTorpX[3], thrownRight ? 540 : 90);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(enemy3Y, 220);
    EXPECT_EQ(enemyTorpY[3], 66);
    EXPECT_EQ(torpedoY, c.ty);
    EXPECT_EQ(torpedoDir, 0);
  }
}

// Enemies are tested in ascending order against the torpedo's current x, so a hit on enemy 1 can
// carry it into a later one: 600 < 650 < 700. The final 650 also shows that flight comes before
// the hit tests, as a later step would leave 640.
TEST_F(PlayerSub, OneTorpedoHitsSeveralEnemiesInAFrame) {
  // Facing 2 sets the torpedo to 650, right inside an enemy at 600 of the same depth.
  enemyFacing = 2;
  enemy1X = 300, enemy1Y = 220;
  enemy2X = 600, enemy2Y = 220;
  torpedoDir = 2;
  torpedoX = 360;
  torpedoY = 225;
  UpdatePlayerSub(100, 150);
  EXPECT_EQ(enemy1X, 530);
  EXPECT_EQ(enemy2X, 530);
  EXPECT_EQ(enemyTorpX[1], 540);
  EXPECT_EQ(enemyTorpX[2], 540);
  EXPECT_EQ(score, 200);
  EXPECT_EQ(torpedoX, 650);

  // Facing 1 sets it to 0, inside an enemy that reaches over the left edge.
  score = 0;
  enemyFacing = 1;
  enemy1X = 300, enemy1Y = 220;
  enemy3X = -50, enemy3Y = 220;
  enemy2X = -1000;
  torpedoDir = 1;
  torpedoX = 340;
  UpdatePlayerSub(100, 150);
  EXPECT_EQ(enemy1X, 0);
  EXPECT_EQ(enemy3X, 0);
  EXPECT_EQ(score, 200);
  EXPECT_EQ(torpedoX, 0);
}

// Adding 100 to INT32_MAX - 50 would overflow a signed integer, so the sum is capped.
TEST_F(PlayerSub, ScoreHoldsAtTheLargestValue) {
  score = INT32_MAX - 50;
  enemyFacing = 2;
  enemy1X = 300, enemy1Y = 220;
  torpedoX = 350;
  torpedoY = 225;
  UpdatePlayerSub(100, 150);
  EXPECT_EQ(score, INT32_MAX);
}

TEST_F(PlayerSub, DrawingExtentsAndColoursForBothFacings) {
  PaintPage(0);
  DrawPlayerSubRight(200, 150);
  kortest::ExpectPixels({{200, 150, 7}, {199, 155, 0}, {250, 155, 7}, {250, 160, 7}, {250, 161, 0},
                         {300, 155, 7}, {307, 155, 7}, {308, 155, 0},  // nose 7 beyond the body
                         {255, 145, 7}, {255, 144, 0},                 // tower 5 above
                         {240, 149, 0}, {270, 149, 0},
                         // the tower's crossed outline: two triangles, not a trapezoid
                         {255, 147, 7}, {246, 147, 0}, {264, 147, 0}},
                        "right");
  // The left figure mirrors the right one about x 250: nose 307 becomes 193 and tower top 255
  // becomes 245. Without repainting, the right figure's nose would still colour 301.
  PaintPage(0);
  DrawPlayerSubLeft(200, 150);
  kortest::ExpectPixels({{300, 150, 7}, {301, 155, 0}, {250, 155, 7}, {200, 155, 7}, {193, 155, 7},
                         {192, 155, 0}, {245, 145, 7}, {245, 144, 0}, {250, 161, 0}, {245, 147, 7},
                         {236, 147, 0}, {254, 147, 0}},
                        "left");
}

TEST_F(PlayerSub, TorpedoLineIsDrawnWhereItStoodBeforeTheMove) {
  // Facing right the line runs right of torpedoX; after a turn it runs left, the flight unchanged.
  torpedoDir = 1;
  torpedoX = 400;
  torpedoY = 250;
  PaintPage(0);
  UpdatePlayerSub(100, 150);
  EXPECT_EQ(Pixel(399, 250), 0);
  EXPECT_EQ(Pixel(400, 250), 15);
  EXPECT_EQ(Pixel(410, 250), 15);
  EXPECT_EQ(Pixel(411, 250), 0);
  EXPECT_EQ(torpedoX, 410);

  // The turn counts within the same call, so the line runs from 410 back to 400 and covers the
  // same pixels as before. torpedoDir stays 1, hence 420.
  key = 75;
  PaintPage(0);
  UpdatePlayerSub(100, 150);
  EXPECT_EQ(Pixel(400, 250), 15);
  EXPECT_EQ(Pixel(410, 250), 15);
  EXPECT_EQ(Pixel(411, 250), 0);
  EXPECT_EQ(torpedoX, 420);

  // A launch frame shows no line at the launch point yet; the next frame shows it 10 on.
  key = 77;
  // Facing right has to be restored in a call of its own, because key holds one value and the
  // launch needs 32.
  UpdatePlayerSub(100, 150);
  torpedoX = -100;
  key = 32;
  PaintPage(0);
  UpdatePlayerSub(100, 150);
  // The submarine's nose ends at 207, so only a line from the launch point, 200 to 210, could
  // colour this pixel.
  EXPECT_EQ(Pixel(209, 155), 0);
  PaintPage(0);
  UpdatePlayerSub(100, 150);
  EXPECT_EQ(Pixel(210, 155), 15);
  EXPECT_EQ(Pixel(220, 155), 15);
}

// No turn key is held, as one would end mode 3. The probes lie inside the body and on the
// torpedo's line, which would include x 400 for either facing.
TEST_F(PlayerSub, NothingIsDrawnWhileSinking) {
  playerMode = 3;
  torpedoX = 400;
  torpedoY = 250;
  PaintPage(0);
  UpdatePlayerSub(200, 150);
  EXPECT_EQ(Pixel(250, 155), 0);
  EXPECT_EQ(Pixel(400, 250), 0);
}

}  // namespace
