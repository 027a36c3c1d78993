// png_file.h -- a picture written as a PNG file: png_file_libpng.cpp on the desktop,
// png_file_none.cpp in the browser, which has no libpng and no disk; picked by the build.
#pragma once
#include <string>

#include "boundary/screen.h"

// False with a one-line reason in `error` (naming the path) when the file cannot be written
// whole.
bool WritePng(const std::string& path, const screen::Image& image, std::string& error);
