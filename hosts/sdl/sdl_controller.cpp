// sdl_controller.cpp -- game controllers through SDL's game controller API, plugged in and out
// while the game runs.
//
// The game reads keys, and an arrow key sets the submarine going until another key comes, so a
// controller gives what the keyboard gives: one arrow when the d-pad or the stick takes a new
// direction, nothing while it stays or when it is let go.
#include "hosts/sdl/sdl_controller.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "hosts/sdl/sdl_keys.h"

namespace sdlhost {

namespace {

keyboard::Codes ArrowOf(Direction d) {
  switch (d) {
    case Direction::kLeft: return keyboard::CodesOf(keyboard::Key::kLeft);
    case Direction::kRight: return keyboard::CodesOf(keyboard::Key::kRight);
    case Direction::kUp: return keyboard::CodesOf(keyboard::Key::kUp);
    default: return keyboard::CodesOf(keyboard::Key::kDown);
  }
}

Direction DpadOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Direction::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Direction::kRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Direction::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Direction::kDown;
    default: return Direction::kNone;
  }
}

// How far the stick is pushed towards `d`.
int Along(Direction d, int x, int y) {
  switch (d) {
    case Direction::kLeft: return -x;
    case Direction::kRight: return x;
    case Direction::kUp: return -y;
    case Direction::kDown: return y;
    default: return 0;
  }
}

}  // namespace

Direction StickDirection(int x, int y, int deadzone, Direction last) {
  const int ax = std::abs(x), ay = std::abs(y);
  if (std::max(ax, ay) <= deadzone) return Direction::kNone;
  const Direction furthest = ax >= ay ? (x < 0 ? Direction::kLeft : Direction::kRight)
                                      : (y < 0 ? Direction::kUp : Direction::kDown);
  const int kept = Along(last, x, y);
  if (last != Direction::kNone && kept > deadzone && 2 * kept >= std::max(ax, ay)) return last;
  return furthest;
}

Controllers::Controllers(std::vector<Binding> buttons, int deadzone)
    : buttons_(std::move(buttons)), deadzone_(deadzone) {
  // Those plugged in already come as SDL_CONTROLLERDEVICEADDED, as later ones do.
  up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Controllers::~Controllers() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  if (up_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Controllers::Pad* Controllers::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

void Controllers::Close(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (it->id != id) continue;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    return;
  }
}

// An "added" event's device number is the device's place in SDL's list when the event was made;
// pads unplugged since have moved the others up, and SDL drops or renumbers the events still
// queued on the way. So every controller in the list now that is not open yet is opened.
void Controllers::OpenNew() {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (!SDL_IsGameController(index) || Find(SDL_JoystickGetDeviceInstanceID(index)) != nullptr) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (controller == nullptr) continue;
    pads_.push_back(Pad{SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), controller});
  }
}

bool Controllers::Handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenNew();
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(ev.cdevice.which);
      OpenNew();  // SDL drops the "added" events of pads that took the place of an unplugged one
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = Find(ev.cbutton.which);
      if (pad == nullptr) return true;
      const Direction d = DpadOf(ev.cbutton.button);
      if (ev.type == SDL_CONTROLLERBUTTONUP) {
        if (d != Direction::kNone && d == pad->dpad) pad->dpad = Direction::kNone;
        return true;
      }
      if (d != Direction::kNone) {
        if (d != pad->dpad) Give(ArrowOf(d));
        pad->dpad = d;
        return true;
      }
      for (const Binding& b : buttons_) {
        if (b.button == ev.cbutton.button) Give(b.codes);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(ev.caxis.which);
      if (pad == nullptr) return true;
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->x = ev.caxis.value;
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->y = ev.caxis.value;
      pad->moved = true;
      return true;
    }
    default:
      return false;
  }
}

void Controllers::Settle() {
  for (Pad& pad : pads_) {
    if (!pad.moved) continue;
    pad.moved = false;
    const Direction d = StickDirection(pad.x, pad.y, deadzone_, pad.stick);
    if (d != Direction::kNone && d != pad.stick) Give(ArrowOf(d));
    pad.stick = d;
  }
}

}  // namespace sdlhost
