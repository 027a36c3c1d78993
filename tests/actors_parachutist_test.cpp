// actors_parachutist_test.cpp -- falling, losing, replacing and rescuing the two parachutists.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/actors.h"
#include "game/state.h"
#include "services/crt.h"
#include "shapes/shapes.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

class Parachutist : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    // The submarine out of reach unless a test puts it somewhere.
    playerX = -1000;
    playerY = -1000;
    para1X = 100;
    para1Y = 10;
    para2X = 500;
    para2Y = 20;
  }
  // What 20 + Random(600) gives for the next n draws from seed, leaving the seed at seed.
  static std::vector<int16_t> NewXs(uint32_t seed, int n) {
    crt::SetRandSeed(seed);
    std::vector<int16_t> xs;
    for (int i = 0; i < n; ++i) xs.push_back(static_cast<int16_t>(20 + Random(600)));
    crt::SetRandSeed(seed);
    return xs;
  }
};

// ---- Rescue box: open on all four sides, tested after this call's 1-pixel fall ----

TEST_F(Parachutist, RescueBoxEdgesAreOpenForBothParachutists) {
  struct Case {
    int16_t x, yAfterFall;
    bool rescued;
  };
  const Case cases[] = {
      {200, 205, false}, {201, 205, true}, {299, 205, true}, {300, 205, false},
      {250, 200, false}, {250, 201, true}, {250, 209, true}, {250, 210, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.yAfterFall << " after the fall");
    for (int which = 1; which <= 2; ++which) {
      SetUp();
      playerX = 200;
      playerY = 200;
      int16_t& x = which == 1 ? para1X : para2X;
      int16_t& y = which == 1 ? para1Y : para2Y;
      x = c.x;
      y = static_cast<int16_t>(c.yAfterFall - 1);
      const int16_t seededX = NewXs(77, 1)[0];
      UpdateParachutist(para1X, para1Y);
      SCOPED_TRACE(which);
      EXPECT_EQ(rescued, c.rescued ? 1 : 0);
      EXPECT_EQ(score, c.rescued ? 15 : 0);
      if (c.rescued) {
        EXPECT_EQ(y, -200);
        EXPECT_EQ(x, seededX);
      } else {
        EXPECT_EQ(y, c.yAfterFall);
        EXPECT_EQ(x, c.x);
      }
    }
  }
}

TEST_F(Parachutist, SinkingSubmarineStillRescues) {
  playerX = 50;
  playerY = 5;
  playerMode = 3;
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(rescued, 1);
  EXPECT_EQ(playerMode, 3);
}

TEST_F(Parachutist, RescueBoxWrapsAsSixteenBits) {
  // playerX + 100 wraps to a negative number, so nothing lies inside the box.
  playerX = 32700;
  playerY = 5;
  para1X = 32750;
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(rescued, 0);
}

// ---- Both in one call ----

TEST_F(Parachutist, BothRescuedInOneCallCountTwo) {
  playerX = 0;
  playerY = 100;
  para1X = 10;
  para1Y = 102;
  para2X = 90;
  para2Y = 107;
  rescued = 4;
  score = 100;
  const auto xs = NewXs(5, 2);
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(rescued, 6);
  EXPECT_EQ(score, 130);
  EXPECT_EQ(para1X, xs[0]);
  EXPECT_EQ(para2X, xs[1]);
  EXPECT_EQ(para1Y, -200);
  EXPECT_EQ(para2Y, -200);
}

TEST_F(Parachutist, BothLostInOneCallCountTwo) {
  para1Y = 351;
  para2Y = 501;
  deadCount = 3;
  const auto xs = NewXs(9, 2);
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(deadCount, 5);
  EXPECT_EQ(para1X, xs[0]);
  EXPECT_EQ(para2X, xs[1]);
  EXPECT_EQ(para1Y, 1);  // restarted at 0, then this call's fall
  EXPECT_EQ(para2Y, 1);
  EXPECT_EQ(rescued, 0);
}

TEST_F(Parachutist, TwoCallsAFrameRescueBothFromTheFrameStart) {
  // Each call falls both by one and tests both, so a parachutist on the box's top edge is
  // rescued by the first call and one a pixel above it by the second.
  playerX = 0;
  playerY = 200;
  para1X = 50;
  para1Y = 200;
  para2X = 60;
  para2Y = 199;
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(rescued, 1);
  EXPECT_EQ(para2Y, 200);  // on the box's open top edge
  UpdateParachutist(para2X, para2Y);
  EXPECT_EQ(rescued, 2);
  EXPECT_EQ(score, 30);
}

// ---- Loss limits, counter width ----

