// sdl_keys.h -- SDL's keys as the PC keyboard's keys without a printable character.
#pragma once
#include <SDL.h>

#include <optional>

#include "platform/keyboard.h"

namespace sdlhost {

// Enter, Esc, Backspace, Tab, the cursor block, F1-F10, and the keypad's cursor keys when Num
// Lock is off; nothing for the rest, whose characters come as text input in the player's layout.
std::optional<keyboard::Key> PcKeyOf(SDL_Keycode sym, Uint16 mod);

}  // namespace sdlhost
