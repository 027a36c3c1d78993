// error_box_windows.cpp -- the Windows program shows its standard error in a box of its own when
// it has no console (os_windows.cpp): nothing here.
#include "program/error_box.h"

namespace program {

bool WantsErrorBoxHere() { return false; }
void KeepStandardError() {}
std::string ErrorBoxLine() { return ""; }

}  // namespace program
