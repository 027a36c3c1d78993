// sinking.cpp -- placeholder until the actor is built: every call does nothing.
#include "game/actors.h"

namespace game {

void UpdateSinking() {}

}  // namespace game
