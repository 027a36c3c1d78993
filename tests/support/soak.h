// soak.h -- whole games in-process with random keys, the state checked between every two frames.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soak {

// What must hold between two frames of play. Check() is called once per frame, after the
// keyboard step; FrameStart() before the frame's first step, where the level loop has just
// decided to go on (or a new level has just begun).
class Checker {
 public:
  void StartGame();
  // The rules broken at the end of frame `frame` (1-based within the game); empty if none.
  std::vector<std::string> Check(uint64_t frame);
  // The rules broken at the start of frame `frame`: a level that goes on is not over.
  std::vector<std::string> FrameStart(uint64_t frame);

 private:
  bool started_ = false;
  uint64_t lastFrame_ = 0;
  uint8_t lastFrameCount_ = 0;
  uint8_t lastLives_ = 0;
  int64_t lastScore_ = 0;
  int lastLevel_ = 0;
  uint8_t lastTimeLeft_ = 0;
  bool boatUnderWay_ = false;
};

struct Options {
  uint64_t seed = 1;
  uint64_t frames = 200000;  // frames of play in all, across as many games as that takes
  // A game longer than this is taken for a hang: twelve full clocks of 99 * 51 frames and more.
  uint64_t maxFramesPerGame = 12 * 5200;
  // Games in which a pilot keeps to the sea bed and steers under the parachutists (with some
  // random keys), one in this many; the others press keys at random. The pilot lives long.
  unsigned pilotEvery = 3;
  // Games in which the keyboard step also hands out a rescue now and then, one in this many, so
  // that the run also plays the later levels, the last one's end and exit 0. Piloted.
  unsigned luckyEvery = 5;
  size_t keepViolations = 20;  // the first ones are kept whole, the rest only counted
};

struct Result {
  uint64_t frames = 0;
  uint64_t games = 0;          // begun; the last one may be cut short by the frame budget
  uint64_t gamesCutShort = 0;
  uint64_t keys = 0;           // keys queued, in play and on the waiting screens
  std::map<int, uint64_t> exitCodes;
  std::map<int, uint64_t> levelsReached;  // highest level of each game -> games
  std::map<std::string, uint64_t> endings;  // how the games ended: "won", "lives", "clock", ...
  uint64_t sinkings = 0;       // frames in which a sinking began
  uint64_t rescues = 0;
  uint64_t longestGame = 0;
  uint64_t violationCount = 0;
  std::vector<std::string> violations;    // "game G frame F: what"
};

// Runs games on the headless host until `frames` frames of play have been played. Leaves the
// services as a new run would find them after kortest::ResetWorld().
Result Run(const Options& options);

// One line per figure, for people and scripts.
std::string Summary(const Result& r);

}  // namespace soak
