// sdl_keys.cpp -- SDL's keys as the PC keyboard's keys without a printable character.
#include "platform/sdl/sdl_keys.h"

namespace sdlhost {

// Works in two passes: keys that mean the same whatever Num Lock says are settled first, and only
// the rest reach the Num Lock test and the keypad table. No other modifier is looked at, so
// Shift+Tab gives plain kTab.
std::optional<keyboard::Key> PcKeyOf(SDL_Keycode sym, Uint16 mod) {
  using keyboard::Key;
  switch (sym) {
    // Keypad Enter belongs in this first table because it must work with Num Lock on too.
    // SdlHost::Key takes Alt+Enter for full screen before calling here.
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::kEnter;
    case SDLK_ESCAPE: return Key::kEsc;
    case SDLK_BACKSPACE: return Key::kBackspace;
    case SDLK_TAB: return Key::kTab;
    case SDLK_UP: return Key::kUp;
    case SDLK_DOWN: return Key::kDown;
    case SDLK_LEFT: return Key::kLeft;
    case SDLK_RIGHT: return Key::kRight;
    case SDLK_HOME: return Key::kHome;
    case SDLK_END: return Key::kEnd;
    case SDLK_PAGEUP: return Key::kPgUp;
    case SDLK_PAGEDOWN: return Key::kPgDn;
    case SDLK_INSERT: return Key::kIns;
    case SDLK_DELETE: return Key::kDel;
    case SDLK_F1: return Key::kF1;
    case SDLK_F2: return Key::kF2;
    case SDLK_F3: return Key::kF3;
    case SDLK_F4: return Key::kF4;
    case SDLK_F5: return Key::kF5;
    case SDLK_F6: return Key::kF6;
    case SDLK_F7: return Key::kF7;
    case SDLK_F8: return Key::kF8;
    case SDLK_F9: return Key::kF9;
    case SDLK_F10: return Key::kF10;
    default: break;
  }
  // With Num Lock on, the keypad's digits come as text instead.
  if ((mod & KMOD_NUM) != 0) return std::nullopt;
  // Keypad 8 gets here and becomes kUp only with Num Lock off; with it on, the return above has
  // already given nothing.
  switch (sym) {
    case SDLK_KP_8: return Key::kUp;
    case SDLK_KP_2: return Key::kDown;
    case SDLK_KP_4: return Key::kLeft;
    case SDLK_KP_6: return Key::kRight;
    case SDLK_KP_7: return Key::kHome;
    case SDLK_KP_1: return Key::kEnd;
    case SDLK_KP_9: return Key::kPgUp;
    case SDLK_KP_3: return Key::kPgDn;
    case SDLK_KP_0: return Key::kIns;
    case SDLK_KP_PERIOD: return Key::kDel;
    // Letters, F11 and keypad 5 end here, and SdlHost::Key then presses nothing.
    default: return std::nullopt;
  }
}

}  // namespace sdlhost
