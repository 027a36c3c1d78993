// boat.cpp -- the sailboat on the water line, which rams a surfaced submarine.
#include "game/actors.h"
#include "game/state.h"
#include "shapes/shapes.h"

namespace game {

namespace {
constexpr int16_t kHull = 0;   // black
constexpr int16_t kMast = 7;   // light grey
constexpr int16_t kSail = 15;  // white
}  // namespace

// The mast's corners come lower one first; Bar takes its corners in any order.
void DrawBoatRight() {
  const int16_t b = boatX;
  FillQuad(W16(b - 10), 100, W16(b - 50), 100, W16(b - 50), 92, b, 90, 1, kHull, kHull);
  FillBox(W16(b - 33), 91, W16(b - 35), 85, 1, kMast, kMast);
  FillTriangle(W16(b - 10), 85, W16(b - 35), 85, W16(b - 35), 65, 1, kSail, kSail);
}

void DrawBoatLeft() {
  const int16_t b = boatX;
  FillQuad(W16(b + 10), 100, W16(b + 50), 100, W16(b + 50), 92, b, 90, 1, kHull, kHull);
  FillBox(W16(b + 33), 91, W16(b + 35), 85, 1, kMast, kMast);
  FillTriangle(W16(b + 10), 85, W16(b + 35), 85, W16(b + 35), 65, 1, kSail, kSail);
}

// Sails 2 pixels a frame between 48 and 592; in the frame it turns at the right it is drawn both
// ways. The two ramming tests ignore the sailing direction; after the first has thrown the
// submarine down to 170 the second cannot fire, so one life at most goes per frame.
void UpdateBoat() {
  if (boatX < 50) boatDir = 1;
  if (boatDir == 1) {
    boatX = W16(boatX + 2);
    DrawBoatRight();
  }
  if (boatX > 590) boatDir = 2;
  if (boatDir == 2) {
    boatX = W16(boatX - 2);
    DrawBoatLeft();
  }

  if (W16(boatX - 50) < playerX && playerX < boatX && boatX < W16(playerX + 100) &&
      playerY < 105) {
    TakeLife();
    playerMode = 3;
    playerY = 170;
    oxygen = 100;
  }
  if (playerX < boatX && boatX < W16(playerX + 100) && playerY < 102) {
    TakeLife();
    playerMode = 3;
  }
}

}  // namespace game
