// sdl_system_posix.cpp -- X11 and Wayland name every key the game needs in SDL's own events.
#include "platform/sdl/sdl_system.h"

namespace sdlhost {

void WatchSystemKeys() {}

}  // namespace sdlhost
