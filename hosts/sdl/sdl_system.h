// sdl_system.h -- what one system's windows tell the game beyond SDL's events. One implementation
// per system, picked by the build: sdl_system_posix.cpp, sdl_system_windows.cpp.
#pragma once

struct SDL_Window;

namespace sdlhost {

// Called once SDL's video is up.
void WatchSystemKeys();

// Called once the window is open on an X server: the server going away ends the game with a
// line of ours (and a closed window's exit code), not the X library's own last words.
void WatchDisplayConnection();

// Called once a window is in full screen. Without a window manager an X window keeps its size,
// while SDL takes full screen as made and paints for the display's size: the window is given the
// display's size and place, so that the picture is not cropped. Where the window system did it
// already, or the window is not in full screen, nothing is done.
void FillDisplay(SDL_Window* window);

// Standard error sent nowhere for a while, and back: the descriptor to give back (-1: nothing was
// done).
int HushStandardError();
void RestoreStandardError(int saved);

}  // namespace sdlhost
