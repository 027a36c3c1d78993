// error_box.h -- an error that ends the program, shown in a message box as well when the player
// may have no terminal to read it on: the game started from a desktop's menu. (The Windows
// program shows what it wrote on standard error in a box of its own, os_windows.cpp.)
#pragma once
#include <string>

namespace program {

// How the process was started, as far as the box is concerned.
struct StartedFrom {
  bool controllingTerminal = false;  // the process belongs to a terminal's session
  bool stdinTerminal = false, stderrTerminal = false;
  std::string display, wayland;  // DISPLAY, WAYLAND_DISPLAY
  std::string setting;           // KORALIMBUS_ERROR_BOX: "0" never, "1" whenever there is a display
};
// Started from a menu, not a terminal: the process has no terminal at all (a desktop starts it in
// a session of its own, a terminal's programs share the terminal's), neither standard input nor
// standard error is one, and there is a display (X11's or Wayland's) to show a box on.
// KORALIMBUS_ERROR_BOX decides instead where it is 0 or 1: a script that runs the game in a
// window with no one to close a box sets 0.
bool WantsErrorBox(const StartedFrom& start);
// The same for this process; false on Windows. One implementation per system:
// error_box_posix.cpp, error_box_windows.cpp.
bool WantsErrorBoxHere();

// From now on, what is written on standard error through the C library is kept as well as
// written (on Windows nothing is kept).
void KeepStandardError();
// The line for the box: the last kept line of the program's own ("koralimbus: ..."), else the
// last kept line; "" if nothing was kept.
std::string ErrorBoxLine();
// The same of the text `kept`.
std::string ErrorBoxLineOf(const std::string& kept);
// The exit codes of a run that failed: bad input, no display, an unwritable output, a console
// write that failed. (A missing or damaged graphics driver ends with 1, as Esc does: main.cpp
// tells it by the game's own message.)
bool FailureCode(int code);

}  // namespace program
