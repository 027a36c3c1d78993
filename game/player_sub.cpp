// player_sub.cpp -- placeholder until the actor is built: every call does nothing.
#include "game/actors.h"

namespace game {

void UpdatePlayerSub(int16_t, int16_t) {}
void DrawPlayerSubRight(int16_t, int16_t) {}
void DrawPlayerSubLeft(int16_t, int16_t) {}

}  // namespace game
