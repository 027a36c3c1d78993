// game_frame_test.cpp -- the frame: status panel and its texts, the clock, air gauge, sun, wave, push.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "shapes/shapes.h"
#include "support/page.h"
#include "support/play_screen.h"

namespace {

using namespace game;

using kortest::Pixel;

// Exercises the drawing of a single frame: game variables are set directly, the frame or only the
// clock panel is drawn, and the variables, texts and page pixels are then checked. The level loop
// does not run here, so the fixture itself loads the first table row and the full clock. The game
// state is global and drawing changes it, so tests that draw repeatedly set again what their next
// case depends on. Tests that draw a whole frame first move the actors out of the way, so that
// only the part under test decides the result.
class Frame : public kortest::PlayScreenTest {
 protected:
  // The base setup runs first, then the start values, and only then the level row and clock, which
  // a level start would otherwise supply.
  void SetUp() override {
    PlayScreenTest::SetUp();
    SetStartValues();
    currentLevel = levelTable[0];
    timeLeft = 99;
  }
  // The actors where none of them touches the player or the probed pixels.
  static void ActorsAside() {
    boatX = 560;
    boatDir = 2;
    eel1X = 600;
    eel1Y = 300;
    eel2X = 600;
    eel2Y = 320;
    playerX = 200;
    playerY = 200;
  }
};

// What the status line shows, compared with the label drawn on its own over plain sea.
TEST_F(Frame, StatusLineShowsThePreviousFramesLevelNumber) {
  struct Case {
    const char* name;
    std::string levelTextBefore;
    int row;
    uint8_t deadCount;
    std::string shown;
    std::string levelTextAfter;
  };
  // The level number is drawn from the text left by the frame before, while target and losses are
  // already current. Entering level 2 therefore shows "Poziom: 1" beside level 2's target of 10,
  // and the text becomes "2" only for the next frame.
  const Case cases[] = {
      {"first frame of the game", "", 0, 0, "Poziom:  Uratuj: 5 Martwi: 0/10", "1"},
      {"later frame of level 1", "1", 0, 3, "Poziom: 1 Uratuj: 5 Martwi: 3/10", "1"},
      {"first frame of level 2", "1", 1, 0, "Poziom: 1 Uratuj: 10 Martwi: 0/10", "2"},
      {"level 12", "12", 11, 1, "Poziom: 12 Uratuj: 60 Martwi: 1/1", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ActorsAside();
    currentLevel = levelTable[c.row];
    levelText = c.levelTextBefore;
    deadCount = c.deadCount;
    DrawFrame();
    EXPECT_EQ(levelText, c.levelTextAfter);
    // The picture has to be taken before the next two calls paint over the same area with plain
    // sea and a separately drawn label.
    const std::string drawn = kortest::PagePicture(0, 336, 330, 349);
    FillBox(0, 100, 650, 350, 1, 1, 3);
    DrawLabel(10, 340, 15, 0, 0, c.shown);
    EXPECT_EQ(drawn, kortest::PagePicture(0, 336, 330, 349));
  }
}

TEST_F(Frame, TextsTakeTheValuesBeforeTheActorsRun) {
  ActorsAside();
  lives = 7;
  score = 1230;
  rescued = 3;
  timeLeft = 42;
  deadCount = 2;
  DrawFrame();
  EXPECT_EQ(livesText, "7");
  EXPECT_EQ(scoreText, "1230");
  EXPECT_EQ(rescuedText, "3");
  EXPECT_EQ(timeText, "42");
  EXPECT_EQ(deadText, "2");
  // Target 5 and loss limit 10 come from the first table row, loaded by the fixture.
  EXPECT_EQ(targetText, "5");
  EXPECT_EQ(deadLimitText, "10");
}

TEST_F(Frame, ClockStepsWhenTheSubCounterReaches50) {
  struct Case {
    uint8_t tick, time, wantTick, wantTime;
  };
  // The clock loses a second on the step from 49 to 50. The following call only returns the
  // counter from 50 to 0, so the counter takes 51 values.
  const Case cases[] = {{0, 99, 1, 99}, {48, 99, 49, 99}, {49, 99, 50, 98}, {50, 98, 0, 98}, {49, 1, 50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.tick});
    timeTick = c.tick;
    timeLeft = c.time;
    DrawClockPanel();
    EXPECT_EQ(timeTick, c.wantTick);
    EXPECT_EQ(timeLeft, c.wantTime);
    EXPECT_EQ(timeText, std::to_string(c.wantTime)) << "the new value shows in the same frame";
  }
}

TEST_F(Frame, FirstClockStepInThe50thFrameThenEvery51) {
  std::vector<int> steps;
  for (int frame = 1; frame <= 160; ++frame) {
    const uint8_t before = timeLeft;
    DrawClockPanel();
    if (timeLeft != before) steps.push_back(frame);
  }
  // The first step needs 50 calls, and each later one 51, because the call that resets the counter
  // counts too: 50 + 51 = 101, 101 + 51 = 152.
  EXPECT_EQ(steps, (std::vector<int>{50, 101, 152}));
}

TEST_F(Frame, PanelsGaugeAndSun) {
  ActorsAside();
  oxygen = 100;
  DrawFrame();
  kortest::ExpectPixels({
      {300, 50, 9, "sky"},           {420, 260, 1, "sea"},          {2, 18, 2, "air panel"},
      {120, 5, 4, "clock over air panel"}, {153, 18, 4, "clock panel"}, {148, 35, 2, "rescued panel"},
      {59, 39, 4, "lives panel"},    {118, 38, 1, "score panel"},   {10, 10, 1, "gauge start"},
      {110, 11, 1, "gauge end"},     {639, 0, 14, "sun"},           {625, 10, 14, "sun"},
      {600, 5, 9, "beside the sun"},
  }, "full air:");
  // The gauge starts at x = 10 with one pixel per unit of air: 50 units end at x = 60, and from 61
  // on the used part shows.
  oxygen = 50;
  DrawFrame();
  kortest::ExpectPixels({{60, 10, 1, "air left"}, {61, 10, 14, "air used"}, {110, 11, 14, "air used"}},
                        "half the air:");
}

TEST_F(Frame, WaveRunsBetween0And650) {
  struct Case {
    int16_t x;
    uint8_t dir;
    int16_t wantX;
    uint8_t wantDir;
  };
  // The two ends differ. At or below 0 the wave turns and steps in the same frame, so -3 becomes
  // 2; at 650 it only turns, and its first step left comes a frame later.
  const Case cases[] = {
      {0, 1, 5, 2},      // the start: turns at once and moves right
      {300, 2, 305, 2},  {645, 2, 650, 2},
      {650, 2, 650, 1},  // turning at the right end: no step, no wave drawn
      {650, 1, 645, 1},  {300, 1, 295, 1},
      {5, 1, 0, 1},      {-3, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " dir " << int{c.dir});
    ActorsAside();
    waveX = c.x;
    waveDir = c.dir;
    DrawFrame();
    EXPECT_EQ(waveX, c.wantX);
    EXPECT_EQ(waveDir, c.wantDir);
  }
}

TEST_F(Frame, WaveIsDrawnAsABlueCrestOnTheWaterLine) {
  ActorsAside();
  waveX = 300;
  waveDir = 1;  // moving left: tip at 295, tail to 345
  DrawFrame();
  EXPECT_EQ(Pixel(320, 99), 1);
  EXPECT_EQ(Pixel(296, 96), 1);
  EXPECT_EQ(Pixel(290, 99), 9) << "ahead of the tip: sky";
  EXPECT_EQ(Pixel(350, 99), 9) << "behind the tail: sky";
}

TEST_F(Frame, WavePushesASurfacedSubmarineAtItsStern) {
  struct Case {
    const char* name;
    int16_t waveX;
    uint8_t waveDir, mode;
    int16_t playerX, playerY, wantX;
  };
  // The wave moves before it is compared with the submarine. Facing right, the stern is at
  // playerX: 195 + 5 = 200 pushes, 190 + 5 = 195 does not. Facing left, it is 100 further right:
  // 305 - 5 = 300.
  const Case cases[] = {
      {"facing right, wave from behind", 195, 2, 1, 200, 100, 205},
      {"facing right, held at 97 by the up key", 195, 2, 1, 200, 97, 205},
      {"facing right, under water", 195, 2, 1, 200, 101, 200},
      {"facing right, wave one step short", 190, 2, 1, 200, 100, 200},
      {"facing left, wave from behind", 305, 1, 2, 200, 100, 195},
      {"facing the oncoming wave", 305, 1, 1, 200, 100, 200},
      {"facing the oncoming wave, left", 195, 2, 2, 200, 100, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs fresh state, since the previous frame moved the wave and perhaps the
    // submarine.
    SetUp();
    ActorsAside();
    waveX = c.waveX;
    waveDir = c.waveDir;
    playerMode = c.mode;
    playerX = c.playerX;
    playerY = c.playerY;
    DrawFrame();
    EXPECT_EQ(playerX, c.wantX);
    EXPECT_EQ(playerMode, c.mode);
  }
}

}  // namespace
