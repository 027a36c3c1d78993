// page.cpp -- pages as the tests see them: pictures, the pixels of the page being drawn.
#include "support/page.h"

#include "services/graph.h"

namespace kortest {

std::string Picture(int width, int height, const std::function<uint8_t(int x, int y)>& at) {
  std::string s;
  // The extra one per row is its newline: a 3 by 2 picture takes 8 characters.
  s.reserve(static_cast<size_t>(width + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // The mask keeps the index inside the 16 characters, so 10 shows as 'a' but 17 shows as '1',
    // like colour 1.
    for (int x = 0; x < width; ++x) s += ".123456789abcdef"[at(x, y) & 15];
    s += '\n';
  }
  return s;
}

std::string Page::Picture() const {
  // Qualified because the member of the same name hides the free function here.
  return kortest::Picture(width, height, [this](int x, int y) { return At(x, y); });
}

int Page::Lit() const {
  int n = 0;
  for (uint8_t v : data) n += v != 0 ? 1 : 0;
  return n;
}

uint8_t Pixel(int x, int y) { return gfx::GetPixel(gfx::ActivePage(), x, y); }

void PaintPage(uint8_t colour) {
  SetFillStyle(SolidFill, colour);
  Bar(0, 0, static_cast<int16_t>(gfx::Width() - 1), static_cast<int16_t>(gfx::Height() - 1));
}

std::string PagePicture(int x0, int y0, int x1, int y1) {
  // Both ends count: x0 = 10 and x1 = 12 give 3 columns, and the lambda shifts 0..2 back to
  // 10..12.
  return Picture(x1 - x0 + 1, y1 - y0 + 1, [x0, y0](int x, int y) { return Pixel(x0 + x, y0 + y); });
}

std::vector<uint8_t> PageCopy(int page) {
  const uint8_t* p = gfx::PagePixels(page);
  // Without this, the copy below would read through a null pointer.
  if (p == nullptr) return {};
  return std::vector<uint8_t>(p, p + static_cast<size_t>(gfx::Width()) * static_cast<size_t>(gfx::Height()));
}

std::vector<uint8_t> PageCopy() { return PageCopy(gfx::ActivePage()); }

}  // namespace kortest
