// soak.cpp -- whole games in-process with random keys, the state checked between every two frames.
#include "support/soak.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "game/state.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/text_screen.h"

namespace soak {

namespace {

using namespace game;

// Collects the broken rules of one check in readable form.
class Findings {
 public:
  template <typename T>
  void Require(bool ok, const char* rule, const char* name, T value) {
    if (ok) return;
    std::ostringstream s;
    s << name << " = " << +value << ": " << rule;
    list_.push_back(s.str());
  }
  std::vector<std::string> Take() { return std::move(list_); }

 private:
  std::vector<std::string> list_;
};

bool InRange(long long v, long long lo, long long hi) { return lo <= v && v <= hi; }
bool OnGrid(long long v, long long lo, long long hi, long long step) {
  return InRange(v, lo, hi) && (v - lo) % step == 0;
}

}  // namespace

void Checker::StartGame() { *this = Checker{}; }

std::vector<std::string> Checker::FrameStart(uint64_t frame) {
  Findings f;
  if (frame > 1) {
    // The level loop went on, or a new level began: either way no end condition holds now.
    f.Require(lives != 0, "a level goes on with no life left", "lives", lives);
    f.Require(timeLeft != 0, "a level goes on with the clock at 0", "timeLeft", timeLeft);
    f.Require(rescued < currentLevel.rescueTarget, "a level goes on with its rescue target reached",
              "rescued", rescued);
    f.Require(deadCount < currentLevel.lossLimit, "a level goes on with its loss limit reached",
              "deadCount", deadCount);
  }
  return f.Take();
}

std::vector<std::string> Checker::Check(uint64_t frame) {
  Findings f;
  const int level = currentLevel.levelNumber;
  const bool first = !started_;

  if (!first) {
    f.Require(frame == lastFrame_ + 1, "a frame was skipped or repeated", "frame", frame);
  }
  f.Require(frameCount == static_cast<uint8_t>(lastFrameCount_ + 1),
            "frameCount must step by 1 mod 256 per frame", "frameCount", frameCount);
  f.Require(gfx::Active() && gfx::ActivePage() == frameCount % 2 && gfx::VisualPage() == frameCount % 2,
            "the page drawn and shown must be frameCount mod 2", "activePage", gfx::ActivePage());
  f.Require(crt::CurrentTone() == 0, "the speaker must be off between frames", "tone",
            crt::CurrentTone());

  // Counters and the clock.
  f.Require(InRange(oxygen, 1, 100), "air must be 1..100 between frames", "oxygen", oxygen);
  f.Require(InRange(oxygenTick, 0, 10), "air sub-counter must be 0..10", "oxygenTick", oxygenTick);
  f.Require(InRange(timeTick, 0, 50), "clock sub-counter must be 0..50", "timeTick", timeTick);
  f.Require(InRange(timeLeft, 0, 99), "the clock starts at 99", "timeLeft", timeLeft);
  f.Require(lives <= 10, "ten lives for the whole game", "lives", lives);
  f.Require(first ? lives == 10 : lives <= lastLives_, "lives never rise", "lives", lives);
  f.Require(score >= 0, "the score is never negative", "score", score);
  f.Require(score >= lastScore_, "the score never falls", "score", score);

  // Levels come in table order, each with a fresh clock.
  f.Require(InRange(level, 1, 12), "the level is one of the twelve", "level", level);
  if (InRange(level, 1, 12)) {
    const LevelParams& row = levelTable[static_cast<size_t>(level - 1)];
    f.Require(currentLevel.rescueTarget == row.rescueTarget && currentLevel.lossLimit == row.lossLimit &&
                  currentLevel.eelSpeed == row.eelSpeed,
              "the level being played is its row of the table", "level", level);
  }
  if (first) {
    f.Require(level == 1, "the game starts at level 1", "level", level);
  } else if (level != lastLevel_) {
    f.Require(level == lastLevel_ + 1, "levels are played in order", "level", level);
    f.Require(timeLeft >= 98, "a new level starts with the clock at 99", "timeLeft", timeLeft);
  } else {
    f.Require(timeLeft <= lastTimeLeft_ && lastTimeLeft_ - timeLeft <= 1,
              "the clock steps down by at most 1 per frame", "timeLeft", timeLeft);
  }
  f.Require(rescued >= 0, "rescues are never negative", "rescued", rescued);

  // The player's submarine: clamped to x 15..525, y 100..340, then one key step beyond.
  f.Require(InRange(playerMode, 1, 3), "playerMode is 1, 2 or 3", "playerMode", playerMode);
  if (playerMode == 3) {
    // Sinking: no key step, and the sinking has already moved the figure 5 down.
    f.Require(InRange(playerX, 15, 525), "the sinking figure is clamped across", "playerX", playerX);
    f.Require(InRange(playerY, 105, 339), "the sinking figure lies below the surface", "playerY", playerY);
  } else {
    f.Require(InRange(playerX, 10, 530), "x within 15..525 plus one key step", "playerX", playerX);
    f.Require(InRange(playerY, 97, 343), "y within 100..340 plus one key step", "playerY", playerY);
  }
  f.Require(InRange(torpedoDir, 0, 2), "torpedoDir is 0, 1 or 2", "torpedoDir", torpedoDir);
  f.Require(InRange(enemyFacing, 1, 2), "enemyFacing is 1 or 2 after the first frame", "enemyFacing",
            enemyFacing);

  // The enemies keep their depths and chase the player within one step of its range.
  f.Require(enemy1Y == 120 && enemy2Y == 320 && enemy3Y == 220, "enemy submarines never change depth",
            "enemy1Y", enemy1Y);
  f.Require(InRange(enemy1X, 0, 600), "enemy 1 across", "enemy1X", enemy1X);
  f.Require(InRange(enemy2X, 0, 600), "enemy 2 across", "enemy2X", enemy2X);
  f.Require(InRange(enemy3X, -1, 601), "enemy 3 across", "enemy3X", enemy3X);
  const int16_t enemyY[4] = {0, enemy1Y, enemy2Y, enemy3Y};
  for (size_t i = 1; i <= 3; ++i) {
    f.Require(enemyTorpY[i] == 0 || enemyTorpY[i] == enemyY[i] + 5,
              "an enemy torpedo runs at its enemy's depth plus 5", "enemyTorpY", enemyTorpY[i]);
  }

  // Scenery and the other actors.
  f.Require(OnGrid(waveX, 0, 650, 5), "the wave runs 0..650 in steps of 5", "waveX", waveX);
  f.Require(InRange(waveDir, 1, 2), "waveDir is 1 or 2", "waveDir", waveDir);
  f.Require(boatX % 2 == 0, "the boat's x stays even", "boatX", boatX);
  if (boatX >= 48) boatUnderWay_ = true;
  f.Require(boatUnderWay_ ? InRange(boatX, 48, 592) : InRange(boatX, 0, 48),
            "the boat sails between 48 and 592", "boatX", boatX);
  f.Require(InRange(boatDir, 1, 2), "boatDir is 1 or 2 after the first frame", "boatDir", boatDir);
  f.Require(OnGrid(eel1Y, 140, 210, 5), "eel 1 keeps to its 15 depths", "eel1Y", eel1Y);
  f.Require(OnGrid(eel2Y, 240, 300, 5), "eel 2 keeps to its 13 depths", "eel2Y", eel2Y);
  f.Require(InRange(eel1X, 0, 650), "eel 1 across", "eel1X", eel1X);
  f.Require(InRange(eel2X, 0, 650), "eel 2 across", "eel2X", eel2X);
  f.Require(OnGrid(fish1X, 0, 600, 5), "fish 1 across, on multiples of 5", "fish1X", fish1X);
  f.Require(OnGrid(fish2X, 0, 600, 5), "fish 2 across, on multiples of 5", "fish2X", fish2X);
  f.Require(OnGrid(fish1Y, 110, 350, 5), "fish 1 keeps to y 110..350", "fish1Y", fish1Y);
  f.Require(OnGrid(fish2Y, 110, 350, 5), "fish 2 keeps to y 110..350", "fish2Y", fish2Y);
  f.Require(InRange(fish1Dir, 1, 2) && InRange(fish2Dir, 1, 2), "fish directions are 1 or 2",
            "fish1Dir", fish1Dir);
  f.Require(InRange(para1Y, -200, 351), "parachutist 1 is lost just below the sea bed", "para1Y", para1Y);
  f.Require(InRange(para2Y, -200, 501), "parachutist 2 is lost 150 below the sea bed", "para2Y", para2Y);
  f.Require(InRange(para1X, 20, 619), "parachutist 1 comes in at x 20..619", "para1X", para1X);
  f.Require(InRange(para2X, 20, 619), "parachutist 2 comes in at x 20..619", "para2X", para2X);

  started_ = true;
  lastFrame_ = frame;
  lastFrameCount_ = frameCount;
  lastLives_ = lives;
  lastScore_ = score;
  lastLevel_ = level;
  lastTimeLeft_ = timeLeft;
  return f.Take();
}

namespace {

struct StopRun {};   // the frame budget is spent
struct StopGame {};  // this game is taken for a hang

constexpr uint8_t kArrows[4] = {keyboard::scan::kUp, keyboard::scan::kDown, keyboard::scan::kLeft, keyboard::scan::kRight};

struct Soaker {
  const Options* options = nullptr;
  Result* result = nullptr;
  std::mt19937_64 rng;
  Checker checker;
  uint64_t game = 0;
  bool pilot = false;
  bool lucky = false;
  uint64_t waits = 0;  // waits for a key in this game
  uint8_t lastMode = 1;
  int16_t lastRescued = 0;
  int lastLevel = 0;

