// sdl_keys.h -- SDL's keys as the PC keyboard's keys without a printable character, and the
// names of keys in the settings file.
#pragma once
#include <SDL.h>

#include <optional>
#include <string_view>

#include "boundary/keyboard.h"

namespace sdlhost {

// Enter, Esc, Backspace, Tab, the cursor block, F1-F10, and the keypad's cursor keys when Num
// Lock is off; nothing for the rest, whose characters come as text input in the player's layout.
std::optional<keyboard::Key> PcKeyOf(SDL_Keycode sym, Uint16 mod);

// The key a word of the settings file names ("f5", "kp8", "lshift", "tab", ...); nothing for a
// word that names no key. A key of one character is named by the character it types instead.
std::optional<SDL_Keycode> KeyOfName(std::string_view name);

// Whether a key's name or character is one of the game's own keys (the arrows, K M H P, Space,
// Enter, Esc), which keep what they do.
bool IsGameKeyName(std::string_view name);

// Sends the key's codes to the keyboard buffer as the PC gives them.
inline void Give(keyboard::Codes codes) {
  if (codes.scan != 0) {
    keyboard::PushExtended(codes.scan);
  } else {
    keyboard::PushChar(codes.ch);
  }
}

}  // namespace sdlhost
