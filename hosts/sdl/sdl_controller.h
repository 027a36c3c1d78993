// sdl_controller.h -- game controllers through SDL's game controller API, plugged in and out
// while the game runs: the d-pad and the left stick give the arrow keys, the buttons what they
// are bound to.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "boundary/keyboard.h"

namespace sdlhost {

// Where a stick or d-pad points, as the arrow key it gives.
enum class Direction { kNone, kLeft, kRight, kUp, kDown };

// The direction of the left stick at (x, y), SDL's axes (-32768 .. 32767, y down), given the one
// it gave last: none inside the dead zone; else the axis pushed furthest, except that the last
// direction is kept while its own axis stays past the dead zone and at least half the other,
// so that a stick held near a diagonal does not give the two arrows by turns.
Direction StickDirection(int x, int y, int deadzone, Direction last);

class Controllers {
 public:
  struct Binding {
    SDL_GameControllerButton button;
    keyboard::Codes codes;
  };
  // Starts SDL's game controllers; without them (SDL cannot start them) there are none, quietly.
  Controllers(std::vector<Binding> buttons, int deadzone);
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Takes a controller's event: plugged in or out, a button, an axis. False for any other.
  bool Handle(const SDL_Event& ev);
  // After the events of one gathering: where each moved stick points now. A stick's axes come
  // one event each, and one half moved would point a way the stick never went.
  void Settle();

 private:
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    Direction stick = Direction::kNone;
    Direction dpad = Direction::kNone;
    int x = 0, y = 0;
    bool moved = false;
  };
  Pad* Find(SDL_JoystickID id);
  void OpenNew();
  void Close(SDL_JoystickID id);

  bool up_ = false;
  std::vector<Binding> buttons_;
  int deadzone_;
  std::vector<Pad> pads_;
};

}  // namespace sdlhost
