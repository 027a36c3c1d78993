// sdl_bindings.h -- the settings' bindings, from names to what SDL reports: a key by the character
// it types or by its key code, a controller button by SDL's name. A name of no key or button, or
// of one that cannot be bound, is said in one line and left out; the game plays.
#pragma once
#include <SDL.h>

#include <vector>

#include "boundary/keyboard.h"
#include "hosts/sdl/sdl_controller.h"
#include "hosts/sdl/sdl_host.h"

namespace sdlhost {

// A key of the settings that gives a game key: matched by the character it types, or by the key.
struct KeyBinding {
  char typed = 0;  // lower case for a letter
  SDL_Keycode key = SDLK_UNKNOWN;
  keyboard::Codes codes;
};

// The keys named; the game's own keys (which keep what they do) and names of no key are left out.
std::vector<KeyBinding> KeyBindings(const std::vector<SdlBinding>& names);
// The buttons named; the d-pad (which always steers) and names of no button are left out.
std::vector<Controllers::Binding> ButtonBindings(const std::vector<SdlBinding>& names);

// The binding of a typed character (lower case for a letter), the last one given for it; null
// when there is none.
const KeyBinding* BindingOfTyped(const std::vector<KeyBinding>& keys, char lower);
// The binding of a key that types nothing of its own, the first one given for it; null when none.
const KeyBinding* BindingOfKey(const std::vector<KeyBinding>& keys, SDL_Keycode key);

}  // namespace sdlhost
