// game_level_test.cpp -- the level loop: step order, keyboard, Esc, end tests, level sequence.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/play_screen.h"
#include "support/text_screen.h"

namespace {

using namespace game;
using kortest::TextRow;

struct Stop {};  // thrown by a test's hook to leave the loop where it is

// What a test wants done at four points of a frame. The argument is the frame's number, counted
// from 1; a function left empty is skipped.
struct Hooks {
  std::function<void(uint64_t)> frameStart, beforeSilence, beforeKeyboard, afterKeyboard;
};
// The installed callbacks capture nothing, so they reach a test's lambdas through this global.
// Those lambdas often refer to locals of the test body, which is why SetUp and TearDown empty it.
Hooks hooks;

void InstallHooks() {
  SetFrameHooks({[](void*, uint64_t f) { if (hooks.frameStart) hooks.frameStart(f); },
                 [](void*, uint64_t f) { if (hooks.beforeSilence) hooks.beforeSilence(f); },
                 [](void*, uint64_t f) { if (hooks.beforeKeyboard) hooks.beforeKeyboard(f); },
                 [](void*, uint64_t f) { if (hooks.afterKeyboard) hooks.afterKeyboard(f); },
                 nullptr});
}

// Plays levels through PlayLevel, with the hooks as the way in. Tests with a case table call SetUp
// again for each row, so a row begins with the start values and without the hooks of the row
// before.
class Level : public kortest::PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    SetStartValues();
    hooks = {};
    InstallHooks();
  }
  void TearDown() override {
    SetFrameHooks({});
    hooks = {};
  }
  // Plays `level` until a hook throws Stop; false if the loop ended by itself.
  static bool PlayUntilStopped(const LevelParams& level) {
    // ProgramExit is not caught here and goes on to the test. Tests expect true, because false
    // means the frame whose hook throws was never reached and its checks did not run.
    try {
      PlayLevel(level);
    } catch (const Stop&) {
      return true;
    }
    return false;
  }
};

