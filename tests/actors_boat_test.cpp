// actors_boat_test.cpp -- the sailboat's path, its turns, its figure and its two ramming tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/actors.h"
#include "game/state.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

constexpr uint8_t kSea = 1;

using kortest::Pixel;

class Boat : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    playerX = -1000;  // out of reach unless a test moves it
    playerY = 200;
    playerMode = 1;
    lives = 10;
    oxygen = 50;
    kortest::PaintPage(kSea);
  }
  void ExpectFigure(uint8_t dir, int side);
  void ExpectRam(uint8_t dir, int16_t atX, int16_t atY, int test);
};

// ---- Path and turns ----

TEST_F(Boat, StartsRightFromTheLeftEdge) {
  UpdateBoat();
  EXPECT_EQ(boatDir, 1);
  EXPECT_EQ(boatX, 2);
}

TEST_F(Boat, PathStaysEvenBetween48And590AtFrameEnds) {
  int16_t low = 1000, high = -1000;
  int turnsRight = 0, turnsLeft = 0;
  uint8_t lastDir = 1;
  for (int frame = 0; frame < 3000; ++frame) {
    UpdateBoat();
    ASSERT_EQ(boatX % 2, 0) << "frame " << frame;
    if (frame > 30) {  // once it has left the start at 0
      low = std::min(low, boatX);
      high = std::max(high, boatX);
    }
    if (boatDir != lastDir) (boatDir == 2 ? turnsRight : turnsLeft)++;
    lastDir = boatDir;
  }
  EXPECT_EQ(low, 48);
  EXPECT_EQ(high, 590);
  EXPECT_GE(turnsRight, 4);
  EXPECT_GE(turnsLeft, 4);
}

TEST_F(Boat, RightTurnFrameShowsBothFigures) {
  boatX = 590;
  boatDir = 1;
  UpdateBoat();  // out to 592 sailing right, back to 590 sailing left
  EXPECT_EQ(boatX, 590);
  EXPECT_EQ(boatDir, 2);
  EXPECT_EQ(Pixel(592 - 30, 97), 0) << "hull sailing right at 592";
  EXPECT_EQ(Pixel(590 + 30, 97), 0) << "hull sailing left at 590";
}

TEST_F(Boat, LeftTurnFrameShowsOnlyTheRightFigure) {
  boatX = 48;
  boatDir = 2;
  UpdateBoat();  // turns at 48 and sails right to 50
  EXPECT_EQ(boatX, 50);
  EXPECT_EQ(boatDir, 1);
  EXPECT_EQ(Pixel(50 - 30, 97), 0);
  EXPECT_EQ(Pixel(50 + 30, 97), kSea);
  EXPECT_EQ(Pixel(48 + 30, 97), kSea);
}

TEST_F(Boat, NoTurnInsideThePath) {
  boatX = 588;
  boatDir = 1;
  UpdateBoat();
  EXPECT_EQ(boatX, 590);
  EXPECT_EQ(boatDir, 1);
  boatX = 50;
  boatDir = 2;
  UpdateBoat();
  EXPECT_EQ(boatX, 48);
  EXPECT_EQ(boatDir, 2);
}

// ---- The figure ----

// The figure with its bow at 300; side +1: it lies to the left of the bow (sailing right), -1:
// to its right. A fatal failure ends only this figure.
void Boat::ExpectFigure(uint8_t dir, int side) {
  boatDir = dir;
  boatX = dir == 1 ? 298 : 302;  // either way the bow ends at 300
  UpdateBoat();
  ASSERT_EQ(boatX, 300);
  const auto behind = [&](int d) { return 300 - side * d; };
  EXPECT_EQ(Pixel(behind(30), 97), 0) << "hull";
  EXPECT_EQ(Pixel(behind(45), 95), 0) << "hull by the stern";
  EXPECT_EQ(Pixel(behind(60), 97), kSea) << "nothing behind the stern";
  EXPECT_EQ(Pixel(behind(5), 97), kSea) << "the keel starts 10 behind the bow";
  for (int y = 86; y <= 89; ++y) {
    EXPECT_EQ(Pixel(behind(33), y), 7) << "mast at y " << y;
    EXPECT_EQ(Pixel(behind(34), y), 7) << "mast at y " << y;
    EXPECT_EQ(Pixel(behind(35), y), 7) << "mast at y " << y;
  }
  EXPECT_EQ(Pixel(behind(32), 88), kSea) << "the mast is 3 pixels wide";
  EXPECT_EQ(Pixel(behind(36), 88), kSea) << "the mast is 3 pixels wide";
  EXPECT_EQ(Pixel(behind(30), 80), 15) << "sail";
  EXPECT_EQ(Pixel(behind(34), 68), 15) << "the sail's upright edge";
  EXPECT_EQ(Pixel(behind(15), 70), kSea) << "outside the sail's slant";
}

