// shown.h -- text from outside (a file's name, a value read) as it goes into a message.
#pragma once
#include <string>
#include <string_view>

namespace program {

// Bytes a terminal would act on (escape sequences, bells, line ends) shown as \xNN, so that a
// name or a file cannot drive the terminal; the rest, UTF-8 among it, as it is.
inline std::string Shown(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace program
