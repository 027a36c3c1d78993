// sdl_bindings.cpp -- the settings' key and button names, as SDL's keys and buttons.
#include "hosts/sdl/sdl_bindings.h"

#include <cstdio>

#include "hosts/sdl/sdl_keys.h"

namespace sdlhost {

std::vector<KeyBinding> KeyBindings(const std::vector<SdlBinding>& names) {
  std::vector<KeyBinding> out;
  for (const SdlBinding& b : names) {
    if (IsGameKeyName(b.name)) {
      std::fprintf(stderr, "koralimbus: the settings bind \"%s\", one of the game's own keys, which keeps what it does\n",
                   b.name.c_str());
    } else if (b.name.size() == 1 && b.name[0] > ' ' && b.name[0] < 127) {
      const char c = b.name[0];
      // Letters are folded because Type looks them up in lower case: "Q" is stored as 'q'. The key
      // stays SDLK_UNKNOWN, since the character alone identifies this binding.
      out.push_back({c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c, SDLK_UNKNOWN, b.codes});
    } else if (const auto key = KeyOfName(b.name)) {
      // A typed value of 0 keeps this entry out of BindingOfTyped's matches.
      out.push_back({0, *key, b.codes});
    } else {
      std::fprintf(stderr, "koralimbus: the settings name no key \"%s\" (docs/settings.md lists them); it is left out\n",
                   b.name.c_str());
    }
  }
  return out;
}

std::vector<Controllers::Binding> ButtonBindings(const std::vector<SdlBinding>& names) {
  std::vector<Controllers::Binding> out;
  for (const SdlBinding& b : names) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(b.name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) {
      // The range test relies on SDL numbering the four d-pad buttons consecutively, from up to
      // right.
      std::fprintf(stderr, "koralimbus: the settings name no controller button \"%s\"; it is left out\n", b.name.c_str());
    } else if (button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
      std::fprintf(stderr, "koralimbus: the settings bind the d-pad's \"%s\", which always steers\n", b.name.c_str());
    } else {
      // Duplicates are kept: a button named twice gives both entries' codes on one press, in the
      // settings' order.
      out.push_back({button, b.codes});
    }
  }
  return out;
}

const KeyBinding* BindingOfTyped(const std::vector<KeyBinding>& keys, char lower) {
  const KeyBinding* bound = nullptr;
  for (const KeyBinding& b : keys) {
    // The loop runs on after a match, so a later entry replaces an earlier one.
    if (b.typed != 0 && b.typed == lower) bound = &b;
  }
  return bound;
}

const KeyBinding* BindingOfKey(const std::vector<KeyBinding>& keys, SDL_Keycode key) {
  for (const KeyBinding& b : keys) {
    // Here the first match wins. The pointer leads into the caller's vector and holds only while
    // that is unchanged.
    if (b.key == key) return &b;
  }
  return nullptr;
}

}  // namespace sdlhost