TEST_F(Boat, HullMastAndSail) {
  struct Case {
    const char* what;
    uint8_t dir;
    int side;
  };
  const Case cases[] = {{"sailing right", 1, 1}, {"sailing left", 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ExpectFigure(c.dir, c.side);
  }
}

// Far outside its path the bow's sum wraps as on the game's 16-bit machine, and so do the
// figure's corners: the hull's then span the whole page. Nothing is drawn outside the hull's
// rows, the mast and sail lie far off the page, and the submarine far away is not rammed.
TEST_F(Boat, FarOffThePageItsSumsWrap) {
  struct Case {
    const char* what;
    int16_t x;
    uint8_t dir;
    int16_t wantX;
  };
  const Case cases[] = {
      {"sailing right past the largest position", 32766, 1, -32768},
      {"sailing left at the least: left of the path it turns right", -32767, 2, -32765},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    boatX = c.x;
    boatDir = c.dir;
    UpdateBoat();
    EXPECT_EQ(boatX, c.wantX);
    EXPECT_EQ(boatDir, 1);
    EXPECT_EQ(lives, 10);
    EXPECT_EQ(playerMode, 1);
    int wrong = 0;
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t p = Pixel(x, y);
        // Rows 92 to 94 lie between the hull's wrapped corners wherever they are on the page.
        const bool hull = y >= 92 && y <= 94;
        const bool mayBeHull = y >= 90 && y <= 100;
        const bool right = hull ? p == 0 : mayBeHull ? (p == 0 || p == kSea) : p == kSea;
        if (!right && ++wrong <= 5) ADD_FAILURE() << "colour " << int{p} << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ---- Ramming ----

// The submarine at (atX, atY) when the bow reaches 300; test 0: no ramming, 1: by the first
// test, 2: by the second. A fatal failure ends only this case.
void Boat::ExpectRam(uint8_t dir, int16_t atX, int16_t atY, int test) {
  boatDir = dir;
  boatX = dir == 1 ? 298 : 302;
  playerX = atX;
  playerY = atY;
  UpdateBoat();
  ASSERT_EQ(boatX, 300);
  EXPECT_EQ(lives, test ? 9 : 10);
  EXPECT_EQ(playerMode, test ? 3 : 1);
  EXPECT_EQ(playerY, test == 1 ? 170 : atY);
  EXPECT_EQ(oxygen, test == 1 ? 100 : 50);
  EXPECT_EQ(playerX, atX);
}

TEST_F(Boat, RammingZonesAreTheSameBothWays) {
  struct Case {
    int16_t playerX, playerY;  // the bow is at 300 after the move
    int test;                  // 0 none, 1 the first test, 2 the second
  };
  const Case cases[] = {
      // First test: left edge strictly within the 50 pixels left of the bow, y < 105.
      {250, 104, 0}, {251, 104, 1}, {299, 104, 1}, {300, 104, 0},
      {270, 105, 0}, {270, 102, 1}, {270, 103, 1}, {270, -50, 1},
      // Second test: the bow strictly within the hull, y < 102; 102 to 104 only by the first.
      {201, 101, 2}, {200, 101, 0}, {250, 101, 2}, {300, 101, 0}, {220, 102, 0}, {220, 104, 0},
      // Both zones: the first fires and throws the submarine out of the second.
      {270, 101, 1}, {270, 97, 1},
      // Deep enough to pass beneath.
      {270, 200, 0},
  };
  for (uint8_t dir : {uint8_t{1}, uint8_t{2}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "boat dir " << int{dir} << ", player at " << c.playerX << ","
                                      << c.playerY);
      SetUp();
      ExpectRam(dir, c.playerX, c.playerY, c.test);
    }
  }
}

TEST_F(Boat, RammingIgnoresPlayerMode) {
  boatX = 298;
  boatDir = 1;
  playerX = 250;
  playerY = 100;
  playerMode = 3;
  UpdateBoat();
  EXPECT_EQ(lives, 9);
  EXPECT_EQ(playerMode, 3);
}

TEST_F(Boat, RammingTheLastLifeLeavesZero) {
  for (int16_t px : {int16_t{270}, int16_t{220}}) {  // each test in turn
    boatX = 298;
    boatDir = 1;
    playerX = px;
    playerY = 100;
    lives = 0;
    UpdateBoat();
    EXPECT_EQ(lives, 0) << "player at " << px;
    EXPECT_EQ(playerMode, 3);
  }
}

TEST_F(Boat, RammingBoxWrapsAsSixteenBits) {
  // playerX + 100 wraps negative: the bow cannot lie before it.
  boatX = 32700;
  boatDir = 2;
  playerX = 32690;
  playerY = 100;
  UpdateBoat();
  ASSERT_EQ(boatX, 32698);
  EXPECT_EQ(lives, 10);
}

}  // namespace
