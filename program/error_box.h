// error_box.h -- an error that ends the program, shown in a message box as well when the player
// may have no terminal to read it on: the game started from a desktop's menu. (The Windows
// program shows what it wrote on standard error in a box of its own, os_windows.cpp.)
#pragma once
#include <string>

namespace program {

// Started from a menu, not a terminal: neither standard input nor standard error is a terminal,
// and there is a display (X11's `display` or Wayland's `wayland` named) to show a box on.
bool WantsErrorBox(bool stdinTerminal, bool stderrTerminal, const std::string& display, const std::string& wayland);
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
