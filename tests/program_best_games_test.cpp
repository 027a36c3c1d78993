// program_best_games_test.cpp -- the window's games kept as they are played, and watched again:
// whole runs in-process on scripted hosts, the kept games in a folder of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/best_games.h"
#include "program/game_store.h"
#include "program/run.h"
#include "program/watch.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using program::GameStore;
using program::Outcome;

// A host that types like a player at a window: keys arrive as the virtual clock passes given
// times, in its waits as in its polls, and each wait for a key is answered by the next group.
class TypingHost : public HeadlessHost {
 public:
  using Keys = std::vector<int>;  // negative: an extended key with that scan code
  std::vector<std::pair<uint64_t, Keys>> typed;  // at virtual milliseconds
  std::deque<Keys> answers;

  void Poll() override { Type(); }
  void Sleep(uint64_t micros) override {
    HeadlessHost::Sleep(micros);
    Type();
  }
  void WaitForKey() override {
    if (answers.empty()) throw ProgramExit{exitcode::kReplayEnded};
    Push(answers.front());
    answers.pop_front();
  }

 private:
  void Type() {
    while (next_ < typed.size() && Micros() >= typed[next_].first * 1000) Push(typed[next_++].second);
  }
  static void Push(const Keys& keys) {
    for (int k : keys) k < 0 ? keyboard::PushExtended(static_cast<uint8_t>(-k)) : keyboard::PushChar(static_cast<uint8_t>(k));
  }
  size_t next_ = 0;
};

// Through both titles, then about ten seconds of play steering and firing, then Esc.
TypingHost Player() {
  TypingHost host;
  host.answers = {{13}, {' '}};
  host.typed = {{2000, {-keyboard::scan::kRight}}, {2500, {' '}},   {4000, {-keyboard::scan::kDown}},
                {6000, {-keyboard::scan::kLeft}},  {8000, {' '}},   {10000, {27}}};
  return host;
}

std::string LastLine(const fs::path& p) {
  const std::string text = kortest::ReadFile(p);
  const size_t end = text.find_last_of('\n', text.size() - 2);
  return text.substr(end == std::string::npos ? 0 : end + 1);
}

class BestGames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* was = std::getenv("XDG_DATA_HOME")) saved_ = was;
    setenv("XDG_DATA_HOME", dir_.Path("data").string().c_str(), 1);
    store_ = program::KeptGamesHere();
    ASSERT_TRUE(store_);
    ASSERT_EQ(store_->Folder(), Path("data/koralimbus/games").string());
  }
  void TearDown() override {
    saved_ ? setenv("XDG_DATA_HOME", saved_->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    kortest::ResetWorld();
  }
  fs::path Path(const std::string& name) const { return dir_.Path(name); }

  // A live game on `host` as main.cpp plays it, kept after its end; the kept file's name.
  std::optional<std::string> PlayAndKeep(TypingHost& host, program::Options o, int* code = nullptr,
                                         Outcome* outcome = nullptr) {
    kortest::ResetWorld();
    SetHost(&host);
    program::RunExtras extras;
    extras.keepPath = program::LiveCopyPath(store_->Folder()).value_or("");
    const int ended = program::Run(o, extras);
    if (code != nullptr) *code = ended;
    if (outcome != nullptr) *outcome = program::OutcomeNow(ended);
    return program::KeepLiveGame(*store_, extras.keepPath, extras.kept, program::OutcomeNow(ended), 1767369600);
  }

  kortest::TempDir dir_{"best"};
  std::optional<std::string> saved_;
  std::optional<GameStore> store_;
};

TEST_F(BestGames, ALiveGameEntersTheTableWithItsScoreAndTheRunsFilesStayAsTheyWere) {
  // The same game unkept, for its trace and recording as they always were.
  TypingHost alone = Player();
  kortest::ResetWorld();
  SetHost(&alone);
  program::Options plain;
  plain.tracePath = Path("alone.jsonl").string();
  plain.recordPath = Path("alone.txt").string();
  ASSERT_EQ(program::Run(plain), exitcode::kQuit);
  const uint64_t frames = game::FramesPlayed();

  TypingHost host = Player();
  program::Options o;
  o.tracePath = Path("kept.jsonl").string();
  o.recordPath = Path("kept.txt").string();
  int code = 0;
  Outcome outcome;
  const auto kept = PlayAndKeep(host, o, &code, &outcome);
  ASSERT_EQ(code, exitcode::kQuit);
  ASSERT_TRUE(kept && !kept->empty());
  EXPECT_EQ(kortest::ReadFile(Path("kept.jsonl")), kortest::ReadFile(Path("alone.jsonl")));
  EXPECT_EQ(kortest::ReadFile(Path("kept.txt")), kortest::ReadFile(Path("alone.txt")));
  EXPECT_EQ(outcome.frames, frames);
  EXPECT_GT(frames, 900u);

  // In the table, proven, marked, with the score of the trace's last frame; no copy left.
  const auto best = store_->Best();
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].header.outcome, outcome);
  const auto rows = program::Table(best, *kept);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].thisGame);
  EXPECT_NE(LastLine(Path("kept.jsonl")).find("\"score\":" + std::to_string(rows[0].score) + ","), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(store_->Folder()), fs::directory_iterator()), 1);
}

