// rules.cpp -- the per-frame rules: pursuit, enemy torpedoes, bounds, sinking, random seed, air.
#include "game/actors.h"
#include "game/game.h"
#include "services/crt.h"

namespace game {

namespace {

// Two separate tests on the moving value: an enemy moving by 2 settles one pixel left of the
// player when the distance is odd, stepping past and back within the frame.
void Pursue(int16_t& enemyX, int step) {
  if (enemyX < playerX) enemyX = W16(enemyX + step);
  if (enemyX > playerX) enemyX = W16(enemyX - step);
}

}  // namespace

void ApplyRules() {
  Pursue(enemy1X, 1);
  Pursue(enemy2X, 1);
  Pursue(enemy3X, 2);

  // All three torpedoes follow the one shared facing that the last enemy update left.
  for (int i = 1; i <= 3; ++i) {
    if (enemyFacing == 1) enemyTorpX[i] = W16(enemyTorpX[i] + 5);
    if (enemyFacing == 2) enemyTorpX[i] = W16(enemyTorpX[i] - 5);
  }

  if (playerX > 525) playerX = 525;
  if (playerX < 15) playerX = 15;
  if (playerY < 100) playerY = 100;
  if (playerY > 340) playerY = 340;

  if (playerMode == 3) UpdateSinking();

  Randomize();

  if (playerY <= 100) {
    ++oxygen;
    if (oxygen > 100) {
      oxygen = 100;
      Sound(0);  // asks for no tone: full air is silent
    } else {
      Sound(50);  // the refill buzz, silenced at the end of the frame
    }
  } else {
    if (oxygenTick == 10) --oxygen;
    ++oxygenTick;
    if (oxygenTick > 10) oxygenTick = 0;
  }

  if (oxygen == 0) {
    TakeLife();
    oxygen = 100;
  }
}

}  // namespace game
