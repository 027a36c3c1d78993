// run_faults.h -- whole runs in-process where something goes wrong around the game: a host that
// types like a player, and the fixture that runs the program from a folder of its own with a
// copy of the driver and fonts. For program_faults_test.cpp and program_outputs_test.cpp.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boundary/keyboard.h"
#include "game/game.h"
#include "hosts/headless/headless_host.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace kortest {

namespace fs = std::filesystem;

inline std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A host that types like a player at a window: keys (negative: an extended key's scan code;
// kBreak: Ctrl-Break) arrive as the virtual clock passes given milliseconds, and each wait for a
// key is answered by the next group. `afterPlay` runs once, as the first wait for a key after play
// begins (before a replay's keys are asked for); `firstWait` as the first wait of all; `atFrame`
// once in the frame of play given (in its wait, as the screen is shown).
class LiveHost : public HeadlessHost {
 public:
  static constexpr int kBreak = 1000;
  std::vector<std::pair<uint64_t, std::vector<int>>> typed;
  std::deque<std::vector<int>> answers;
  std::function<void()> afterPlay;
  std::function<void()> firstWait;
  std::pair<uint64_t, std::function<void()>> atFrame;

  void Poll() override {
    while (next_ < typed.size() && Micros() >= typed[next_].first * 1000) Push(typed[next_++].second);
  }
  void Present(const screen::Screen&) override {
    if (firstWait && crt::WaitingForInput()) std::exchange(firstWait, nullptr)();
    if (afterPlay && game::FramesPlayed() > 0 && crt::WaitingForInput()) std::exchange(afterPlay, nullptr)();
    if (atFrame.second && game::FramesPlayed() == atFrame.first) std::exchange(atFrame.second, nullptr)();
  }
  void WaitForKey() override {
    if (answers.empty()) {
      HeadlessHost::WaitForKey();  // the replay's keys, if any
      return;
    }
    Push(answers.front());
    answers.pop_front();
  }

 private:
  static void Push(const std::vector<int>& keys) {
    for (int k : keys) {
      if (k == kBreak) {
        keyboard::Break();
      } else if (k < 0) {
        keyboard::PushExtended(static_cast<uint8_t>(-k));
      } else {
        keyboard::PushChar(static_cast<uint8_t>(k));
      }
    }
  }
  size_t next_ = 0;
};

class RunFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of the driver and fonts: some cases aim outputs at them.
    fs::create_directories(Path("root"));
    fs::copy(kortest::SourceDir() + "/drivers", Path("root/drivers"), fs::copy_options::recursive);
  }
  void TearDown() override { kortest::ResetWorld(); }
  fs::path Path(const std::string& name) const { return dir_.Path(name); }

  // A run as `koralimbus` would make it from the folder "root", on `host` (a headless one when
  // null), its messages in `err`.
  int RunOn(program::Options o, LiveHost* host = nullptr, std::string* err = nullptr) {
    kortest::ResetWorld();
    gfx::SetFileRoot(Path("root").string());
    if (host != nullptr) SetHost(host);
    o.headless = host == nullptr;
    testing::internal::CaptureStderr();
    const int code = program::Run(o);
    const std::string e = testing::internal::GetCapturedStderr();
    if (err != nullptr) *err = e;
    return code;
  }
  program::Options Replay(const std::string& recording) {
    WriteFile(Path("in.txt"), recording);
    program::Options o;
    o.replayPath = Path("in.txt").string();
    return o;
  }

  kortest::TempDir dir_{"faults"};
};

}  // namespace kortest
