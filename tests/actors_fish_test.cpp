// actors_fish_test.cpp -- the two fish: turns, depth changes, jumps back and where they are drawn.
#include <gtest/gtest.h>

#include "game/actors.h"
#include "game/state.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

// Drives the two fish frame by frame and checks both the shared position and direction variables
// and the pixels left on the page. A test sets a fish's globals, calls its update, then reads the
// globals back or samples the page. SetUp paints the page in one sea colour, so grey shows where a
// figure was drawn. Several loops call SetUp again themselves, because the framework runs it only
// once per test.
constexpr uint8_t kSea = 1;
constexpr uint8_t kGrey = 7;

using kortest::Pixel;

class Fish : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    kortest::PaintPage(kSea);
  }
};

// One frame of fish n, drawn where it is.
void Frame(int n) {
  if (n == 1)
    UpdateFish1(fish1X, fish1Y);
  else
    UpdateFish2(fish2X, fish2Y);
}

// References, not copies: writing f.x moves the fish itself, and reading it after a frame gives
// the new value, so one test body serves both fish.
struct Fields {
  int16_t& x;
  int16_t& y;
  uint8_t& dir;
};
Fields Of(int n) {
  return n == 1 ? Fields{fish1X, fish1Y, fish1Dir} : Fields{fish2X, fish2Y, fish2Dir};
}

// ---- Turns and depth changes ----

TEST_F(Fish, StrictTurnsInclusiveDepthChanges) {
  struct Case {
    int16_t x;
    uint8_t dir;
    int16_t wantX;
    uint8_t wantDir;
    int depthSteps;  // how many 5-pixel depth changes the frame makes
  };
  // Depth follows the x reached after the 5-pixel move: 595 going right arrives at 600, which
  // counts, while 590 arrives at 595, which does not. At the left end, 20 and below count.
  const Case cases[] = {
      {590, 1, 595, 1, 0}, {595, 1, 600, 1, 1},
      {600, 1, 600, 2, 1},  // out to 605 and back
      {600, 2, 595, 2, 0}, {25, 2, 20, 2, 1},   {20, 2, 15, 2, 1},
      {15, 2, 20, 1, 1},    // 15 < 20 turns it
      {20, 1, 25, 1, 0},   {300, 1, 305, 1, 0}, {300, 2, 295, 2, 0},
  };
  for (int n = 1; n <= 2; ++n) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "fish " << n << " at " << c.x << " dir " << int{c.dir});
      SetUp();
      Fields f = Of(n);
      f.x = c.x;
      f.dir = c.dir;
      f.y = 200;
      Frame(n);
      EXPECT_EQ(f.x, c.wantX);
      EXPECT_EQ(f.dir, c.wantDir);
      const int sinks = n == 1 ? 5 : -5;  // fish 1 goes down at the sides, fish 2 up
      EXPECT_EQ(f.y, 200 + sinks * c.depthSteps);
    }
  }
}

// The right end gives two depth changes (arriving at 600, turning there) and the left end three
// (at 20, at 15, at 20 again after the turn): 5 times 5 pixels is 25.
TEST_F(Fish, OneLapChangesTheDepthBy25) {
  for (int n = 1; n <= 2; ++n) {
    Fields f = Of(n);
    f.x = 300;
    f.y = 200;
    f.dir = 1;
    int frames = 0;
    do {
      Frame(n);
      // A lap takes 235 frames; the cap stops a fish that never gets back to 300 from hanging the
      // test.
      ++frames;
    } while (!(f.x == 300 && f.dir == 1) && frames < 1000);
    EXPECT_EQ(f.y, n == 1 ? 225 : 175) << "fish " << n;
  }
}

TEST_F(Fish, FishOneSinksFrom110To130BeforeSwimmingOff) {
  fish1X = 0;
  fish1Y = 110;
  fish1Dir = 1;
  const int16_t wantX[] = {5, 10, 15, 20, 25, 30};
  const int16_t wantY[] = {115, 120, 125, 130, 130, 130};
  for (int i = 0; i < 6; ++i) {
    UpdateFish1(fish1X, fish1Y);
    EXPECT_EQ(fish1X, wantX[i]) << "frame " << i + 1;
    EXPECT_EQ(fish1Y, wantY[i]) << "frame " << i + 1;
  }
}

