// enemy_sub.cpp -- placeholder until the actor is built: every call does nothing.
#include "game/actors.h"

namespace game {

void UpdateEnemySub(int16_t, int16_t, uint8_t) {}
void DrawEnemySubRight(int16_t, int16_t, uint8_t) {}
void DrawEnemySubLeft(int16_t, int16_t, uint8_t) {}

}  // namespace game
