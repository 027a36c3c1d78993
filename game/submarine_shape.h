// submarine_shape.h -- the hull, tail, tower and nose shared by the player's and the enemies' submarines.
#pragma once
#include <cstdint>

#include "game/state.h"
#include "shapes/shapes.h"

namespace game::sub {

// Facing right at (x, y): the body's top-left corner, nose at the right end.
inline void DrawShapeRight(int16_t x, int16_t y, int16_t colour) {
  FillPentagon(W16(x + 10), W16(y + 5), W16(x + 20), y, W16(x + 100), y, W16(x + 100), W16(y + 10),
               W16(x + 20), W16(y + 10), 1, colour, colour);
  FillPentagon(x, y, W16(x + 5), y, W16(x + 15), W16(y + 5), W16(x + 5), W16(y + 10), x, W16(y + 10),
               1, colour, colour);
  // The tower's vertices cross over, so it fills as two triangles meeting at a point.
  FillQuad(W16(x + 40), y, W16(x + 60), W16(y - 5), W16(x + 50), W16(y - 5), W16(x + 70), y, 1,
           colour, colour);
  FillOval(W16(x + 100), W16(y + 5), 7, 5, 1, colour, colour);
}

// The mirror image about x + 50; here the nose goes down before the tower.
inline void DrawShapeLeft(int16_t x, int16_t y, int16_t colour) {
  FillPentagon(W16(x + 90), W16(y + 5), W16(x + 80), y, x, y, x, W16(y + 10), W16(x + 80),
               W16(y + 10), 1, colour, colour);
  FillPentagon(W16(x + 100), y, W16(x + 95), y, W16(x + 85), W16(y + 5), W16(x + 95), W16(y + 10),
               W16(x + 100), W16(y + 10), 1, colour, colour);
  FillOval(x, W16(y + 5), 7, 5, 1, colour, colour);
  FillQuad(W16(x + 60), y, W16(x + 40), W16(y - 5), W16(x + 50), W16(y - 5), W16(x + 30), y, 1,
           colour, colour);
}

// A torpedo: a white line 10 pixels long from its point, towards the way its submarine faces.
inline void DrawTorpedo(int16_t tx, int16_t ty, int direction) {
  SetColor(15);
  Line(tx, ty, W16(tx + 10 * direction), ty);
}

}  // namespace game::sub
