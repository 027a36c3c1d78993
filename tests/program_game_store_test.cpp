// program_game_store_test.cpp -- kept games: the folder, the header, saving, proof by replay,
// pruning and the best-ten table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/game_store.h"
#include "program/run.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using program::GameStore;
using program::Header;
using program::KeptGame;
using program::Outcome;

// Tests how finished games are kept as files, proven and ranked. A kept file is the header from
// FormatHeader followed by the recording; Save writes it, Best lists the games whose replay gives
// the outcome their header claims, Prune drops what is in neither the best ten nor the last ten,
// and Table and TableText make the screen rows. The KeptGames fixture plays golden recordings
// through program::Run, which leaves its results in global state, so the world is reset before
// each such run and after each test. The pruning test replaces the replay with a function of its
// own.
constexpr const char* kVersion = "1.0.0";
// File names are made from this time, as 20270102-163000, and the tests add seconds to it: 600
// gives 16:40, and 27000 gives midnight as the next day begins.
constexpr int64_t kJan2 = 1798907400;  // 2027-01-02T16:30:00Z

// Binary mode keeps line ends as given on Windows too, which the byte-for-byte comparisons need.
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

int Count(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

// A directory is listed in no fixed order, hence the sort. Every name is returned, so a leftover
// temporary file shows up in a comparison.
std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The order is kept as it comes, since the ranking is what the callers check.
std::vector<std::string> FilesOf(const std::vector<KeptGame>& games) {
  std::vector<std::string> names;
  for (const KeptGame& g : games) names.push_back(g.file);
  return names;
}

TEST(GamesFolder, FromTheEnvironment) {
  struct Case {
    const char* name;
    program::GamesHome home;
    std::optional<std::string> folder;
  };
  // Each home is given as the Windows flag, XDG_DATA_HOME, HOME and APPDATA. On Windows only
  // APPDATA counts, so without it there is no folder even though the other two are set.
  const Case cases[] = {
      {"XDG_DATA_HOME", {false, "/data", "/home/ola", {}}, "/data/koralimbus/games"},
      {"its trailing slash", {false, "/data/", "/home/ola", {}}, "/data/koralimbus/games"},
      {"a relative one is ignored", {false, "data", "/home/ola", {}}, "/home/ola/.local/share/koralimbus/games"},
      {"an empty one is ignored", {false, "", "/home/ola/", {}}, "/home/ola/.local/share/koralimbus/games"},
      {"no HOME either", {false, {}, "", {}}, std::nullopt},
      {"Windows: APPDATA",
       {true, "/data", "/home/ola", "C:\\Users\\Ola\\AppData\\Roaming"},
       "C:\\Users\\Ola\\AppData\\Roaming\\koralimbus\\games"},
      {"Windows: no APPDATA", {true, "/data", "/home/ola", {}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(program::GamesFolder(c.home), c.folder);
  }
}

TEST(GameHeader, WrittenAndReadBack) {
  const Header h{"1.0.0", kJan2 + 600, Outcome{1234, 3, 1, 5120}};
  const std::string text = program::FormatHeader(h);
  EXPECT_EQ(text,
            "# koralimbus game 1\n# version=1.0.0 played=2027-01-02T16:40:00Z score=1234 level=3 exit=1 frames=5120\n");
  // What follows the header must not disturb reading it: the store hands over whole files,
  // recording included.
  const auto back = program::ParseHeader(text + "0 enter space\n");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version, h.version);
  EXPECT_EQ(back->played, h.played);
  EXPECT_EQ(back->outcome, h.outcome);
  EXPECT_TRUE(program::ParseHeader("\xEF\xBB\xBF" + text)) << "a byte-order mark an editor put first";
  // The first line is 20 bytes with its line end, so substr(20) is the second line. Here the first
  // ends in CR LF and the second in LF alone, as a mixed file would.
  EXPECT_TRUE(program::ParseHeader("# koralimbus game 1\r\n" + text.substr(20)));
}

TEST(GameHeader, AnythingElseIsNoHeader) {
  const std::string first = "# koralimbus game 1\n";
  // The number rows lie one past the limits: 2147483648 is one over the largest int32_t, 13 is one
  // past the last level and 256 is one past the largest exit code. The others show that the fields
  // have a fixed order, single spaces between them, and none missing or added.
  const char* const bad[] = {
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=1 level=3 exit=1 frames=5\n",  // no first line
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=1 level=3 exit=1 frames=5",    // no line end
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=-1 level=3 exit=1 frames=5\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=2147483648 level=3 exit=1 frames=5\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=1 level=13 exit=1 frames=5\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=1 level=3 exit=256 frames=5\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=1 level=3 exit=1\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=1 level=3 exit=1 frames=5 best=yes\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z level=3 score=1 exit=1 frames=5\n",
      "# version=1.0.0  played=2027-01-02T16:40:00Z score=1 level=3 exit=1 frames=5\n",
      "# version=1.0\x1b played=2027-01-02T16:40:00Z score=1 level=3 exit=1 frames=5\n",
      "# version= played=2027-01-02T16:40:00Z score=1 level=3 exit=1 frames=5\n",
      "# version=1.0.0 played=2027-01-02 score=1 level=3 exit=1 frames=5\n",
      "# version=1.0.0 played=2027-01-02T16:40:00Z score=0x10 level=3 exit=1 frames=5\n",
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(bad[i]);
    // Row 0 is tried without the first line; the rest get a correct one, so that only their second
    // line can be at fault.
    EXPECT_FALSE(program::ParseHeader((i == 0 ? "" : first) + bad[i]));
  }
}

TEST(GameHeader, DatesAreRealOnes) {
  EXPECT_EQ(program::FormatUtc(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(program::FormatUtc(kJan2), "2027-01-02T16:30:00Z");
  EXPECT_EQ(program::ParseUtc("2027-01-02T16:30:00Z"), kJan2);
  EXPECT_EQ(program::ParseUtc("2028-02-29T23:59:59Z"), 1835481599);
  // Each string breaks one rule: a day, month, hour or minute out of range, a missing Z, a space
  // for the T, a time before 1970. "+027" has the right length, but a sign stands where a digit
  // must.
  for (const char* bad : {"2027-02-29T12:00:00Z", "2027-04-31T12:00:00Z", "2027-13-01T12:00:00Z",
                          "2027-01-00T12:00:00Z", "2027-01-02T24:00:00Z", "2027-01-02T12:60:00Z", "2027-01-02T12:00:00",
                          "2027-01-02 12:00:00Z", "1969-12-31T23:59:59Z", "+027-01-02T12:00:00Z"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(program::ParseUtc(bad));
  }
  // 2000 is a leap year although it divides by 100, and 253402300799 is the last second of 9999,
  // the end of four-digit years.
  for (const int64_t t : {int64_t{0}, kJan2, int64_t{951782400} /* 2000-02-29 */, int64_t{253402300799}}) {
    EXPECT_EQ(program::ParseUtc(program::FormatUtc(t)), t);
  }
}

// A real game: a golden recording replayed with --record, as the program would have recorded it
// live, clock readings on every line.
class KeptGames : public ::testing::Test {
 protected:
  void TearDown() override { kortest::ResetWorld(); }

  struct Played {
    std::string recording;
    Outcome outcome;
  };
  // OutcomeNow is given only the exit code and takes the rest from the world the run left behind,
  // so it must be called before the next ResetWorld. The recording returned has no kept game's
  // header yet.
  Played Play(const std::string& golden) {
    kortest::ResetWorld();
    program::Options o;
    o.replayPath = kortest::SourceDir() + "/tests/golden/" + golden;
    o.recordPath = dir_.Path("recorded.txt").string();
    const int code = program::Run(o);
    return {kortest::ReadFile(o.recordPath), program::OutcomeNow(code)};
  }
  // Not created here: Save has to make the folder itself, and tests that put files in it first
  // must create it.
  fs::path Folder() const { return dir_.Path("games"); }

  kortest::TempDir dir_{"games"};
};

TEST_F(KeptGames, ARealGameIsProvenAndRanked) {
  const Played won = Play("level_won.txt");
  ASSERT_EQ(won.outcome.exitCode, exitcode::kQuit);
  ASSERT_EQ(won.outcome.level, 2);
  ASSERT_EQ(won.outcome.score, 75) << "as its golden trace ends";
  const Played rescue = Play("rescue.txt");
  // The lower score is saved first, so the ranking below cannot come out right merely by following
  // the order of saving.
  ASSERT_LT(rescue.outcome.score, won.outcome.score);

  GameStore store(Folder().string(), kVersion);
  testing::internal::CaptureStderr();
  const auto first = store.Save(rescue.recording, Header{kVersion, kJan2, rescue.outcome});
  // The same time as the first game on purpose: the names would collide, and the second must get
  // 001 as its last part rather than overwrite the first.
  const auto second = store.Save(won.recording, Header{kVersion, kJan2, won.outcome});
  const auto best = store.Best();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, "20270102-163000-000.txt");
  EXPECT_EQ(*second, "20270102-163000-001.txt") << "a second game of the same second";
  EXPECT_EQ(FilesOf(best), (std::vector<std::string>{*second, *first}));
  EXPECT_EQ(best[0].header.outcome, won.outcome);

  const auto saved = kortest::ReadFile(Folder() / *second);
  EXPECT_EQ(saved, program::FormatHeader(Header{kVersion, kJan2, won.outcome}) + won.recording);
  EXPECT_EQ(Files(Folder()), (std::vector<std::string>{*first, *second})) << "no temporary file left";

  // The game just played is recognized by its file name, here the one ranked second.
  const auto rows = program::Table(best, *first);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rank, 1);
  EXPECT_EQ(rows[0].score, won.outcome.score);
  EXPECT_EQ(rows[0].level, 2);
  EXPECT_EQ(rows[0].frames, won.outcome.frames);
  EXPECT_FALSE(rows[0].thisGame);
  EXPECT_TRUE(rows[1].thisGame);
}

// The proof itself: the replay's outcome, on a fresh world, with the caller's host back after it.
TEST_F(KeptGames, VerifyReplaysOnAFreshWorldAndPutsTheHostBack) {
  const Played won = Play("level_won.txt");
  const fs::path file = dir_.Path("won.txt");
  WriteFile(file, won.recording);
  WriteFile(dir_.Path("waits.txt"), "0 enter space\n5 esc\n# the loss screen's Enter is missing\n");
  // No key follows the start, so the game plays on to the loss screen and the recording runs out
  // there, while an Enter is awaited.
  WriteFile(dir_.Path("idle.txt"), "0 enter space\n");

  HeadlessHost mine;
  kortest::ResetWorld();
  SetHost(&mine);
  program::Options o;
  o.replayPath = kortest::SourceDir() + "/tests/golden/esc.txt";
  o.tracePath = dir_.Path("trace.jsonl").string();
  program::Run(o);  // the caller's own game, left as it ended
  // Read before the proofs, to show afterwards that they wrote nothing to the outputs of the
  // caller's run.
  const std::string trace = kortest::ReadFile(o.tracePath);
  testing::internal::CaptureStderr();
  EXPECT_EQ(program::Verify(file.string()), won.outcome);
  EXPECT_EQ(&CurrentHost(), &mine);
  EXPECT_EQ(program::Verify(file.string()), won.outcome) << "a second proof the same";
  const Outcome idle = program::Verify(dir_.Path("idle.txt").string());
  EXPECT_EQ(idle.exitCode, exitcode::kReplayEnded) << "the loss screen waits for its Enter";
  EXPECT_GT(idle.frames, 1000u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no line of the run's about the wait";
  EXPECT_EQ(&CurrentHost(), &mine);
  // Verify leaves the world reset, not as it found it: only the host is put back. A caller that
  // still needs its own game's outcome must take it with OutcomeNow before any proof is run.
  EXPECT_EQ(game::FramesPlayed(), 0u) << "back to program start";
  EXPECT_EQ(kortest::ReadFile(o.tracePath), trace) << "the caller's outputs as its run left them";
}

// Files that claim what they cannot prove, or are no game at all: each left out with one line
// naming it, and still there.
TEST_F(KeptGames, FalseAndDamagedGamesAreLeftOutAndKept) {
  const Played won = Play("level_won.txt");
  const Outcome& o = won.outcome;
  const std::string good = program::FormatHeader(Header{kVersion, kJan2, o}) + won.recording;
  // Puts a header with any claim in front of the true recording, so only the claim is false.
  auto with = [&](Outcome claimed, const std::string& version = kVersion) {
    return program::FormatHeader(Header{version, kJan2, claimed}) + won.recording;
  };
  Outcome more = o, fewerFrames = o;
  more.score += 100;
  fewerFrames.frames -= 1;
  // The first line start after the middle of the recording. Cutting here leaves whole lines that
  // merely end too early, which only the replay can notice; five bytes further on the cut falls
  // inside a line.
  const size_t half = won.recording.find('\n', won.recording.size() / 2) + 1;
  const std::string header = program::FormatHeader(Header{kVersion, kJan2, o});
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"an edited score", with(more), "its replay gives score"},
      {"an edited length", with(fewerFrames), "its replay gives"},
      {"another version", with(o, "0.9.0"), "played with version 0.9.0, this is 1.0.0"},
      {"cut at a line's end", header + won.recording.substr(0, half), "its replay gives"},
      {"cut inside a line", header + won.recording.substr(0, half + 5), "cut short"},
      {"a damaged line", header + "0 enter space\n5 jump\n", "line 4: unknown key"},
      {"a NUL byte", header + "0 enter space\n" + std::string("5 esc\0\n", 7), "NUL byte"},
      {"a huge line", header + "0 enter space\n# " + std::string(70000, 'x') + "\n", "line 4 is too long"},
      {"no header", won.recording, "no kept game's header"},
      {"over the size cap", header + std::string(GameStore::kMaxFileBytes, '\n'), "over 4 MiB"},
  };
  fs::create_directories(Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts with only its damaged file and one good game, which must still be listed.
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const fs::path file = Folder() / "20270102-163000-000.txt";
    WriteFile(file, c.bytes);
    WriteFile(Folder() / "20270102-163500-000.txt", good);
    // The store remembers which files it has already reported, so each row needs a new one. Best
    // and Prune both meet the bad file, yet only one line may appear.
    GameStore store(Folder().string(), kVersion);
    testing::internal::CaptureStderr();
    const auto best = store.Best();
    const auto removed = store.Prune();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(FilesOf(best), std::vector<std::string>{"20270102-163500-000.txt"});
    EXPECT_EQ(Count(err, '\n'), 1) << err;
    EXPECT_NE(err.find("koralimbus: the kept game " + file.string() + " is left out: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(kortest::ReadFile(file), c.bytes) << "never removed";
  }
}

TEST_F(KeptGames, LinksAndFoldersAreNoGames) {
  const Played won = Play("rescue.txt");
  fs::create_directories(Folder());
  const std::string good = program::FormatHeader(Header{kVersion, kJan2, won.outcome}) + won.recording;
  WriteFile(dir_.Path("elsewhere.txt"), good);
  std::error_code ec;
  // The name has the right form and the target is a good game, so being a link is the only ground
  // for leaving it out.
  fs::create_symlink(dir_.Path("elsewhere.txt"), Folder() / "20270102-163000-000.txt", ec);
  if (ec) GTEST_SKIP() << "no links here: " << ec.message();
  fs::create_directory(Folder() / "20270102-163000-001.txt");
  // A name of another form is passed over without a word, which is why two lines are expected
  // below and not three.
  WriteFile(Folder() / "notes.txt", "not a game, not looked at\n");
  GameStore store(Folder().string(), kVersion);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(store.Best().empty());
  EXPECT_TRUE(store.Best().empty());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, '\n'), 2) << "one line each, once: " << err;
  EXPECT_NE(err.find("163000-000.txt is left out: it is a link"), std::string::npos) << err;
  EXPECT_NE(err.find("163000-001.txt is left out: it is no plain file"), std::string::npos) << err;
}

TEST_F(KeptGames, ASaveThatCannotBeWrittenLeavesNothing) {
  WriteFile(dir_.Path("plain"), "x");
  struct Case {
    const char* name;
    fs::path folder;
    std::string recording;
    Header header;
    std::string message;
  };
  const Header fine{kVersion, kJan2, Outcome{}};
  const std::string in = "koralimbus: cannot keep the game in " + Folder().string() + ": ";
  // The last three headers could be written but not read back: 13 is no level, the space would
  // split the version field, and -1 lies before 1970. Save has to find this out before it leaves a
  // file in the folder.
  const Case cases[] = {
      {"the folder is under a file", dir_.Path("plain") / "games", "0 enter space\n", fine,
       "koralimbus: cannot keep the game in " + (dir_.Path("plain") / "games").string() + ": "},
      {"no folder at all", "", "0 enter space\n", fine, "koralimbus: cannot keep the game: no folder"},
      {"over the size cap", Folder(), std::string(GameStore::kMaxFileBytes, '\n'), fine, in + "its recording is over"},
      {"a level past the last", Folder(), "0 enter space\n", Header{kVersion, kJan2, Outcome{1, 13, 1, 5}},
       in + "its header would not read"},
      {"a version with a space", Folder(), "0 enter space\n", Header{"1.0 beta", kJan2, Outcome{}},
       in + "its header would not read"},
      {"played before 1970", Folder(), "0 enter space\n", Header{kVersion, -1, Outcome{}},
       in + "its header would not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameStore store(c.folder.string(), kVersion);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Save(c.recording, c.header));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(err, '\n'), 1) << err;
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
    // is_empty throws on a missing path, so exists must be asked first. A folder that was created
    // but left empty is accepted.
    EXPECT_FALSE(fs::exists(Folder()) && !fs::is_empty(Folder()));
  }
}

// Many made-up games, proven by a stand-in that believes every header but the liars': pruning
// keeps the best ten and the last ten, and only what it has proven goes.
TEST(KeptGamesPruning, KeepsTheBestTenAndTheLastTen) {
  kortest::TempDir dir("prune");
  int replays = 0;
  // Takes the header's word for the outcome, except that a liar's score is halved: 5000 claimed
  // gives 2500. The count of calls shows below that a proven file is not replayed again.
  auto believe = [&replays](const std::string& path) {
    ++replays;
    const std::string text = kortest::ReadFile(path);
    Outcome o = program::ParseHeader(text)->outcome;
    if (text.find("# liar") != std::string::npos) o.score /= 2;
    return o;
  };
  GameStore store(dir.Root().string(), kVersion, believe);

  struct Made {
    int64_t played;
    int32_t score;
    bool liar;
    std::string file;
  };
  std::vector<Made> made;
  // Thirty games a minute apart; scores rise and fall, with ties that the earlier game wins.
  const int32_t scores[30] = {500, 900, 100, 900, 300, 800, 50,  700, 650, 900, 20, 10, 880, 30, 40,
                              60,  70,  80,  90,  95,  99,  100, 900, 1,   2,   3,  4,  5,   6,  7};
  testing::internal::CaptureStderr();
  // Save proves and prunes by itself: nothing here calls Prune until the end, yet the folder must
  // already be down to what is expected, and the liar's line must already have been written.
  for (int i = 0; i < 30; ++i) {
    const bool liar = i == 11;  // claims the best score of all
    const int32_t score = liar ? 5000 : scores[i];
    const int64_t played = kJan2 + 60 * i;
    const auto name = store.Save(liar ? "# liar\n0 enter space\n" : "0 enter space\n",
                                 Header{kVersion, played, Outcome{score, 1, 1, 100}});
    ASSERT_TRUE(name);
    made.push_back({played, score, liar, *name});
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, '\n'), 1) << "the liar, once: " << err;
  EXPECT_NE(err.find(made[11].file + " is left out: its replay gives score 2500"), std::string::npos) << err;

  // What should be left, worked out here from the list.
  std::vector<Made> honest;
  for (const Made& m : made) {
    if (!m.liar) honest.push_back(m);
  }
  // made runs from the earliest game to the latest, and a stable sort keeps that order among equal
  // scores, so the earlier game of a tie stays ahead.
  std::stable_sort(honest.begin(), honest.end(), [](const Made& a, const Made& b) { return a.score > b.score; });
  std::vector<std::string> bestTen, expected;
  for (size_t i = 0; i < 10; ++i) bestTen.push_back(honest[i].file);
  expected = bestTen;
  // Game 22 scored 900 and is also among the last ten, so it is listed twice until unique removes
  // one: 10 + 10 + 1 - 1 leaves 20 files. unique only drops neighbours, hence the sort before it,
  // which also matches the order Files gives.
  for (size_t i = 20; i < 30; ++i) expected.push_back(made[i].file);
  expected.push_back(made[11].file);  // refused, so never removed
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

  EXPECT_EQ(Files(dir.Root()), expected);
  const int replaysSoFar = replays;
  EXPECT_EQ(FilesOf(store.Best()), bestTen) << "by score, the earlier of a tie first";
  EXPECT_EQ(replays, replaysSoFar) << "what is proven stays proven while the file is the same";
  EXPECT_EQ(store.Best()[0].file, made[1].file) << "900 first played by game 1";
  EXPECT_TRUE(store.Prune().empty());
}

TEST(GameTable, RowsAndText) {
  EXPECT_EQ(program::FormatLength(0), "0:00");
  // A hundred frames make a second and the rest is dropped: 99 frames are 0:00, and 5120 are 51.2
  // seconds, shown as 0:51.
  EXPECT_EQ(program::FormatLength(99), "0:00");
  EXPECT_EQ(program::FormatLength(5120), "0:51");
  EXPECT_EQ(program::FormatLength(6000), "1:00");
  EXPECT_EQ(program::FormatLength(62000), "10:20");

  std::vector<KeptGame> best;
  // The largest int32_t has ten digits and fills the score column; 61234 frames are 612 seconds,
  // shown as 10:12.
  best.push_back({"a.txt", Header{kVersion, kJan2 + 600, Outcome{2147483647, 12, 0, 61234}}});
  best.push_back({"b.txt", Header{kVersion, kJan2 + 27000, Outcome{1234, 3, 1, 5120}}});
  const auto rows = program::Table(best, "b.txt");
  const auto text = program::TableText(rows);
  // Three lines of heading and one for each game; the empty table at the end keeps the three.
  ASSERT_EQ(text.size(), 5u);
  EXPECT_NE(text[0].find("NAJLEPSZE GRY"), std::string::npos);
  EXPECT_EQ(text[2], "        Nr      PUNKTY  POZIOM   DATA                  CZAS");
  EXPECT_EQ(text[3], "         1  2147483647      12   2027-01-02 16:40     10:12");
  EXPECT_EQ(text[4], "     >   2        1234       3   2027-01-03 00:00      0:51") << "the game just played";
  for (const std::string& line : text) {
    EXPECT_LE(line.size(), 80u) << line;
    // Printable ASCII only, and at most 80 characters a line.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) << line;
  }
  // The date starts at column 33 and is 16 characters long. Taking an hour from midnight must
  // change the day as well as the hour.
  EXPECT_EQ(program::TableText(rows, -3600)[4].substr(33, 16), "2027-01-02 23:00") << "an hour west";
  EXPECT_EQ(program::TableText({}).size(), 3u);
}

#ifndef _WIN32
// The local time's distance from UTC, from the system's zone rules: TZ gives them here.
TEST(GameTable, LocalOffsetFollowsTheZone) {
  const char* const before = std::getenv("TZ");
  // Copied because setenv may make the pointer from getenv invalid. An unset TZ is remembered as
  // nullopt, apart from an empty one.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  struct Case {
    const char* zone;
    int64_t offset;
  };
  // POSIX zone strings count hours west of UTC as positive, so XYZ-2 lies two hours east and gives
  // 7200, and XYZ5 gives -18000.
  for (const Case& c : {Case{"UTC0", 0}, Case{"XYZ-2", 7200}, Case{"XYZ5", -18000}}) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(program::LocalUtcOffset(kJan2), c.offset);
  }
  // TZ belongs to the whole process: without putting it back, or unsetting it if it was unset,
  // later tests would run in the last zone tried. tzset makes the C library take up the change.
  saved ? setenv("TZ", saved->c_str(), 1) : unsetenv("TZ");
  tzset();
}
#endif

}  // namespace
