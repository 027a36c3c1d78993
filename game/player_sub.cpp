// player_sub.cpp -- the player's submarine and its one torpedo: turn, draw, launch, flight, hits.
#include "game/actors.h"
#include "game/state.h"
#include "game/submarine_shape.h"
#include "services/crt.h"

namespace game {

namespace {

constexpr char kRight = 77;
constexpr char kLeft = 75;
constexpr char kSpace = 32;

bool TorpedoFree() { return torpedoX < 0 || torpedoX > 650; }

// The torpedo throws a hit enemy to the edge that the shared enemyFacing names, whatever way the
// enemy itself faces; the torpedo's new x then feeds the tests of the enemies after it.
void TestHit(int16_t& ex, int16_t ey, uint8_t k) {
  auto inBox = [&] {
    return ex < torpedoX && torpedoX < W16(ex + 100) && ey < torpedoY && torpedoY < W16(ey + 10);
  };
  if (inBox() && enemyFacing == 2) {
    ex = 530;
    AddScore(100);
    torpedoX = 650;
    enemyTorpX[k] = W16(ex + 10);
  }
  if (inBox() && enemyFacing == 1) {
    ex = 0;
    AddScore(100);
    torpedoX = 0;
    enemyTorpX[k] = W16(ex + 90);
  }
}

}  // namespace

void DrawPlayerSubRight(int16_t x, int16_t y) {
  sub::DrawShapeRight(x, y, 7);
  sub::DrawTorpedo(torpedoX, torpedoY, +1);
}

void DrawPlayerSubLeft(int16_t x, int16_t y) {
  sub::DrawShapeLeft(x, y, 7);
  sub::DrawTorpedo(torpedoX, torpedoY, -1);
}

void UpdatePlayerSub(int16_t x, int16_t y) {
  // The turn applies in mode 3 too, so a held turn key undoes a contact found earlier this frame.
  if (key == kRight) playerMode = 1;
  if (key == kLeft) playerMode = 2;

  // Drawn before the launch and the move: the line shows where the torpedo stood.
  if (playerMode == 1) DrawPlayerSubRight(x, y);
  if (playerMode == 2) DrawPlayerSubLeft(x, y);

  // "1" consumes the Space, so one press gives one launch; a Space held in flight waits.
  if (key == kSpace && playerMode == 1 && TorpedoFree()) {
    torpedoDir = 1;
    torpedoX = W16(x + 100);
    torpedoY = W16(y + 5);
    key = '1';
    Sound(500);
  }
  if (key == kSpace && playerMode == 2 && TorpedoFree()) {
    torpedoDir = 2;
    torpedoX = x;
    torpedoY = W16(y + 5);
    key = '1';
    Sound(500);
  }

  // Nothing stops the torpedo: it flies on past the screen (wrapping in 16 bits) until relaunched.
  if (torpedoDir == 1) torpedoX = W16(torpedoX + 10);
  if (torpedoDir == 2) torpedoX = W16(torpedoX - 10);

  TestHit(enemy1X, enemy1Y, 1);
  TestHit(enemy2X, enemy2Y, 2);
  TestHit(enemy3X, enemy3Y, 3);
}

}  // namespace game