  unsigned Below(unsigned n) { return static_cast<unsigned>(rng() % n); }

  void Violation(uint64_t frame, const std::string& what) {
    ++result->violationCount;
    if (result->violations.size() >= options->keepViolations) return;
    result->violations.push_back("game " + std::to_string(game) + " (seed " +
                                 std::to_string(options->seed) + ") frame " + std::to_string(frame) +
                                 ": " + what);
  }
  void Report(uint64_t frame, const std::vector<std::string>& broken) {
    for (const auto& b : broken) Violation(frame, b);
  }

  void Arrow(uint8_t scan) {
    keyboard::PushExtended(scan);
    ++result->keys;
  }
  void Char(uint8_t ch) {
    keyboard::PushChar(ch);
    ++result->keys;
  }
  // Arrows, letters (K, M, H, P among them, in both cases), Space, Enter; never Esc.
  void RandomPlayKey() {
    const unsigned pick = Below(100);
    if (pick < 40) {
      Arrow(kArrows[Below(4)]);
    } else if (pick < 60) {
      Char(' ');
    } else if (pick < 95) {
      Char(static_cast<uint8_t>((Below(2) != 0 ? 'a' : 'A') + Below(26)));
    } else {
      Char(13);
    }
  }

  void RandomKeys() {
    if (Below(8) != 0) return;
    const unsigned n = Below(10) == 0 ? 2 + Below(3) : 1;
    for (unsigned i = 0; i < n; ++i) RandomPlayKey();
  }

