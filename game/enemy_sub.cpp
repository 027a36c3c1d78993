// enemy_sub.cpp -- an enemy submarine: facing the player, drawing, its torpedo's relaunch and hold, contacts.
#include "game/actors.h"
#include "game/state.h"
#include "game/submarine_shape.h"

namespace game {

void DrawEnemySubRight(int16_t x, int16_t y, uint8_t index) {
  sub::DrawShapeRight(x, y, 8);
  int16_t& tx = enemyTorpX.at(index);
  sub::DrawTorpedo(tx, enemyTorpY.at(index), +1);
  // Past the right edge: a new torpedo leaves the nose.
  if (tx >= 630) {
    tx = W16(x + 100);
    enemyTorpY.at(index) = W16(y + 5);
  }
}

void DrawEnemySubLeft(int16_t x, int16_t y, uint8_t index) {
  sub::DrawShapeLeft(x, y, 8);
  int16_t& tx = enemyTorpX.at(index);
  sub::DrawTorpedo(tx, enemyTorpY.at(index), -1);
  if (tx <= 0) {
    tx = x;
    enemyTorpY.at(index) = W16(y + 5);
  }
}

void UpdateEnemySub(int16_t x, int16_t y, uint8_t index) {
  const int16_t p = playerX;
  const int16_t q = playerY;
  const int16_t xEnd = W16(x + 100);
  const int16_t pEnd = W16(p + 100);
  const int16_t yEnd = W16(y + 10);
  const int16_t qEnd = W16(q + 10);

  // One enemyFacing for all three: the last enemy's facing steers every enemy torpedo this frame.
  if (x < p) {
    enemyFacing = 1;
    DrawEnemySubRight(x, y, index);
  }
  if (x > p) {
    enemyFacing = 2;
    DrawEnemySubLeft(x, y, index);
  }
  // Within 100 pixels the enemy is drawn again and holds its torpedo at the nose.
  if (x < p && p < xEnd) {
    enemyFacing = 1;
    DrawEnemySubRight(x, y, index);
    enemyTorpY.at(index) = W16(y + 5);
    enemyTorpX.at(index) = W16(x + 90);
  }
  if (p < x && x < pEnd) {
    enemyFacing = 2;
    DrawEnemySubLeft(x, y, index);
    enemyTorpY.at(index) = W16(y + 5);
    enemyTorpX.at(index) = W16(x + 10);
  }
  // Level with the player: keeps whatever facing the previous call left.
  if (x == p && enemyFacing == 1) DrawEnemySubRight(x, y, index);
  if (x == p && enemyFacing == 2) DrawEnemySubLeft(x, y, index);

  const bool xLeft = x < p && p < xEnd;   // enemy's body reaches over the player's left end
  const bool xRight = p < x && x < pEnd;  // player's body reaches over the enemy's left end
  const bool xLevel = p == x;
  const bool yBelow = q < y && y < qEnd;
  const bool yAbove = y < q && q < yEnd;
  const bool yLevel = q == y;
  // Every pairing of an x overlap with a y overlap touches, level in x and enemy lower included.
  if ((xLeft || xRight || xLevel) && (yBelow || yAbove || yLevel)) playerMode = 3;

  for (uint8_t j = 1; j <= 3; ++j) {
    const int16_t tx = enemyTorpX[j];
    const int16_t ty = enemyTorpY[j];
    if (p < tx && tx < pEnd && q < ty && ty < qEnd) playerMode = 3;
  }
}

}  // namespace game
