// sdl_system.h -- what one system's windows tell the game beyond SDL's events. One implementation
// per system, picked by the build: sdl_system_posix.cpp, sdl_system_windows.cpp.
#pragma once

namespace sdlhost {

// Called once SDL's video is up.
void WatchSystemKeys();

}  // namespace sdlhost