// The end tests with the counters as the frame leaves them: reaching or passing a bound counts.
TEST_F(Level, EndTestsAfterTheFrame) {
  enum Outcome { kWon, kLost };
  struct Case {
    const char* name;
    int16_t rescued;
    uint8_t deadCount, lives, timeLeft;
    Outcome outcome;
  };
  // The rows put the bounds of levelTable[0] at 5 rescued and 10 lost. A loss goes before a win: 5
  // rescued together with 10 lost, no life or no time ends as lost.
  const Case cases[] = {
      {"target reached", 5, 3, 10, 99, kWon},
      {"target passed by two rescues in one frame", 6, 0, 10, 99, kWon},
      {"loss limit reached", 0, 10, 10, 99, kLost},
      {"loss limit passed by two losses in one frame", 2, 11, 10, 99, kLost},
      {"target and loss limit in the same frame", 5, 10, 10, 99, kLost},
      {"target with the last life gone", 5, 0, 0, 99, kLost},
      {"target with the clock run out", 5, 0, 10, 0, kLost},
      {"last life gone", 0, 0, 0, 50, kLost},
      {"clock run out", 0, 0, 3, 0, kLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    hooks.afterKeyboard = [&c](uint64_t) {
      rescued = c.rescued;
      deadCount = c.deadCount;
      lives = c.lives;
      timeLeft = c.timeLeft;
      keyboard::PushChar(13);  // for the loss screen, after the keyboard step has read the buffer
    };
    // Stays -1 when PlayLevel returns, which is how a win shows; a loss leaves through
    // ProgramExit.
    int exitCode = -1;
    try {
      PlayLevel(levelTable[0]);
    } catch (const ProgramExit& e) {
      exitCode = e.code;
    }
    EXPECT_EQ(FramesPlayed(), 1u);
    if (c.outcome == kWon) {
      EXPECT_EQ(exitCode, -1);
      EXPECT_EQ(deadCount, 0) << "a won level clears the losses";
      EXPECT_TRUE(gfx::Active());
    } else {
      EXPECT_EQ(exitCode, exitcode::kQuit);
      EXPECT_FALSE(gfx::Active());
      EXPECT_EQ(TextRow(1), "Przegrales.");
      EXPECT_EQ(keyboard::Pending(), 0u) << "the loss screen waits for its Enter";
      EXPECT_EQ(crt::TextAttr() & 0x08, 0x08) << "high video";
    }
  }
}

// The values set here differ from those a level start gives, so a reset shows. The others, such as
// eel1X at 77, must come through unchanged.
TEST_F(Level, LevelStartResetsOnlyClockAndEels) {
  timeLeft = 3;
  eel1Y = 1;
  eel2X = 2;
  eel2Y = 3;
  eel1X = 77;
  timeTick = 17;
  oxygenTick = 4;
  score = 1234;
  hooks.frameStart = [](uint64_t) {
    EXPECT_EQ(currentLevel.levelNumber, 7);
    EXPECT_EQ(timeLeft, 99);
    EXPECT_EQ(eel1Y, 140);
    EXPECT_EQ(eel2X, 650);
    EXPECT_EQ(eel2Y, 300);
    EXPECT_EQ(eel1X, 77);
    EXPECT_EQ(timeTick, 17);
    EXPECT_EQ(oxygenTick, 4);
    EXPECT_EQ(score, 1234);
    throw Stop{};
  };
  EXPECT_TRUE(PlayUntilStopped(levelTable[6]));
}

// From 250 the byte reaches 255 in frame 5 and 0 in frame 6; frame 10 gives 260 - 256 = 4. Because
// 256 is even, frameCount % 2 goes on alternating across the wrap, and so do the pages.
TEST_F(Level, FrameCountWrapsAndPagesAlternate) {
  frameCount = 250;
  hooks.afterKeyboard = [](uint64_t f) {
    EXPECT_EQ(gfx::VisualPage(), frameCount % 2);
    EXPECT_EQ(gfx::ActivePage(), frameCount % 2);
    EXPECT_EQ(frameCount, static_cast<uint8_t>(250 + f));
    if (f == 10) throw Stop{};
  };
  EXPECT_TRUE(PlayUntilStopped(levelTable[0]));
  EXPECT_EQ(frameCount, 4);
  EXPECT_EQ(FramesPlayed(), 10u);
}

// Keys queued before a frame's keyboard step, and where the submarine ends up after it.
TEST_F(Level, KeyboardStepMovesByTheLastKey) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // negative: an extended key with that scan code
    int16_t startX, startY;
    int dx, dy;
    char key;
  };
  // The arrows' scan codes equal the ASCII codes of the capital letters: 75 is 'K', 77 'M', 72 'H'
  // and 80 'P'. An arrow and its letter therefore leave the same value in key, small letters being
  // stored as capitals.
  const Case cases[] = {
      {"left arrow", {-75}, 200, 200, -5, 0, 75},
      {"right arrow", {-77}, 200, 200, 5, 0, 77},
      {"up arrow", {-72}, 200, 200, 0, -3, 72},
      {"down arrow", {-80}, 200, 200, 0, 3, 80},
      {"k", {'k'}, 200, 200, -5, 0, 'K'},
      {"M", {'M'}, 200, 200, 5, 0, 'M'},
      {"h", {'h'}, 200, 200, 0, -3, 'H'},
      {"p", {'p'}, 200, 200, 0, 3, 'P'},
      {"only the last key counts", {-75, 'a', -80}, 200, 200, 0, 3, 80},
      {"another key stops it", {-75, 'x'}, 200, 200, 0, 0, 'X'},
      {"left edge: drawn one step beyond", {-75}, 15, 200, -5, 0, 75},
      {"surface: drawn at 97", {-72}, 200, 100, 0, -3, 72},
      {"sea bed: drawn at 343", {-80}, 200, 340, 0, 3, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Out of everyone's way: the boat sails at the surface far left, nothing else comes near.
    boatX = 560;
    boatDir = 2;
    int16_t before[2] = {};
    // Placed after this frame's bounds have been applied, so an edge row such as x 15 ends at 10
    // and is not pulled back before the next frame.
    hooks.beforeKeyboard = [&](uint64_t) {
      playerX = c.startX;
      playerY = c.startY;
      for (int k : c.keys) k < 0 ? keyboard::PushExtended(static_cast<uint8_t>(-k)) : keyboard::PushChar(static_cast<uint8_t>(k));
      before[0] = playerX;
      before[1] = playerY;
    };
    hooks.afterKeyboard = [&](uint64_t) {
      EXPECT_EQ(playerX, before[0] + c.dx);
      EXPECT_EQ(playerY, before[1] + c.dy);
      EXPECT_EQ(key, c.key);
      EXPECT_EQ(keyboard::Pending(), 0u);
      throw Stop{};
    };
    EXPECT_TRUE(PlayUntilStopped(levelTable[0]));
  }
}