TEST_F(Parachutist, LostOnlyAboveTheLimit) {
  struct Case {
    int which;
    int16_t y;
    bool lost;
  };
  const Case cases[] = {{1, 350, false}, {1, 351, true}, {2, 350, false}, {2, 500, false}, {2, 501, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parachutist " << c.which << " at " << c.y);
    SetUp();
    int16_t& y = c.which == 1 ? para1Y : para2Y;
    int16_t& x = c.which == 1 ? para1X : para2X;
    const int16_t oldX = x;
    y = c.y;
    UpdateParachutist(para1X, para1Y);
    EXPECT_EQ(deadCount, c.lost ? 1 : 0);
    EXPECT_EQ(y, c.lost ? 1 : c.y + 1);
    if (!c.lost) {
      EXPECT_EQ(x, oldX);
    }
  }
}

TEST_F(Parachutist, DeadCountWrapsAt256) {
  deadCount = 255;
  para1Y = 351;
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(deadCount, 0);
}

// ---- Random numbers: their order and range ----

TEST_F(Parachutist, RandomNumbersDrawnInStepOrder) {
  // Loss of 2 comes before the rescue of 1, so it takes the first number.
  playerX = 0;
  playerY = 100;
  para1X = 10;
  para1Y = 102;
  para2Y = 501;
  auto xs = NewXs(1234, 2);
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(para2X, xs[0]);
  EXPECT_EQ(para1X, xs[1]);

  // Loss of 1 comes before the rescue of 2.
  SetUp();
  playerX = 0;
  playerY = 100;
  para1Y = 351;
  para2X = 10;
  para2Y = 102;
  xs = NewXs(4321, 2);
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(para1X, xs[0]);
  EXPECT_EQ(para2X, xs[1]);
}

TEST_F(Parachutist, NoRandomNumberWithoutLossOrRescue) {
  crt::SetRandSeed(42);
  UpdateParachutist(para1X, para1Y);
  EXPECT_EQ(crt::RandSeed(), 42u);
}

TEST_F(Parachutist, NewXRunsFrom20To619) {
  crt::SetRandSeed(1);
  int16_t low = 1000, high = -1000;
  for (int i = 0; i < 20000; ++i) {
    para1Y = 351;
    UpdateParachutist(-100, -100);
    low = std::min(low, para1X);
    high = std::max(high, para1X);
  }
  EXPECT_EQ(low, 20);
  EXPECT_EQ(high, 619);
}

// ---- The figure on the page ----

int CountColour(int colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += kortest::Pixel(x, y) == colour;
  return n;
}

TEST_F(Parachutist, CanopyBlocksShowInGreen) {
  // The canopy row on its own, as the figure must draw it.
  DrawLabel(300, 42, 2, 2, 1, "\xDC\xDB\xDC");
  const std::vector<uint8_t> canopy = kortest::PageCopy();
  const int canopyPixels = static_cast<int>(std::count(canopy.begin(), canopy.end(), 2));
  ASSERT_GT(canopyPixels, 10) << "the small font shows no block characters";
  kortest::PaintPage(0);

  UpdateParachutist(300, 50);
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t now = kortest::Pixel(x, y);
      if (canopy[static_cast<size_t>(y * 640 + x)] == 2 && now != 15) {
        ASSERT_EQ(now, 2) << "canopy pixel missing at " << x << "," << y;
      }
    }
  EXPECT_GT(CountColour(15, 290, 40, 330, 70), 0);  // the parachutist beneath it
}

TEST_F(Parachutist, CanopyOnlyInTheAir) {
  struct Case {
    int16_t y;
    bool canopy;
  };
  // On the water line exactly the swimmer is drawn, so the figure never vanishes.
  const Case cases[] = {{50, true}, {99, true}, {100, false}, {101, false}, {300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at y " << c.y);
    SetUp();
    UpdateParachutist(300, c.y);
    EXPECT_EQ(CountColour(2, 280, c.y - 30, 340, c.y + 30) > 0, c.canopy);
    EXPECT_GT(CountColour(15, 280, c.y - 30, 340, c.y + 30), 0);
  }
}

TEST_F(Parachutist, DrawnAtThePositionPassedIn) {
  para1X = 500;
  para1Y = 300;
  UpdateParachutist(100, 200);
  EXPECT_GT(CountColour(15, 90, 180, 140, 230), 0);
  EXPECT_EQ(CountColour(15, 480, 280, 540, 330), 0);
}

// A figure partly or wholly off the page shows just its part on the page: the pixels of the same
// figure drawn whole in the middle of the page, moved by the difference and cut at the edges.
// Nothing of it comes round onto the page where a position's sum wraps.
TEST_F(Parachutist, FiguresOffThePageShowOnlyTheirPartOnIt) {
  int shown = 0;
  for (int16_t y : {int16_t{-32768}, int16_t{-200}, int16_t{-5}, int16_t{345}, int16_t{32767}}) {
    for (int16_t x : {int16_t{-32768}, int16_t{-10}, int16_t{635}, int16_t{32767}}) {
      SCOPED_TRACE(testing::Message() << "figure at " << x << "," << y);
      // The whole figure in the air or in the water, as at y.
      const int x0 = 300, y0 = y < 100 ? 50 : 200;
      SetUp();
      UpdateParachutist(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
      const std::vector<uint8_t> whole = kortest::PageCopy();
      SetUp();
      UpdateParachutist(x, y);
      int wrong = 0;
      for (int py = 0; py < 350; ++py) {
        for (int px = 0; px < 640; ++px) {
          const int wx = px - (x - x0), wy = py - (y - y0);
          const bool onPage = wx >= 0 && wx < 640 && wy >= 0 && wy < 350;
          const uint8_t want = onPage ? whole[static_cast<size_t>(wy * 640 + wx)] : 0;
          const uint8_t got = kortest::Pixel(px, py);
          shown += got != 0;
          if (got != want && ++wrong <= 5) ADD_FAILURE() << "colour " << int{got} << " at " << px << "," << py;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_GT(shown, 0) << "no figure came onto the page at its edges";
}

}  // namespace
