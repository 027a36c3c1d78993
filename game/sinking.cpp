// sinking.cpp -- the hit submarine as an upright figure dropping to the sea bed, then the respawn.
#include "game/actors.h"
#include "game/state.h"
#include "services/graph.h"
#include "shapes/shapes.h"

namespace game {

void UpdateSinking() {
  const int16_t p = playerX;
  const int16_t q = playerY;

  FillDecagon(p, q, W16(p + 15), q, W16(p + 15), W16(q + 5), W16(p + 13), W16(q + 10), W16(p + 15),
              W16(q + 20), W16(p + 15), W16(q + 65), p, W16(q + 65), p, W16(q + 20), W16(p + 3),
              W16(q + 10), p, W16(q + 5), 1, 7, 7);
  FillOval(W16(p + 7), W16(q + 65), 7, 5, 1, 7, 7);
  // The cap's corners come lower one first; the bar fills between them all the same.
  FillBox(W16(p + 4), q, W16(p + 11), W16(q - 2), 1, 7, 7);
  SetColor(0);
  Line(W16(p + 7), q, W16(p + 7), W16(q + 7));
  Line(W16(p + 8), q, W16(p + 8), W16(q + 7));
  FillQuad(W16(p + 7), W16(q + 30), W16(p + 10), W16(q + 35), W16(p + 7), W16(q + 40), W16(p + 4),
           W16(q + 35), 1, 8, 8);

  playerY = W16(playerY + 5);
  if (playerY >= 340) {
    playerMode = 1;
    playerX = 100;
    playerY = 150;
    TakeLife();
    oxygen = 100;
  }
  // Keeps the keyboard's last key from acting while sinking, Esc included.
  key = '1';
}

}  // namespace game
