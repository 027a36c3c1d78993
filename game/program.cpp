// program.cpp -- start-up and the level sequence: titles, graphics for play, twelve levels, exit.
#include "game/game.h"
#include "game/titles.h"
#include "services/crt.h"
#include "services/graph.h"

namespace game {

void RunProgram() {
  ClearState();
  titles::ShowTextTitle();
  // The graphics title detects the adapter and leaves driver and mode for the game's own opening.
  titles::ShowGraphicTitle();
  InitGraph(graphDriver, graphMode, "drivers\\");
  SetGraphMode(1);  // 640 x 350, two pages, whatever mode the detection chose
  SetStartValues();
  for (const LevelParams& row : levelTable) {
    rescued = 0;
    PlayLevel(row);
  }
  CloseGraph();
  Halt(0);
}

}  // namespace game