TEST_F(BestGames, WhatIsNoLiveGameIsNeverKept) {
  struct Case {
    const char* name;
    program::Options options;
    bool live;
  };
  program::Options live, headless, replay, watch;
  headless.headless = true;
  replay.replayPath = "game.txt";
  watch.watchGame = "1";
  for (const Case& c : {Case{"in the window", live, true}, Case{"headless", headless, false},
                        Case{"a replay", replay, false}, Case{"a watch", watch, false}}) {
    EXPECT_EQ(program::PlaysLive(c.options), c.live) << c.name;
  }

  // Games played, each ended in a way that keeps nothing; their copies go all the same.
  struct Ending {
    const char* name;
    std::deque<TypingHost::Keys> answers;
    std::optional<uint64_t> frames;
    bool closed;  // the game ends where its recording does not: the window closed
  };
  const Ending endings[] = {
      {"no key for the graphics title: no play", {{13}}, {}, false},
      {"--frames", {{13}, {' '}}, 300, false},
      {"the window closed in play", {{13}, {' '}}, {}, true},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    TypingHost host = Player();
    host.answers = e.answers;
    program::Options o;
    o.frameLimit = e.closed ? 200 : e.frames;  // the close stands where --frames stops
    kortest::ResetWorld();
    SetHost(&host);
    program::RunExtras extras;
    extras.keepPath = program::LiveCopyPath(store_->Folder()).value_or("");
    const int code = program::Run(o, extras);
    // A close is the window's exit 1 at a frame its recording has nothing to end at.
    const Outcome outcome = e.closed ? Outcome{game::score, 1, exitcode::kQuit, game::FramesPlayed()}
                                     : program::OutcomeNow(code);
    const auto kept = program::KeepLiveGame(*store_, extras.keepPath, extras.kept, outcome, 1767369600);
    EXPECT_EQ(kept.has_value(), !e.closed);
    if (kept) {
      EXPECT_EQ(*kept, "");
    }
    EXPECT_FALSE(fs::exists(extras.keepPath));
  }
  EXPECT_TRUE(store_->List().empty());
}

// The watch plays the kept game to the frame it ended on, whatever keys the player gives it: the
// speed and the pause are the watch's, the arrows and Space never reach the game.
TEST_F(BestGames, AWatchEndsOnTheOriginalsFrameSteeredByThePlayersKeys) {
  TypingHost player = Player();
  program::Options o;
  o.tracePath = Path("played.jsonl").string();
  const auto kept = PlayAndKeep(player, o);
  ASSERT_TRUE(kept && !kept->empty());

  struct Case {
    const char* name;
    std::vector<std::pair<uint64_t, TypingHost::Keys>> typed;
    int code;
    const char* title;  // one the watch gave the window
  };
  const Case cases[] = {
      {"at 1x, the game's keys typed", {{3000, {-keyboard::scan::kLeft, 'x', 13}}}, exitcode::kQuit, "watch 1x"},
      {"4x, paused and let go", {{1000, {'4'}}, {2000, {' '}}, {2500, {-keyboard::scan::kUp, 13}}, {3000, {' '}}},
       exitcode::kQuit, "watch 4x (paused)"},
      {"stopped by Esc", {{3000, {27}}}, exitcode::kQuit, "watch 1x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypingHost host;
    host.typed = c.typed;
    SetHost(&host);
    std::vector<std::string> titles;
    program::Options w;
    w.tracePath = Path("watch.jsonl").string();
    bool stoppedByEsc = false;
    const int code = program::Watch(w, program::KeptPath(*store_, *kept),
                                    [&titles](const std::string& t) { titles.push_back(t); }, &stoppedByEsc);
    EXPECT_EQ(code, c.code);
    const bool stopped = c.typed.back().second == TypingHost::Keys{27};
    EXPECT_EQ(stoppedByEsc, stopped);
    if (stopped) {
      const std::string watched = kortest::ReadFile(Path("watch.jsonl"));
      EXPECT_EQ(kortest::ReadFile(Path("played.jsonl")).rfind(watched, 0), 0u);
      EXPECT_LT(watched.size(), kortest::ReadFile(Path("played.jsonl")).size());
    } else {
      EXPECT_EQ(kortest::ReadFile(Path("watch.jsonl")), kortest::ReadFile(Path("played.jsonl")));
    }
    bool shown = false;
    for (const std::string& t : titles) shown = shown || t.find(c.title) != std::string::npos;
    EXPECT_TRUE(shown) << (titles.empty() ? "no title" : titles.back());
    EXPECT_EQ(titles.back(), "Koralimbus 2");
    // Once the watch is over the keys are the game's again.
    keyboard::Clear();
    keyboard::PushChar('x');
    EXPECT_TRUE(keyboard::HasKey());
    kortest::ResetWorld();
  }
}

}  // namespace
