// fish.cpp -- the two fish, scenery only: they swim, turn at the sides and change depth.
#include "game/actors.h"
#include "game/state.h"
#include "shapes/shapes.h"

namespace game {

namespace {
constexpr int16_t kGrey = 7;
}  // namespace

void DrawFishRight(int16_t x, int16_t y) {
  FillOval(x, y, 11, 2, 1, kGrey, kGrey);
  FillTriangle(W16(x - 3), W16(y - 3), W16(x + 2), W16(y - 3), W16(x - 3), W16(y - 7), 1, kGrey,
               kGrey);
  FillTriangle(W16(x - 12), y, W16(x - 15), W16(y - 2), W16(x - 15), W16(y + 2), 1, kGrey, kGrey);
}

void DrawFishLeft(int16_t x, int16_t y) {
  FillOval(x, y, 11, 2, 1, kGrey, kGrey);
  FillTriangle(W16(x - 3), W16(y - 3), W16(x + 2), W16(y - 3), W16(x + 2), W16(y - 7), 1, kGrey,
               kGrey);
  FillTriangle(W16(x + 12), y, W16(x + 15), W16(y - 2), W16(x + 15), W16(y + 2), 1, kGrey, kGrey);
}

namespace {

// The figure goes where the frame began; the turn tests are strict and the depth tests inclusive,
// so a fish changes depth by 10 turning at the right and by 15 at the left. depthStep is +5 for
// fish 1 (sinks) and -5 for fish 2 (rises).
void SwimFish(int16_t x, int16_t y, int16_t& fishX, int16_t& fishY, uint8_t& dir,
              int16_t depthStep) {
  if (fishX < 20) dir = 1;
  if (dir == 1) {
    fishX = W16(fishX + 5);
    DrawFishRight(x, y);
  }
  if (fishX > 600) dir = 2;
  if (dir == 2) {
    fishX = W16(fishX - 5);
    DrawFishLeft(x, y);
  }
  if (fishX >= 600) fishY = W16(fishY + depthStep);
  if (fishX <= 20) fishY = W16(fishY + depthStep);
}

}  // namespace

void UpdateFish1(int16_t x, int16_t y) {
  SwimFish(x, y, fish1X, fish1Y, fish1Dir, 5);
  if (fish1Y > 350) fish1Y = 110;
}

void UpdateFish2(int16_t x, int16_t y) {
  SwimFish(x, y, fish2X, fish2Y, fish2Dir, -5);
  if (fish2Y < 110) fish2Y = 350;
}

}  // namespace game
