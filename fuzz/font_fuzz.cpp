// font_fuzz.cpp -- a stroked font file of any content: parsed, then drawn in every size.
#include <span>

#include "boundary/exit.h"
#include "fuzz/fuzz_support.h"
#include "services/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fonts::ParseStrokeFont(std::span<const uint8_t>(data, size));

  // The same bytes as the small font, read through the file look-up and drawn as the game does,
  // including far off the page.
  fuzzsupport::ResetServices();
  fuzzsupport::WriteFile(fuzzsupport::Scratch() / "drivers" / "LITT.CHR", data, size);
  if (!fuzzsupport::OpenGraphics()) return 0;
  static const char* const kTexts[] = {"Czas", "\xDC\xDB\xDC", "PUNKTY 32767", "\x01\xFF\x7F"};
  for (uint16_t charSize = 0; charSize <= 11; ++charSize) {
    SetTextStyle(SmallFont, HorizDir, charSize);
    for (const char* text : kTexts) {
      OutTextXY(100, 100, text);
      OutTextXY(-30000, 32000, text);
    }
  }
  return 0;
}