TEST_F(Fish, FishTwoLeavesItsStartWithoutDepthChange) {
  fish2X = 600;
  fish2Y = 340;
  fish2Dir = 2;
  UpdateFish2(fish2X, fish2Y);
  EXPECT_EQ(fish2X, 595);
  EXPECT_EQ(fish2Y, 340);
}

// ---- Jumps back to the other end of the depth range ----

TEST_F(Fish, JumpsBackAtTheOtherEnd) {
  struct Case {
    int n;
    int16_t y, wantY;
  };
  // Both limits are strict: fish 1 may rest at 350 and jumps only when 350 + 5 = 355 passes it,
  // and fish 2 jumps when 110 - 5 = 105.
  const Case cases[] = {{1, 345, 350}, {1, 350, 110}, {2, 115, 110}, {2, 110, 350}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fish " << c.n << " at depth " << c.y);
    SetUp();
    Fields f = Of(c.n);
    f.x = 20;  // a depth change, no turn
    f.dir = 2;
    f.y = c.y;
    Frame(c.n);
    EXPECT_EQ(f.y, c.wantY);
  }
}

TEST_F(Fish, JumpBackRunsWithoutADepthChangeToo) {
  fish1X = 300;
  fish1Dir = 1;
  fish1Y = 400;
  UpdateFish1(fish1X, fish1Y);
  EXPECT_EQ(fish1Y, 110);
  fish2X = 300;
  fish2Dir = 1;
  fish2Y = 50;
  UpdateFish2(fish2X, fish2Y);
  EXPECT_EQ(fish2Y, 350);
}

// ---- Drawing ----

TEST_F(Fish, DrawnAtThePositionPassedIn) {
  fish1X = 400;
  fish1Y = 300;
  fish1Dir = 1;
  UpdateFish1(100, 200);
  EXPECT_EQ(Pixel(100, 200), kGrey);
  EXPECT_EQ(Pixel(405, 300), kSea);
  EXPECT_EQ(Pixel(400, 300), kSea);
}

TEST_F(Fish, TailBehindTheBody) {
  struct Case {
    uint8_t dir;
    bool tailLeft, tailRight;
  };
  const Case cases[] = {{1, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir " << int{c.dir});
    SetUp();
    fish2X = 300;
    fish2Dir = c.dir;
    UpdateFish2(300, 200);
    EXPECT_EQ(Pixel(300, 200), kGrey) << "body";
    EXPECT_EQ(Pixel(308, 201), kGrey) << "body";
    EXPECT_EQ(Pixel(286, 200) == kGrey, c.tailLeft);
    EXPECT_EQ(Pixel(314, 200) == kGrey, c.tailRight);
    EXPECT_EQ(Pixel(c.dir == 1 ? 298 : 301, 195), kGrey) << "fin leaning back";
    EXPECT_EQ(Pixel(c.dir == 1 ? 301 : 298, 195), kSea) << "fin leaning back";
  }
}

// The turn falls between the two drawings, so one frame leaves a tail at 600 - 14 = 586 and
// another at 600 + 14 = 614.
TEST_F(Fish, RightTurnDrawsBothFiguresAt600) {
  for (int n = 1; n <= 2; ++n) {
    SetUp();
    Fields f = Of(n);
    f.x = 600;
    f.y = 200;
    f.dir = 1;
    if (n == 1)
      UpdateFish1(600, 200);
    else
      UpdateFish2(600, 200);
    EXPECT_EQ(Pixel(586, 200), kGrey) << "tail of the right-facing fish, fish " << n;
    EXPECT_EQ(Pixel(614, 200), kGrey) << "tail of the left-facing fish, fish " << n;
    EXPECT_EQ(Pixel(595, 200), kGrey);
  }
}

TEST_F(Fish, LeftTurnDrawsOnlyTheRightFacingFigure) {
  fish1X = 15;
  fish1Dir = 2;
  fish1Y = 200;
  UpdateFish1(15, 200);
  EXPECT_EQ(Pixel(1, 200), kGrey);    // tail behind, facing right
  EXPECT_EQ(Pixel(29, 200), kSea);    // no left-facing tail
}

}  // namespace
