// png_file_none.cpp -- the browser build writes no picture files: it has no libpng and no disk.
#include "program/png_file.h"

bool WritePng(const std::string& path, const screen::Image&, std::string& error) {
  error = "cannot write " + path + ": pictures are not saved in the browser";
  return false;
}

bool WritePng(std::FILE* file, const std::string& path, const screen::Image& image, std::string& error) {
  std::fclose(file);
  return WritePng(path, image, error);
}
