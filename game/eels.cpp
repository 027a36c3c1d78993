// eels.cpp -- placeholder until the actor is built: every call does nothing.
#include "game/actors.h"

namespace game {

void MoveEels(int16_t, int16_t) {}

}  // namespace game
