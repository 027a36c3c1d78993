// png_file.h -- a picture written as a PNG file (libpng on the desktop; the browser build has none).
#pragma once
#include <string>

#include "platform/screen.h"

// False with a one-line reason in `error` (naming the path) when the file cannot be written
// whole.
bool WritePng(const std::string& path, const screen::Image& image, std::string& error);
