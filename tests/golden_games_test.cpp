// golden_games_test.cpp -- whole recorded games replayed headless against their reviewed traces.
//
// Each tests/golden/NAME.txt is a recording whose first line says "# expect exit N"; NAME.jsonl
// is the trace it must give, byte for byte. After a change of behaviour that is meant,
// tools/golden.sh rewrites the traces and shows the difference for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/headless/headless_host.h"
#include "program/run.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// "# expect exit N" on the recording's first line.
int ExpectedExit(const std::string& recording) {
  const std::string tag = "# expect exit ";
  if (recording.rfind(tag, 0) != 0) return -1;
  return std::stoi(recording.substr(tag.size()));
}

// Where the two traces first part: the line, and both versions around the first byte that differs.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "the same lines, other bytes (line ends?)";
    if (ha && hb && la == lb) continue;
    if (!ha || !hb) return "line " + std::to_string(line) + ": one trace ends there";
    size_t at = 0;
    while (at < la.size() && at < lb.size() && la[at] == lb[at]) ++at;
    const size_t from = at > 60 ? at - 60 : 0;
    return "line " + std::to_string(line) + "\n  expected: ..." + la.substr(from, 120) + "\n  got:      ..." +
           lb.substr(from, 120);
  }
}

// One recorded game replayed against its trace; a fatal failure ends only this game.
void ExpectReviewedTrace(const std::string& name, const char* what) {
  const fs::path dir = fs::path(kortest::SourceDir()) / "tests" / "golden";
  const std::string recording = kortest::ReadFile(dir / (name + ".txt"));
  ASSERT_FALSE(recording.empty()) << "missing " << (dir / (name + ".txt"));
  const int wantExit = ExpectedExit(recording);
  ASSERT_GE(wantExit, 0) << name << ".txt lacks its first line \"# expect exit N\"";

  const kortest::TempDir out("golden");
  const fs::path trace = out.Path(name + ".jsonl");
  kortest::ResetWorld();
  program::Options o;
  o.headless = true;
  o.replayPath = (dir / (name + ".txt")).string();
  o.tracePath = trace.string();
  const int code = program::Run(o);

  EXPECT_EQ(code, wantExit) << name << ": " << what;
  const std::string want = kortest::ReadFile(dir / (name + ".jsonl"));
  const std::string got = kortest::ReadFile(trace);
  EXPECT_TRUE(want == got) << name << " (" << what << "): the trace differs at "
                           << FirstDifference(want, got)
                           << "\nIf the change is meant: tools/golden.sh BUILD-DIR rewrites the traces.";
}

class GoldenGames : public ::testing::Test {
 protected:
  void TearDown() override { kortest::ResetWorld(); }
};

TEST_F(GoldenGames, ReplayGivesTheReviewedTrace) {
  struct Case {
    const char* name;
    const char* what;  // the moment of the game it keeps an eye on
  };
  const Case cases[] = {
      {"idle_to_loss", "no key: the parachutists are lost, the loss screen"},
      {"rescue", "one rescue from the sea bed"},
      {"torpedo_hit", "a launch, its tone, a hit worth 100"},
      {"sinking", "a sinking, the respawn, Esc held back until then"},
      {"esc", "arrows and letters steer, Esc ends"},
      {"level_won", "five rescues, level 2 begins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReviewedTrace(c.name, c.what);
  }
}

}  // namespace
