// parachutist.cpp -- the two parachutists: drawn as text rows, falling, sinking, lost and rescued.
#include "game/actors.h"
#include "game/state.h"
#include "services/crt.h"
#include "shapes/shapes.h"

namespace game {

namespace {

constexpr uint8_t kGreen = 2;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kFont = 2;  // the small stroked font
constexpr uint8_t kSize = 1;

// Rows in code page 437: the canopy's blocks are 0xDC and 0xDB, the backslashes 0x5C.
constexpr const char* kCanopy = "\xDC\xDB\xDC";
constexpr const char* kCords = "\x5C\x20\x2F";
constexpr const char* kHead = "\x20\x6F";
constexpr const char* kBody = "\x2F\xDB\x5C";
constexpr const char* kLegs = "\x2F\x5C";

void DrawSwimmer(int16_t x, int16_t y) {
  DrawLabel(x, y, kWhite, kFont, kSize, kHead);
  DrawLabel(x, W16(y + 4), kWhite, kFont, kSize, kBody);
  DrawLabel(W16(x + 2), W16(y + 8), kWhite, kFont, kSize, kLegs);
}

// A new parachutist comes in at x 20..619.
int16_t NewX() { return W16(20 + Random(600)); }

bool InRescueBox(int16_t x, int16_t y) {
  return playerX < x && x < W16(playerX + 100) && playerY < y && y < W16(playerY + 10);
}

}  // namespace

void DrawParachutistInAir(int16_t x, int16_t y) {
  DrawLabel(x, W16(y - 8), kGreen, kFont, kSize, kCanopy);
  DrawLabel(x, W16(y - 4), kGreen, kFont, kSize, kCords);
  DrawSwimmer(x, y);
}

void DrawParachutistInWater(int16_t x, int16_t y) { DrawSwimmer(x, y); }

// Draws the one parachutist passed in, then moves, replaces and tests both: called twice a frame,
// so both fall 2 pixels a frame and are tested twice. Random numbers are drawn in step order.
void UpdateParachutist(int16_t x, int16_t y) {
  // On the water line exactly the swimmer is drawn, so the figure never vanishes for a frame.
  if (y < 100) {
    DrawParachutistInAir(x, y);
  } else {
    DrawParachutistInWater(x, y);
  }

  // Parachutist 1 is lost just below the sea bed, parachutist 2 only far beneath it.
  if (para1Y > 350) {
    para1Y = 0;
    para1X = NewX();
    deadCount = static_cast<uint8_t>(deadCount + 1);
  }
  para1Y = W16(para1Y + 1);
  if (para2Y > 500) {
    para2Y = 0;
    para2X = NewX();
    deadCount = static_cast<uint8_t>(deadCount + 1);
  }
  para2Y = W16(para2Y + 1);

  if (InRescueBox(para1X, para1Y)) {
    rescued = W16(rescued + 1);
    para1Y = -200;
    para1X = NewX();
    AddScore(15);
  }
  if (InRescueBox(para2X, para2Y)) {
    rescued = W16(rescued + 1);
    para2Y = -200;
    para2X = NewX();
    AddScore(15);
  }
}

}  // namespace game
