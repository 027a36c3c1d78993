// eels.cpp -- the two electric eels: lines in the frame counter's colour that wrap and sink the sub.
#include "game/actors.h"
#include "game/state.h"
#include "services/graph.h"
#include "shapes/shapes.h"

namespace game {

// Draws one body and both heads, then moves and tests both eels: called twice a frame, so each eel
// moves 4 x eelSpeed a frame and its head shows twice. The colour is frameCount itself; the
// graphics services show it mod 16, so the eels flicker through all sixteen colours.
void MoveEels(int16_t x, int16_t y) {
  const int16_t colour = frameCount;
  SetColor(frameCount);
  Line(W16(x - 25), y, W16(x + 25), y);
  FillOval(W16(eel1X + 25), eel1Y, 2, 1, 1, colour, colour);
  FillOval(W16(eel2X - 25), eel2Y, 2, 1, 1, colour, colour);

  const int16_t step = W16(2 * currentLevel.eelSpeed);
  // Eel 1 swims right through the depths 140..210, eel 2 left through 300..240.
  eel1X = W16(eel1X + step);
  if (eel1X > 650) {
    eel1X = 0;
    eel1Y = W16(eel1Y + 5);
  }
  if (eel1Y > 210) eel1Y = 140;
  eel2X = W16(eel2X - step);
  if (eel2X < 0) {
    eel2X = 650;
    eel2Y = W16(eel2Y - 5);
  }
  if (eel2Y < 240) eel2Y = 300;

  // Strict across the hull, inclusive down it; the touching eel jumps along its line.
  const auto touches = [](int16_t ex, int16_t ey) {
    return playerX < ex && ex < W16(playerX + 100) && playerY <= ey && ey <= W16(playerY + 10);
  };
  if (touches(eel1X, eel1Y)) {
    playerMode = 3;
    eel1X = 550;
  }
  if (touches(eel2X, eel2Y)) {
    playerMode = 3;
    eel2X = 50;
  }
}

}  // namespace game