// No key is queued: key still holds 75, and the keyboard step acts on it again in each frame.
TEST_F(Level, HeldKeyKeepsMovingAcrossFramesAndTheBoundsHoldIt) {
  playerX = 40;
  playerY = 200;
  key = 75;
  std::vector<int16_t> xs;
  hooks.afterKeyboard = [&xs](uint64_t f) {
    xs.push_back(playerX);
    if (f == 8) throw Stop{};
  };
  EXPECT_TRUE(PlayUntilStopped(levelTable[0]));
  // Frame 6 takes x from 15 to 10. In frame 7 the rules first put it back to 15 and the key takes
  // it to 10 again, so it rests there.
  EXPECT_EQ(xs, (std::vector<int16_t>{35, 30, 25, 20, 15, 10, 10, 10}));
}

TEST_F(Level, KeysWaitWhileSinking) {
  playerX = 300;
  playerY = 300;
  hooks.beforeKeyboard = [](uint64_t f) {
    // Set after the rules of frame 1 have run, so the sinking begins in frame 2; the check after
    // the keyboard step leaves frame 1 out for that reason.
    if (f == 1) {
      playerMode = 3;
      keyboard::PushExtended(75);
      keyboard::PushChar(27);
    }
  };
  hooks.afterKeyboard = [](uint64_t f) {
    if (f >= 2 && playerMode == 3) {
      // The extended key takes two places in the buffer and Esc one.
      EXPECT_EQ(keyboard::Pending(), 3u);
      EXPECT_EQ(key, '1') << "the sinking consumes the key in every frame";
    }
    // A way out if the Esc is not obeyed: code then stays -1 and the test fails instead of playing
    // on.
    if (f == 20) throw Stop{};
  };
  int code = -1;
  try {
    PlayLevel(levelTable[0]);
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const Stop&) {
  }
  // From 300 the sinking runs in frames 2 to 9; the respawn frame reads the waiting keys and
  // the Esc among them ends the program.
  EXPECT_EQ(code, exitcode::kQuit);
  EXPECT_EQ(FramesPlayed(), 9u);
  EXPECT_FALSE(gfx::Active());
  EXPECT_NE(TextRow(1), "Przegrales.");
}

// A lost level leaves with the same exit code, so the frame count of 3 and the empty row 1, where
// the loss text would stand, tell the two apart.
TEST_F(Level, EscEndsAtOnceWithoutMessage) {
  hooks.beforeKeyboard = [](uint64_t f) {
    if (f == 3) keyboard::PushChar(27);
  };
  try {
    PlayLevel(levelTable[0]);
    FAIL() << "the level went on";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, exitcode::kQuit);
  }
  EXPECT_EQ(FramesPlayed(), 3u);
  EXPECT_FALSE(gfx::Active());
  EXPECT_EQ(TextRow(1), "");
}

// The refill buzz sounds until the end of its frame: NoSound comes after the wait.
TEST_F(Level, ToneSoundsUntilTheFramesNoSound) {
  boatX = 560;  // the boat would ram a surfaced submarine at the left edge
  boatDir = 2;
  playerX = 300;
  playerY = 100;
  // At y 100 the air refills by one a frame. Three frames from 50 stay far below 100, where the
  // buzz would stop, so a tone is due in each of them.
  oxygen = 50;
  std::vector<unsigned> tones;
  hooks.beforeSilence = [&tones](uint64_t) { tones.push_back(crt::CurrentTone()); };
  hooks.beforeKeyboard = [](uint64_t f) {
    EXPECT_EQ(crt::CurrentTone(), 0u);
    if (f == 3) throw Stop{};
  };
  EXPECT_TRUE(PlayUntilStopped(levelTable[0]));
  EXPECT_EQ(tones, (std::vector<unsigned>{50, 50, 50}));
}

// ---- The whole program: titles, twelve levels, what carries over ----

#define SNAPSHOT_FIELD(type, name) int64_t name;
// Fields, copying and comparison are generated from one list, KORALIMBUS_INT_STATE, so a variable
// added there is compared without a change here. key is handled by hand in the same three places.
struct Snapshot {
  KORALIMBUS_INT_STATE(SNAPSHOT_FIELD)
  char key;
};
#undef SNAPSHOT_FIELD

