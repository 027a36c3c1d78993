// actors.h -- everything that moves in the sea or on it; each update draws, moves and tests its actor.
#pragma once
#include <cstdint>

namespace game {

// Sailboat (boat.cpp). Called by DrawFrame after the wave.
void UpdateBoat();
void DrawBoatRight();
void DrawBoatLeft();

// Enemy submarines (enemy_sub.cpp). Called by DrawFrame for enemy 1, 2, 3 with their positions.
void UpdateEnemySub(int16_t x, int16_t y, uint8_t index);
void DrawEnemySubRight(int16_t x, int16_t y, uint8_t index);
void DrawEnemySubLeft(int16_t x, int16_t y, uint8_t index);

// Player submarine and torpedo (player_sub.cpp). Called by DrawFrame with playerX, playerY.
void UpdatePlayerSub(int16_t x, int16_t y);
void DrawPlayerSubRight(int16_t x, int16_t y);
void DrawPlayerSubLeft(int16_t x, int16_t y);

// Sinking sequence (sinking.cpp). Called by ApplyRules while playerMode is 3.
void UpdateSinking();

// Electric eels (eels.cpp). Called twice per frame by DrawFrame, with eel 1's and eel 2's body.
void MoveEels(int16_t x, int16_t y);

// Parachutists (parachutist.cpp). Called twice per frame by DrawFrame, for 1 and then 2.
void UpdateParachutist(int16_t x, int16_t y);
void DrawParachutistInAir(int16_t x, int16_t y);
void DrawParachutistInWater(int16_t x, int16_t y);

// Fish (fish.cpp). Called once per frame each by DrawFrame, after the parachutists.
void UpdateFish1(int16_t x, int16_t y);
void UpdateFish2(int16_t x, int16_t y);
void DrawFishRight(int16_t x, int16_t y);
void DrawFishLeft(int16_t x, int16_t y);

}  // namespace game
