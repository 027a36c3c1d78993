// sdl_keys.cpp -- SDL's keys as the PC keyboard's keys without a printable character, and the
// names of keys in the settings file.
#include "hosts/sdl/sdl_keys.h"

namespace sdlhost {

std::optional<keyboard::Key> PcKeyOf(SDL_Keycode sym, Uint16 mod) {
  using keyboard::Key;
  switch (sym) {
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
    default: return std::nullopt;
  }
}

namespace {

struct NamedKey {
  std::string_view name;
  SDL_Keycode key;
};

// The keys that type no character of their own, or that are told apart from those that do (the
// keypad's). F12 and Print Screen are the window's own and cannot be given to the game.
constexpr NamedKey kNamedKeys[] = {
    {"tab", SDLK_TAB}, {"backspace", SDLK_BACKSPACE}, {"insert", SDLK_INSERT}, {"delete", SDLK_DELETE},
    {"home", SDLK_HOME}, {"end", SDLK_END}, {"pageup", SDLK_PAGEUP}, {"pagedown", SDLK_PAGEDOWN},
    {"f1", SDLK_F1}, {"f2", SDLK_F2}, {"f3", SDLK_F3}, {"f4", SDLK_F4}, {"f5", SDLK_F5}, {"f6", SDLK_F6},
    {"f7", SDLK_F7}, {"f8", SDLK_F8}, {"f9", SDLK_F9}, {"f10", SDLK_F10}, {"f11", SDLK_F11},
    {"kp0", SDLK_KP_0}, {"kp1", SDLK_KP_1}, {"kp2", SDLK_KP_2}, {"kp3", SDLK_KP_3}, {"kp4", SDLK_KP_4},
    {"kp5", SDLK_KP_5}, {"kp6", SDLK_KP_6}, {"kp7", SDLK_KP_7}, {"kp8", SDLK_KP_8}, {"kp9", SDLK_KP_9},
    {"kpperiod", SDLK_KP_PERIOD}, {"kpplus", SDLK_KP_PLUS}, {"kpminus", SDLK_KP_MINUS},
    {"kpmultiply", SDLK_KP_MULTIPLY}, {"kpdivide", SDLK_KP_DIVIDE}, {"kpenter", SDLK_KP_ENTER},
    {"lshift", SDLK_LSHIFT}, {"rshift", SDLK_RSHIFT}, {"lctrl", SDLK_LCTRL}, {"rctrl", SDLK_RCTRL},
    {"lalt", SDLK_LALT}, {"ralt", SDLK_RALT},
};

constexpr std::string_view kGameKeyNames[] = {"up", "down", "left", "right", "space", "enter", "return",
                                              "esc", "escape", "k", "m", "h", "p", "K", "M", "H", "P", " "};

}  // namespace

std::optional<SDL_Keycode> KeyOfName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  return std::nullopt;
}

bool IsGameKeyName(std::string_view name) {
  for (const std::string_view n : kGameKeyNames) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace sdlhost
