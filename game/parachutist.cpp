// parachutist.cpp -- placeholder until the actor is built: every call does nothing.
#include "game/actors.h"

namespace game {

void UpdateParachutist(int16_t, int16_t) {}
void DrawParachutistInAir(int16_t, int16_t) {}
void DrawParachutistInWater(int16_t, int16_t) {}

}  // namespace game
