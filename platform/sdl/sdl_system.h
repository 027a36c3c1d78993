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

// Called after full screen was entered or left. Without a window manager an X window keeps its
// size, while SDL takes the change as made and paints for the size it expects: the window is
// given that size (and in full screen the display's place), so the picture is neither cropped
// nor short. Where the window system did it already, nothing is done.
void MatchWindowToItsState(SDL_Window* window);

// Standard error sent nowhere for a while, and back: the descriptor to give back (-1: nothing was
// done).
int HushStandardError();
void RestoreStandardError(int saved);

}  // namespace sdlhost
