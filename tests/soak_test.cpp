// soak_test.cpp -- whole games with random keys, the state checked between frames; the checker itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "game/state.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "support/fixture.h"
#include "support/soak.h"

namespace {

using namespace game;

// Enough games that the random keys, the pilot, the titles' and loss screen's line reads and
// several levels all come round; short enough for the sanitizer build.
TEST(Soak, TwoHundredThousandFramesKeepEveryRuleBetweenFrames) {
  soak::Options options;
  options.seed = 20240917;
  options.frames = 200000;
  const soak::Result r = soak::Run(options);
  std::printf("%s", soak::Summary(r).c_str());

  EXPECT_EQ(r.violationCount, 0u);
  EXPECT_GE(r.frames, options.frames);
  EXPECT_GE(r.games, 20u);
  for (const auto& [code, n] : r.exitCodes) {
    EXPECT_TRUE(code == 0 || code == 1) << "exit code " << code << " in " << n << " games";
  }
  EXPECT_GT(r.exitCodes.count(1), 0u);
  // The pilot carries some games past the first level.
  EXPECT_GT(r.levelsReached.rbegin()->first, 1);
}

TEST(Soak, SameSeedSameRun) {
  soak::Options options;
  options.seed = 7;
  options.frames = 6000;
  const soak::Result a = soak::Run(options);
  const soak::Result b = soak::Run(options);
  EXPECT_EQ(soak::Summary(a), soak::Summary(b));
}

// A state as it stands between two frames of level 1 a little way in.
class CheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::OpenPlayScreen();
    checker.StartGame();
    frame = 0;
    SetStartValues();
    currentLevel = levelTable[0];
    timeLeft = 99;
    eel1Y = 140;
    eel2X = 650;
    eel2Y = 300;
    playerX = 15;
    enemyFacing = 1;
    boatDir = 1;
    boatX = 2;
    waveX = 5;
    waveDir = 2;
    fish1X = 5;
    Step();
  }
  // One frame as far as the checker sees it: the frame counter moves on and the page follows.
  std::vector<std::string> Step() {
    ++frameCount;
    ++frame;
    SetActivePage(static_cast<uint16_t>(frameCount % 2));
    SetVisualPage(static_cast<uint16_t>(frameCount % 2));
    return checker.Check(frame);
  }

  soak::Checker checker;
  uint64_t frame = 0;
};

TEST_F(CheckerTest, AValidFrameBreaksNoRule) {
  EXPECT_EQ(Step(), std::vector<std::string>{});
  playerMode = 3;
  playerY = 205;
  EXPECT_EQ(Step(), std::vector<std::string>{});
}

// Each case breaks one rule in a state that is otherwise valid; the checker must name the variable.
struct Broken {
  const char* name;
  std::function<void()> breakIt;
};

class CheckerCatches : public CheckerTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(CheckerCatches, OneBrokenRule) {
  GetParam().breakIt();
  const auto found = Step();
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found.front().find(GetParam().name), std::string::npos) << found.front();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CheckerCatches,
    ::testing::Values(
        Broken{"oxygen", [] { oxygen = 0; }}, Broken{"oxygen", [] { oxygen = 101; }},
        Broken{"oxygenTick", [] { oxygenTick = 11; }}, Broken{"timeTick", [] { timeTick = 51; }},
        Broken{"timeLeft", [] { timeLeft = 97; }}, Broken{"lives", [] { lives = 11; }},
        Broken{"score", [] { score = -1; }}, Broken{"frameCount", [] { ++frameCount; }},
        Broken{"tone", [] { Sound(50); }}, Broken{"playerX", [] { playerX = 9; }},
        Broken{"playerX", [] { playerX = 531; }}, Broken{"playerY", [] { playerY = 96; }},
        Broken{"playerY", [] { playerY = 344; }},
        Broken{"playerX", [] { playerMode = 3, playerX = 530, playerY = 200; }},
        Broken{"playerY", [] { playerMode = 3, playerY = 340; }},
        Broken{"playerMode", [] { playerMode = 0; }}, Broken{"enemyFacing", [] { enemyFacing = 0; }},
        Broken{"torpedoDir", [] { torpedoDir = 3; }}, Broken{"enemy1Y", [] { enemy2Y = 321; }},
        Broken{"enemy3X", [] { enemy3X = 602; }}, Broken{"enemyTorpY", [] { enemyTorpY[2] = 125; }},
        Broken{"waveX", [] { waveX = 7; }}, Broken{"waveX", [] { waveX = 655; }},
        Broken{"boatX", [] { boatX = 3; }}, Broken{"boatDir", [] { boatDir = 0; }},
        Broken{"eel1Y", [] { eel1Y = 215; }}, Broken{"eel1Y", [] { eel1Y = 141; }},
        Broken{"eel2Y", [] { eel2Y = 235; }}, Broken{"eel2X", [] { eel2X = -1; }},
        Broken{"fish1X", [] { fish1X = 3; }}, Broken{"fish2Y", [] { fish2Y = 355; }},
        Broken{"para1Y", [] { para1Y = 352; }}, Broken{"para2Y", [] { para2Y = 502; }},
        Broken{"para1X", [] { para1X = 620; }}, Broken{"level", [] { currentLevel = levelTable[2]; }},
        Broken{"level", [] { currentLevel.eelSpeed = 2; }},
        Broken{"rescued", [] { rescued = -1; }}),
    [](const ::testing::TestParamInfo<Broken>& param) {
      return std::to_string(param.index) + "_" + param.param.name;
    });

TEST_F(CheckerTest, ThePageDrawnAndShownFollowsTheFrameCounter) {
  ++frameCount;
  SetActivePage(static_cast<uint16_t>(frameCount % 2));
  SetVisualPage(static_cast<uint16_t>(1 - frameCount % 2));
  const auto found = checker.Check(++frame);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found.front().find("page"), std::string::npos) << found.front();
}

TEST_F(CheckerTest, LivesAndScoreNeverRiseOrFall) {
  lives = 8;
  score = 100;
  EXPECT_EQ(Step(), std::vector<std::string>{});
  lives = 9;
  EXPECT_FALSE(Step().empty());
  lives = 8;
  score = 99;
  EXPECT_FALSE(Step().empty());
}

TEST_F(CheckerTest, TheBoatStaysInItsRangeOnceUnderWay) {
  boatX = 48;
  EXPECT_EQ(Step(), std::vector<std::string>{});
  boatX = 46;  // fine before it reached 48, not after
  EXPECT_FALSE(Step().empty());
}

TEST_F(CheckerTest, ANewLevelComesNextInOrderWithAFreshClock) {
  currentLevel = levelTable[1];
  timeLeft = 99;
  EXPECT_EQ(Step(), std::vector<std::string>{});
  currentLevel = levelTable[3];
  EXPECT_FALSE(Step().empty());
}

TEST_F(CheckerTest, ALevelThatGoesOnHasNoEndConditionAtTheFrameStart) {
  EXPECT_EQ(checker.FrameStart(2), std::vector<std::string>{});
  for (auto breakIt : std::vector<std::function<void()>>{
           [] { lives = 0; }, [] { timeLeft = 0; }, [] { rescued = 5; }, [] { deadCount = 10; }}) {
    SetUp();
    breakIt();
    EXPECT_EQ(checker.FrameStart(2).size(), 1u);
  }
}

}  // namespace
