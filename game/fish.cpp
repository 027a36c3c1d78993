// fish.cpp -- placeholder until the actor is built: every call does nothing.
#include "game/actors.h"

namespace game {

void UpdateFish1(int16_t, int16_t) {}
void UpdateFish2(int16_t, int16_t) {}
void DrawFishRight(int16_t, int16_t) {}
void DrawFishLeft(int16_t, int16_t) {}

}  // namespace game
