// game_rules_test.cpp -- the per-frame rules: pursuit, enemy torpedoes, bounds, air and its buzz.
#include <gtest/gtest.h>

#include "game/game.h"
#include "services/crt.h"
#include "support/play_screen.h"

namespace {

using namespace game;

// Calls ApplyRules directly, one call for one frame, without the loop. The start position is under
// water and inside the bounds, so neither the bounds nor the refill interferes until a test moves
// the submarine.
class Rules : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    SetStartValues();
    playerX = 300;
    playerY = 200;
  }
};

TEST_F(Rules, PursuitMovesEachEnemyTowardsThePlayer) {
  struct Case {
    const char* name;
    int16_t player, e1, e2, e3;
    int16_t w1, w2, w3;
  };
  // Enemies 1 and 2 move by one, enemy 3 by two. The step right comes first and the test for a
  // step left sees its result: enemy 3 at 299 goes to 301, is then beyond 300 and returns to 299.
  const Case cases[] = {
      {"from the left", 300, 100, 290, 200, 101, 291, 202},
      {"from the right", 300, 400, 310, 500, 399, 309, 498},
      {"level with the player", 300, 300, 300, 300, 300, 300, 300},
      {"enemy 3 one short: steps past and back", 300, 299, 299, 299, 300, 300, 299},
      {"enemy 3 one beyond: settles left of it", 300, 301, 301, 301, 300, 300, 299},
      {"enemy 3 two short", 300, 298, 298, 298, 299, 299, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playerX = c.player;
    enemy1X = c.e1;
    enemy2X = c.e2;
    enemy3X = c.e3;
    ApplyRules();
    EXPECT_EQ(enemy1X, c.w1);
    EXPECT_EQ(enemy2X, c.w2);
    EXPECT_EQ(enemy3X, c.w3);
  }
}

TEST_F(Rules, EnemyTorpedoesFlyByTheSharedFacing) {
  struct Case {
    uint8_t facing;
    int dx;
  };
  const Case cases[] = {{1, 5}, {2, -5}, {0, 0}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.facing});
    // Slots 1 to 3 fly. Slots 0, 4 and 5 hold values that must stay, which would show a loop that
    // runs too far.
    enemyTorpX = {7, 100, 200, 300, 400, 500};
    enemyTorpY = {7, 125, 325, 225, 9, 9};
    enemyFacing = c.facing;
    ApplyRules();
    EXPECT_EQ(enemyTorpX, (std::array<int16_t, 6>{7, static_cast<int16_t>(100 + c.dx),
                                                  static_cast<int16_t>(200 + c.dx),
                                                  static_cast<int16_t>(300 + c.dx), 400, 500}));
    EXPECT_EQ(enemyTorpY, (std::array<int16_t, 6>{7, 125, 325, 225, 9, 9}));
  }
}

TEST_F(Rules, TorpedoFlightWrapsAt16Bits) {
  // 32765 + 5 = 32770, which as a signed 16-bit number is 32770 - 65536 = -32766.
  enemyTorpX[1] = 32765;
  enemyFacing = 1;
  ApplyRules();
  EXPECT_EQ(enemyTorpX[1], -32766);
}

TEST_F(Rules, BoundsOfThePlayersSubmarine) {
  struct Case {
    int16_t x, y, wantX, wantY;
  };
  // x is held in 15 to 525 and y in 100 to 340, ends included, independently of each other:
  // 530,343 is corrected in both.
  const Case cases[] = {
      {526, 200, 525, 200}, {525, 200, 525, 200}, {14, 200, 15, 200}, {-3000, 200, 15, 200},
      {300, 99, 300, 100},  {300, 97, 300, 100},  {300, 341, 300, 340}, {300, 343, 300, 340},
      {530, 343, 525, 340}, {10, 97, 15, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    playerX = c.x;
    playerY = c.y;
    ApplyRules();
    EXPECT_EQ(playerX, c.wantX);
    EXPECT_EQ(playerY, c.wantY);
  }
}

TEST_F(Rules, AirAndItsBuzz) {
  struct Case {
    const char* name;
    int16_t y;
    uint8_t oxygen, tick, lives;
    uint8_t wantOxygen, wantTick, wantLives;
    unsigned wantTone;
  };
  // Under water oxygenTick counts to 10, and the next frame sets it to 0 and takes one air. Air 1
  // thus runs out, which costs a life and refills to 100; lives at 0 stays there instead of
  // wrapping to 255.
  const Case cases[] = {
      {"surface, refilling", 100, 99, 4, 10, 100, 4, 10, 50},
      {"surface, low", 100, 1, 0, 10, 2, 0, 10, 50},
      {"surface, full: silent", 100, 100, 7, 10, 100, 7, 10, 0},
      {"driven above the surface: back to 100 and refilling", 97, 50, 3, 10, 51, 3, 10, 50},
      {"under water, counting", 101, 80, 5, 10, 80, 6, 10, 0},
      {"under water, the 11th frame uses air", 200, 80, 10, 10, 79, 0, 10, 0},
      {"under water, out of air: a life for full air", 200, 1, 10, 10, 100, 0, 9, 0},
      {"out of air with the last life", 200, 1, 10, 1, 100, 0, 0, 0},
      {"out of air with no life left: stays at 0", 200, 1, 10, 0, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears a tone left by the row before, so a wantTone of 0 means that this call started none.
    NoSound();
    playerY = c.y;
    oxygen = c.oxygen;
    oxygenTick = c.tick;
    lives = c.lives;
    ApplyRules();
    EXPECT_EQ(oxygen, c.wantOxygen);
    EXPECT_EQ(oxygenTick, c.wantTick);
    EXPECT_EQ(lives, c.wantLives);
    EXPECT_EQ(crt::CurrentTone(), c.wantTone);
    EXPECT_EQ(playerMode, 1) << "running out of air does not sink the submarine";
  }
}

TEST_F(Rules, FullAirLasts1100FramesUnderWater) {
  oxygen = 100;
  oxygenTick = 0;
  // One air lasts 11 frames. After 1099 frames 99 are used up (1089 frames) and the tick stands at
  // 10, so frame 1100 takes the last one and a life.
  for (int frame = 1; frame <= 1099; ++frame) {
    ApplyRules();
    if (frame == 11) {
      EXPECT_EQ(oxygen, 99);
    }
  }
  EXPECT_EQ(oxygen, 1);
  EXPECT_EQ(lives, 10);
  ApplyRules();
  EXPECT_EQ(oxygen, 100);
  EXPECT_EQ(lives, 9);
}

TEST_F(Rules, SinkingRunsWhileHitAndUsesAir) {
  playerMode = 3;
  playerY = 200;
  // With the tick at 10 this very call takes air, which shows the air rule running in the same
  // frame as the sinking.
  oxygenTick = 10;
  oxygen = 30;
  ApplyRules();
  EXPECT_EQ(playerY, 205);
  EXPECT_EQ(key, '1');
  EXPECT_EQ(oxygen, 29);
}

// The seed comes from the time of day in every frame, after the sinking and before the air.
TEST_F(Rules, ReseedsFromTheTimeOfDay) {
  crt::SetTimeSource([](void*) { return crt::TimeOfDay{1, 2, 3, 4}; }, nullptr);
  crt::SetRandSeed(999);
  ApplyRules();
  // The exact match also means that ApplyRules draws no random number after reseeding.
  EXPECT_EQ(crt::RandSeed(), crt::SeedFromTime({1, 2, 3, 4}));
  crt::SetTimeSource(nullptr, nullptr);
}

}  // namespace