Snapshot Take() {
  Snapshot s{};
#define SNAPSHOT_TAKE(type, name) s.name = game::name;
  KORALIMBUS_INT_STATE(SNAPSHOT_TAKE)
#undef SNAPSHOT_TAKE
  s.key = game::key;
  return s;
}

// Maps the name of each variable that differs to its old and new value: rescued going from 5 to 0
// is entered as "rescued" with 5 and 0. An empty map means the snapshots agree.
std::map<std::string, std::pair<int64_t, int64_t>> Differences(const Snapshot& a, const Snapshot& b) {
  std::map<std::string, std::pair<int64_t, int64_t>> d;
#define SNAPSHOT_DIFF(type, name) \
  if (a.name != b.name) d[#name] = {a.name, b.name};
  KORALIMBUS_INT_STATE(SNAPSHOT_DIFF)
#undef SNAPSHOT_DIFF
  if (a.key != b.key) d["key"] = {a.key, b.key};
  return d;
}

class Program : public Level {};

// Two queued keys get past the titles, and the hook wins each level in its first frame, so
// frameStart records once per level.
TEST_F(Program, TwelveLevelsWonEndWithZero) {
  keyboard::PushChar(13);  // text title
  keyboard::PushChar(' ');  // graphics title
  std::vector<int16_t> rescuedAtStart;
  std::vector<std::string> levelTexts;
  hooks.frameStart = [&](uint64_t) {
    rescuedAtStart.push_back(rescued);
    levelTexts.push_back(levelText);
    EXPECT_EQ(gfx::Height(), 350);
    EXPECT_EQ(gfx::PageCount(), 2);
  };
  // Going past the target counts as reaching it. Since rescued is above zero at each win, the
  // zeros recorded at the next start show that it is cleared in between.
  hooks.afterKeyboard = [](uint64_t) { rescued = W16(currentLevel.rescueTarget + 7); };
  int code = -1;
  try {
    RunProgram();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, exitcode::kWon);
  EXPECT_FALSE(gfx::Active());
  EXPECT_EQ(FramesPlayed(), 12u);
  EXPECT_EQ(rescuedAtStart, std::vector<int16_t>(12, 0));
  // Each level's first frame starts with the previous level's number as text.
  EXPECT_EQ(levelTexts, (std::vector<std::string>{"", "1", "2", "3", "4", "5", "6", "7", "8",
                                                   "9", "10", "11"}));
  EXPECT_NE(graphDriver, 0) << "the detected driver was kept";
}

// Frame 30 wins level 1 and frame 31 is the first of level 2, so the two snapshots differ just by
// what the change of level does.
TEST_F(Program, EverythingButClockEelsAndCountersCarriesOver) {
  keyboard::PushChar(13);
  keyboard::PushChar(' ');
  Snapshot atWin{};
  std::string levelTextAtWin;
  hooks.afterKeyboard = [&](uint64_t f) {
    if (f == 30) {
      deadCount = 4;
      rescued = 5;
      atWin = Take();
      levelTextAtWin = levelText;
    }
  };
  hooks.frameStart = [&](uint64_t f) {
    if (f != 31) return;
    const auto d = Differences(atWin, Take());
    std::map<std::string, std::pair<int64_t, int64_t>> expected = {
        {"timeLeft", {atWin.timeLeft, 99}}, {"eel1Y", {atWin.eel1Y, 140}},
        {"eel2X", {atWin.eel2X, 650}},      {"eel2Y", {atWin.eel2Y, 300}},
        {"rescued", {5, 0}},                {"deadCount", {4, 0}},
    };
    // An eel that happens to stand where the new level puts it shows no difference.
    for (auto it = expected.begin(); it != expected.end();) {
      // erase returns the iterator after the removed entry, so the loop can go on. An eel1Y of 140
      // at the win gives the pair 140 and 140, which Differences would not report.
      it = it->second.first == it->second.second ? expected.erase(it) : std::next(it);
    }
    EXPECT_EQ(d, expected);
    EXPECT_EQ(levelText, levelTextAtWin) << "the texts carry over too";
    EXPECT_EQ(currentLevel.levelNumber, 2);
    throw Stop{};
  };
  EXPECT_THROW(RunProgram(), Stop);
}

}  // namespace
