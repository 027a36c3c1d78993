// poster_main.cpp -- writes the program's first picture as a PPM file: the whole program runs, as
// on the page, up to its first wait, where the page would show its first picture; that picture,
// at its own size through the page's palette, is the poster the page shows while it loads.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "platform/headless/headless_host.h"
#include "platform/screen.h"
#include "program/run.h"

namespace {

// The headless host, but the first wait (where the web host shows its first picture) writes the
// picture presented and ends the run.
class PosterHost : public HeadlessHost {
 public:
  explicit PosterHost(const char* path) : path_(path) {}

  void Present(const screen::Screen& s) override { screen_ = &s; }
  void Sleep(uint64_t) override { WriteAndEnd(); }
  void WaitForKey() override { WriteAndEnd(); }

  bool Written() const { return written_; }
  const std::string& Error() const { return error_; }

 private:
  [[noreturn]] void WriteAndEnd() {
    if (screen_ == nullptr) {
      error_ = "the program waited before it showed anything";
    } else {
      Write(*screen_);
    }
    throw ProgramExit{exitcode::kWon};
  }

  void Write(const screen::Screen& s) {
    const int width = s.Width(), height = s.Height();
    std::vector<uint32_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height));
    screen::Painter painter;
    painter.SetTarget(rgba.data(), width * 4, width, height, screen::Rect{0, 0, width, height},
                      screen::PaletteRgbaBytes());
    painter.Paint(s);
    std::vector<unsigned char> rgb;
    rgb.reserve(rgba.size() * 3);
    for (const uint32_t& pixel : rgba) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(&pixel);  // R, G, B, 255 in memory
      rgb.insert(rgb.end(), bytes, bytes + 3);
    }
    std::FILE* out = std::fopen(path_, "wb");
    if (out == nullptr) {
      error_ = std::string("cannot write ") + path_ + ": " + std::strerror(errno);
      return;
    }
    const bool ok = std::fprintf(out, "P6\n%d %d\n255\n", width, height) > 0 &&
                    std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    if (std::fclose(out) != 0 || !ok) {
      error_ = std::string("cannot write ") + path_ + ": " + std::strerror(errno);
      return;  // what was written stays: tools/web-build.sh stops here and writes it anew next time
    }
    written_ = true;
  }

  const char* path_;
  const screen::Screen* screen_ = nullptr;
  bool written_ = false;
  std::string error_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: koralimbus_poster FILE.ppm\n");
    return 2;
  }
  static PosterHost host(argv[1]);
  SetHost(&host);
  program::Run(program::Options{}, nullptr);
  SetHost(nullptr);
  if (!host.Written()) {
    std::fprintf(stderr, "koralimbus_poster: %s\n",
                 host.Error().empty() ? "the program ended before its first picture" : host.Error().c_str());
    return 1;
  }
  return 0;
}
