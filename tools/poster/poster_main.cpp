// poster_main.cpp -- writes the program's first picture as runs of colours: the whole program
// runs, as on the page, up to its first wait, where the page would show its first picture; that
// picture, at its own size through the page's palette, is the poster the page draws while the
// program loads (web/index.html reads the runs).
//
// The file: width and height (two bytes each, low byte first), the number of colours (1-16) and
// each colour's red, green and blue, then the pixels row after row as runs of one colour: a byte
// with the colour's number in its high four bits and the run's length less one in its low four,
// where 15 there means 16 plus a number that follows, seven bits a byte, low bits first, the
// high bit set on every byte but the last.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/screen.h"
#include "hosts/headless/headless_host.h"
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
    std::vector<unsigned char> bytes;
    if (!Encode(width, height, rgba, bytes)) return;
    std::FILE* out = std::fopen(path_, "wb");
    if (out == nullptr) {
      error_ = std::string("cannot write ") + path_ + ": " + std::strerror(errno);
      return;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !ok) {
      error_ = std::string("cannot write ") + path_ + ": " + std::strerror(errno);
      return;  // what was written stays: tools/web-build.sh stops here and writes it anew next time
    }
    written_ = true;
  }

  // The file's bytes, as above; false (and why) for a picture the form cannot hold.
  bool Encode(int width, int height, const std::vector<uint32_t>& rgba, std::vector<unsigned char>& bytes) {
    constexpr size_t kMaxColours = 16;
    if (width > 0xFFFF || height > 0xFFFF) {
      error_ = "the first picture is larger than a poster can be";
      return false;
    }
    std::vector<uint32_t> colours;
    for (const uint32_t pixel : rgba) {
      if (std::find(colours.begin(), colours.end(), pixel) != colours.end()) continue;
      if (colours.size() == kMaxColours) {
        error_ = "the first picture has more than 16 colours";
        return false;
      }
      colours.push_back(pixel);
    }
    const auto u16 = [&](int v) {
      bytes.push_back(static_cast<unsigned char>(v & 0xFF));
      bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    u16(width);
    u16(height);
    bytes.push_back(static_cast<unsigned char>(colours.size()));
    for (const uint32_t& colour : colours) {
      const auto* rgb = reinterpret_cast<const unsigned char*>(&colour);  // R, G, B, 255 in memory
      bytes.insert(bytes.end(), rgb, rgb + 3);
    }
    for (size_t at = 0; at < rgba.size();) {
      size_t end = at + 1;
      while (end < rgba.size() && rgba[end] == rgba[at]) ++end;
      const size_t length = end - at;
      const auto colour = static_cast<unsigned>(std::find(colours.begin(), colours.end(), rgba[at]) - colours.begin());
      bytes.push_back(static_cast<unsigned char>(colour << 4 | std::min<size_t>(length - 1, 15)));
      if (length >= 16) {
        for (size_t rest = length - 16;; rest >>= 7) {
          bytes.push_back(static_cast<unsigned char>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0)));
          if (rest <= 0x7F) break;
        }
      }
      at = end;
    }
    return true;
  }

  const char* path_;
  const screen::Screen* screen_ = nullptr;
  bool written_ = false;
  std::string error_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: koralimbus_poster FILE\n");
    return 2;
  }
  static PosterHost host(argv[1]);
  SetHost(&host);
  program::Run(program::Options{});
  SetHost(nullptr);
  if (!host.Written()) {
    std::fprintf(stderr, "koralimbus_poster: %s\n",
                 host.Error().empty() ? "the program ended before its first picture" : host.Error().c_str());
    return 1;
  }
  return 0;
}