  // Keeps to the sea bed, where no enemy, torpedo or eel reaches, and steers under the
  // parachutist nearest to it; fires now and then and makes a random key once in a while.
  void PilotKeys() {
    if (playerMode == 3) return;  // keys would only wait in the buffer
    if (Below(40) == 0) return RandomPlayKey();
    if (Below(60) == 0) return Char(' ');
    const auto held = static_cast<uint8_t>(key);
    if (playerY < 340) {
      if (held != keyboard::scan::kDown) Arrow(keyboard::scan::kDown);
      return;
    }
    // The lower of the two that can still be caught (above y 349), else the one still falling.
    const bool can1 = para1Y < 349, can2 = para2Y < 349;
    if (!can1 && !can2) return;
    const bool take1 = can1 && (!can2 || para1Y >= para2Y);
    const int px = take1 ? para1X : para2X;
    int want = 0;
    if (px <= playerX + 20) want = keyboard::scan::kLeft;
    if (px >= playerX + 80) want = keyboard::scan::kRight;
    if (want != 0 && held != want) {
      Arrow(static_cast<uint8_t>(want));
    } else if (want == 0 && (held == 72 || held == 75 || held == 77 || held == 80)) {
      Char('s');  // any other key stops the submarine
    }
  }

  // The program waits for a key: the titles and the loss screen.
  bool Supply() {
    if (++waits > 1000) {
      Violation(FramesPlayed(), "the program waited for a key more than 1000 times");
      return false;
    }
    if (gfx::Active()) {  // the graphics title: any key
      RandomPlayKey();
      return true;
    }
    // A line read (text title, loss screen): typing, Backspace, Esc and arrows before the Enter.
    const unsigned pick = Below(12);
    if (pick < 4) {
      Char(13);
    } else if (pick < 6) {
      Char(static_cast<uint8_t>('a' + Below(26)));
    } else if (pick == 6) {
      Char(8);
    } else if (pick == 7) {
      Char(27);
    } else if (pick == 8) {
      Arrow(kArrows[Below(4)]);
    } else {
      Char(' ');
    }
    return true;
  }
};

void OnFrameStart(void* context, uint64_t frame) {
  auto& r = *static_cast<Soaker*>(context);
  if (r.result->frames >= r.options->frames) throw StopRun{};
  if (frame > r.options->maxFramesPerGame) {
    r.Violation(frame, "the game did not end within " + std::to_string(r.options->maxFramesPerGame) +
                           " frames");
    throw StopGame{};
  }
  r.Report(frame, r.checker.FrameStart(frame));
}

void OnBeforeKeyboard(void* context, uint64_t) {
  auto& r = *static_cast<Soaker*>(context);
  if (r.pilot) {
    r.PilotKeys();
  } else {
    r.RandomKeys();
  }
  // A rescue handed out: the level is then won by the loop's own end test, as a real one is.
  if (r.lucky && r.Below(20) == 0) rescued = W16(rescued + 1);
}

void OnAfterKeyboard(void* context, uint64_t frame) {
  auto& r = *static_cast<Soaker*>(context);
  ++r.result->frames;
  if (frame != FramesPlayed()) r.Violation(frame, "the hooks and the level loop count frames apart");
  r.Report(frame, r.checker.Check(frame));
  if (playerMode == 3 && r.lastMode != 3) ++r.result->sinkings;
  if (currentLevel.levelNumber == r.lastLevel && rescued > r.lastRescued) {
    r.result->rescues += static_cast<uint64_t>(rescued - r.lastRescued);
  }
  r.lastMode = playerMode;
  r.lastRescued = rescued;
  r.lastLevel = currentLevel.levelNumber;
}

// A different time of day for every Randomize, so the parachutists come in all over the sea.
crt::TimeOfDay RandomTime(void* context) {
  auto& r = *static_cast<Soaker*>(context);
  return crt::TimeOfDayAt(r.rng());
}

// How a game ended, against how it may end with Esc held back.
void CheckEnd(Soaker& r, int code) {
  const uint64_t frame = FramesPlayed();
  std::string ending = "exit " + std::to_string(code);
  if (code == exitcode::kWon) ending = "all-twelve-won";
  if (code == exitcode::kQuit) {
    ending = lives == 0 ? "lives" : timeLeft == 0 ? "clock" : deadCount >= currentLevel.lossLimit ? "losses" : "other";
  }
  ++r.result->endings[ending];
  if (code == exitcode::kWon) {
    if (currentLevel.levelNumber != 12 || gfx::Active()) {
      r.Violation(frame, "exit 0 before the twelfth level was won or with graphics open");
    }
    return;
  }
  if (code != exitcode::kQuit) {
    r.Violation(frame, "exit code " + std::to_string(code) + " with Esc held back");
    return;
  }
  // A lost level: graphics closed, the loss text at the top left of the text screen.
  const std::string top = kortest::TextRow(1).substr(0, 11);
  if (gfx::Active() || top != "Przegrales.") {
    r.Violation(frame, std::string("exit 1 without the loss screen (top line \"") + top + "\")");
  }
}

}  // namespace

Result Run(const Options& options) {
  Result result;
  Soaker r;
  r.options = &options;
  r.result = &result;
  r.rng.seed(options.seed);

  while (result.frames < options.frames) {
    kortest::ResetWorld();
    crt::SetDelayScale(0);  // the virtual clock needs no real waiting
    crt::SetTimeSource(RandomTime, &r);
    HeadlessHost& host = kortest::Headless();
    host.SetKeySupplier([&r] { return r.Supply(); });
    SetFrameHooks({OnFrameStart, nullptr, OnBeforeKeyboard, OnAfterKeyboard, &r});

    ++r.game;
    ++result.games;
    r.lucky = options.luckyEvery != 0 && r.game % options.luckyEvery == 1 % options.luckyEvery;
    r.pilot = r.lucky || (options.pilotEvery != 0 && r.game % options.pilotEvery == 0);
    r.waits = 0;
    r.lastMode = 1;
    r.lastRescued = 0;
    r.lastLevel = 0;
    r.checker.StartGame();
    int code = -1;
    bool cut = false;
    try {
      RunProgram();
    } catch (const ProgramExit& e) {
      code = e.code;
    } catch (const StopRun&) {
      cut = true;
    } catch (const StopGame&) {
      cut = true;
    }
    const uint64_t played = FramesPlayed();
    if (played > result.longestGame) result.longestGame = played;
    if (played > 0) ++result.levelsReached[currentLevel.levelNumber];
    if (cut) {
      ++result.gamesCutShort;
    } else {
      ++result.exitCodes[code];
      CheckEnd(r, code);
    }
  }

  SetFrameHooks({});
  kortest::ResetWorld();
  return result;
}

std::string Summary(const Result& r) {
  std::ostringstream s;
  s << "frames " << r.frames << "\ngames " << r.games << " (" << r.gamesCutShort
    << " cut short by the frame budget)\nkeys " << r.keys << "\nlongest game " << r.longestGame
    << " frames\nexit codes";
  for (const auto& [code, n] : r.exitCodes) s << " " << code << ":" << n;
  s << "\nhighest level reached";
  for (const auto& [level, n] : r.levelsReached) s << " " << level << ":" << n;
  s << "\nendings";
  for (const auto& [how, n] : r.endings) s << " " << how << ":" << n;
  s << "\nsinkings " << r.sinkings << "\nrescues " << r.rescues;
  s << "\nviolations " << r.violationCount << "\n";
  for (const auto& v : r.violations) s << "  " << v << "\n";
  return s.str();
}

}  // namespace soak
