// png_file_libpng.cpp -- a picture written as a PNG file with libpng (the desktop builds).
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "program/png_file.h"
#include "system/system.h"

// Once the file is open, the overload below owns the handle and closes it on each of its return
// paths, so nothing is closed here.
bool WritePng(const std::string& path, const screen::Image& pic, std::string& error) {
  std::FILE* file = sys::OpenFile(path, "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return WritePng(file, path, pic, error);
}

bool WritePng(std::FILE* file, const std::string& path, const screen::Image& pic, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // `info` is also null when `png` itself could not be made; libpng accepts a pointer to a null
    // struct here, so one branch serves both failures.
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    error = "cannot write " + path + ": out of memory";
    return false;
  }
  // Three bytes a pixel, reused for each row. Made above the setjmp, it is still destroyed
  // normally when the error branch returns.
  std::vector<uint8_t> row(static_cast<size_t>(pic.width) * 3);
  // libpng reports its failures by longjmp; nothing with a destructor is created below this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const uint32_t c = pic.rgb[static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)];
      // A pixel holds red in bits 16-23, green in 8-15 and blue in 0-7; the casts drop the higher
      // bits. 0x00FF8040 becomes the bytes FF, 80, 40.
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<uint8_t>(c >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes what stdio still buffers, so a full disk may show up only here; its result
  // decides whether the picture counts as written.
  const bool closed = std::fclose(file) == 0;
  if (!closed) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
