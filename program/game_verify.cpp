// game_verify.cpp -- proving a kept game: its recording replayed headless in-process, and how it
// ended. GameStore calls Verify through its Verifier (game_store.cpp); OutcomeNow says how the game
// just run ended, a replay's or a played one's alike.
#include "program/game_store.h"

#include <string>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "game/game.h"
#include "game/state.h"
#include "hosts/headless/headless_host.h"
#include "program/options.h"
#include "program/run.h"
#include "services/crt.h"
#include "services/graph.h"

namespace program {

namespace {

// A host of the replay's own: nothing shown, no sound, and a wait for a key that no line of the
// recording answers ends the replay without a word.
constexpr int kNoKeyLeft = -1000 - exitcode::kReplayEnded;

class ProofHost : public HeadlessHost {
 public:
  void WaitForKey() override { throw ProgramExit{kNoKeyLeft}; }
};

void ProgramStart() {
  gfx::Reset();
  crt::Reset();
  game::ClearState();
}

}  // namespace

Outcome OutcomeNow(int exitCode) {
  return Outcome{game::score, game::currentLevel.levelNumber, exitCode, game::FramesPlayed()};
}

Outcome Verify(const std::string& path) {
  Host& previous = CurrentHost();
  crt::Reset();  // a tone still sounding stops where it sounds
  ProofHost host;
  SetHost(&host);
  ProgramStart();
  struct PutBack {
    Host& previous;
    ~PutBack() {
      ProgramStart();
      SetHost(&previous);
    }
  } putBack{previous};
  Options options;
  options.replayPath = path == "-" ? "./-" : path;  // a file of that name, never standard input
  int code = Run(options);
  if (code == kNoKeyLeft) code = exitcode::kReplayEnded;
  return OutcomeNow(code);
}

}  // namespace program
