// web_png.cpp -- the browser build writes no picture files (it has no libpng and no disk).
#include <string>

#include "platform/display.h"

namespace display {

bool SavePng(const std::string& path, std::string& error) {
  error = "cannot write " + path + ": pictures are not saved in the browser";
  return false;
}

}  // namespace display
