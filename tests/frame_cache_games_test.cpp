// frame_cache_games_test.cpp -- every recorded game shows the same pictures with the frame cache
// and the stamps as with every frame and every shape drawn anew by the rasterizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "boundary/screen.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/run.h"
#include "services/frame_cache.h"
#include "services/stamps.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// The headless host, keeping a hash of every picture it is given and the frame it came in.
class WatchingHost : public HeadlessHost {
 public:
  struct Picture {
    uint64_t frame;
    uint64_t hash;
  };
  std::vector<Picture> pictures;

  void Present(const screen::Screen& s) override {
    const size_t rowBytes = static_cast<size_t>(s.Width());
    last_.resize(rowBytes * static_cast<size_t>(s.Height()) + 2);
    // Compares with the size of the previous picture, so width_ and height_ may change only after
    // the loop. The first picture and one of a new size are copied whole.
    bool same = !pictures.empty() && width_ == s.Width() && height_ == s.Height();
    for (int y = 0; y < s.Height(); ++y) {
      uint8_t* kept = last_.data() + static_cast<size_t>(y) * rowBytes;
      // Rows are compared only up to the first that differs. If that is row 10, rows 0 to 9 are
      // already kept and every row from 10 on is copied.
      if (same && std::memcmp(kept, s.Row(y), rowBytes) == 0) continue;
      same = false;
      std::memcpy(kept, s.Row(y), rowBytes);
    }
    width_ = s.Width();
    height_ = s.Height();
    // Hash reads width_ and height_, so it runs after they are set; a repeated picture reuses the
    // last hash but is still recorded, to keep both replays in step.
    if (!same) hash_ = Hash();
    pictures.push_back(Picture{game::FramesPlayed(), hash_});
  }

 private:
  uint64_t Hash() const {  // FNV-1a over the size and the pixels
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    // The size goes in so that the same bytes in another shape do not count as the same picture.
    mix(static_cast<uint64_t>(width_));
    mix(static_cast<uint64_t>(height_));
    for (uint8_t v : last_) mix(v);
    return h;
  }
  std::vector<uint8_t> last_;
  int width_ = 0, height_ = 0;
  uint64_t hash_ = 0;
};

std::vector<WatchingHost::Picture> Replay(const fs::path& recording, bool cached) {
  kortest::ResetWorld();
  frame_cache::SetEnabled(cached);
  stamps::SetEnabled(cached);
  WatchingHost host;
  SetHost(&host);
  program::Options o;
  o.headless = true;
  o.replayPath = recording.string();
  program::Run(o);
  // The watching host lives on this stack frame, so the shared one must be back in place before
  // returning.
  SetHost(&kortest::Headless());
  return host.pictures;
}

class FrameCacheGames : public ::testing::Test {
 protected:
  // The last replay leaves both switches off; this restores them even when an assertion ended the
  // test early.
  void TearDown() override {
    frame_cache::SetEnabled(true);
    stamps::SetEnabled(true);
    kortest::ResetWorld();
  }
};

TEST_F(FrameCacheGames, EveryPictureMatchesThePictureDrawnAnew) {
  std::vector<fs::path> games;
  for (const auto& entry : fs::directory_iterator(fs::path(kortest::SourceDir()) / "tests" / "golden"))
    if (entry.path().extension() == ".txt") games.push_back(entry.path());
  // Directory order is unspecified; sorting gives the same order on every run.
  std::sort(games.begin(), games.end());
  ASSERT_FALSE(games.empty());
  for (const fs::path& game : games) {
    SCOPED_TRACE(game.filename().string());
    const uint64_t before = frame_cache::Counted().copies;
    const auto cached = Replay(game, true);
    // The counter runs on across replays, so the uncached one must leave it at exactly this value.
    const uint64_t copies = frame_cache::Counted().copies;
    EXPECT_GT(copies, before) << "the cache was on";
    const auto anew = Replay(game, false);
    EXPECT_EQ(frame_cache::Counted().copies, copies) << "the cache was off";
    ASSERT_EQ(cached.size(), anew.size());
    // Two replays that ended at once would also match, so a minimum is required.
    EXPECT_GT(cached.size(), 10u);
    for (size_t i = 0; i < cached.size(); ++i) {
      if (cached[i].hash == anew[i].hash && cached[i].frame == anew[i].frame) continue;
      ADD_FAILURE() << "picture " << i << " (frame " << anew[i].frame << ") differs";
      // Only the first difference is reported for a game.
      break;
    }
  }
}

}  // namespace
