// png_file.h -- a picture written as a PNG file: png_file_libpng.cpp on the desktop,
// png_file_none.cpp in the browser, which has no libpng and no disk; picked by the build.
#pragma once
#include <cstdio>
#include <string>

#include "boundary/screen.h"

// False with a one-line reason in `error` (naming the path) when the file cannot be written
// whole.
bool WritePng(const std::string& path, const screen::Image& image, std::string& error);
// The same into a file already open, which it closes; `name` is the path for the message.
bool WritePng(std::FILE* file, const std::string& name, const screen::Image& image, std::string& error);
