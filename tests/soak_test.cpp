// soak_test.cpp -- whole games with random keys, the state checked between frames; the checker itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "game/state.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/play_screen.h"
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
class CheckerTest : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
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
  // The next frame breaks a rule, and the first one found names the variable; a fatal failure
  // ends only the case at hand.
  void ExpectCaught(const char* name) {
    const auto found = Step();
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found.front().find(name), std::string::npos) << found.front();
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
TEST_F(CheckerTest, CatchesOneBrokenRule) {
  struct Case {
    const char* name;
    void (*breakIt)();
  };
  const Case cases[] = {
      {"oxygen", [] { oxygen = 0; }},
      {"oxygen", [] { oxygen = 101; }},
      {"oxygenTick", [] { oxygenTick = 11; }},
      {"timeTick", [] { timeTick = 51; }},
      {"timeLeft", [] { timeLeft = 97; }},
      {"lives", [] { lives = 11; }},
      {"score", [] { score = -1; }},
      {"frameCount", [] { ++frameCount; }},
      {"tone", [] { Sound(50); }},
      {"playerX", [] { playerX = 9; }},
      {"playerX", [] { playerX = 531; }},
      {"playerY", [] { playerY = 96; }},
      {"playerY", [] { playerY = 344; }},
      {"playerX", [] { playerMode = 3, playerX = 530, playerY = 200; }},
      {"playerY", [] { playerMode = 3, playerY = 340; }},
      {"playerMode", [] { playerMode = 0; }},
      {"enemyFacing", [] { enemyFacing = 0; }},
      {"torpedoDir", [] { torpedoDir = 3; }},
      {"enemy1Y", [] { enemy2Y = 321; }},
      {"enemy3X", [] { enemy3X = 602; }},
      {"enemyTorpY", [] { enemyTorpY[2] = 125; }},
      {"waveX", [] { waveX = 7; }},
      {"waveX", [] { waveX = 655; }},
      {"boatX", [] { boatX = 3; }},
      {"boatDir", [] { boatDir = 0; }},
      {"eel1Y", [] { eel1Y = 215; }},
      {"eel1Y", [] { eel1Y = 141; }},
      {"eel2Y", [] { eel2Y = 235; }},
      {"eel2X", [] { eel2X = -1; }},
      {"fish1X", [] { fish1X = 3; }},
      {"fish2Y", [] { fish2Y = 355; }},
      {"para1Y", [] { para1Y = 352; }},
      {"para2Y", [] { para2Y = 502; }},
      {"para1X", [] { para1X = 620; }},
      {"level", [] { currentLevel = levelTable[2]; }},
      {"level", [] { currentLevel.eelSpeed = 2; }},
      {"rescued", [] { rescued = -1; }},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++ << ", " << c.name);
    SetUp();
    c.breakIt();
    ExpectCaught(c.name);
  }
}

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
