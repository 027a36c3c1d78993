// window_icon.cpp -- the window's icon, a PNG inside the program read with libpng's simple API.
#include "program/window_icon.h"

#include <png.h>

#include <cstddef>

namespace program {

// Decodes the PNG held in these bytes to RGBA with libpng and packs each pixel into one 32-bit
// word, returning an empty IconPixels if either reading step fails.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

IconPixels WindowIcon() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  IconPixels icon{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  icon.rgba.reserve(bytes.size() / 4);
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    // Shifting fixes the order whatever the machine's byte order: red lands in the top byte, alpha
    // in the bottom, so 12 34 56 FF becomes 0x123456FF.
    icon.rgba.push_back(static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
                        static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3]);
  }
  return icon;
}

}  // namespace program
