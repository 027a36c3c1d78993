// sdl_system_windows.cpp -- Ctrl+Pause in a Windows window.
//
// Windows turns Ctrl+Pause into the key VK_CANCEL, which SDL names after its scan code (Scroll
// Lock; Num Lock under Wine) with Ctrl held. Only the window's own messages say it is Ctrl-Break.
#include <SDL.h>
#include <windows.h>

#include "boundary/keyboard.h"
#include "hosts/sdl/sdl_system.h"

namespace sdlhost {

namespace {

void SDLCALL OnMessage(void*, void*, unsigned int message, Uint64 wParam, Sint64) {
  if (message == WM_KEYDOWN && wParam == VK_CANCEL) keyboard::Break();
}

}  // namespace

void WatchSystemKeys() { SDL_SetWindowsMessageHook(OnMessage, nullptr); }

// Windows' sound systems keep quiet, and its window system has no server to lose.
void WatchDisplayConnection() {}
// Windows sizes a window for full screen itself.
void FillDisplay(SDL_Window*) {}
int HushStandardError() { return -1; }
void RestoreStandardError(int) {}

}  // namespace sdlhost
