// icon_main.cpp -- draws the game's icon, the player's submarine on the sea, as a SIZE x SIZE PNG.
//
// The scene is drawn with the game's own shapes and services in the mode the game plays in
// (640 x 350, shown 4:3), then a square of that picture, as the monitor shows it, is resampled to
// the icon: each icon pixel is the average, in linear light, of the page pixels it covers; large
// icons keep the game's square edges. Up to 48 pixels that submarine, five times as long as it is
// high, would shrink to a grey line, so small icons are drawn for their size instead (DrawSmall).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "boundary/screen.h"
#include "game/actors.h"
#include "game/state.h"
#include "hosts/headless/headless_host.h"
#include "program/png_file.h"
#include "services/graph.h"
#include "shapes/shapes.h"

namespace {

// The scene in page coordinates: the submarine just under the surface (y 100), in the middle of
// a square that shows some sky above the waterline.
constexpr int kSubX = 270;
constexpr int kSubY = 112;
constexpr double kSquareWidth = 120;                       // page pixels across the icon
constexpr double kLeft = kSubX + 107 / 2.0 - kSquareWidth / 2;  // the hull and nose are 107 wide
constexpr double kTopOfSky = 0.3;                          // the waterline 30% down the icon

double ToLinear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint32_t FromLinear(double l) {
  const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(c, 0.0), 1.0) * 255));
}

bool DrawScene() {
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "drivers\\");
  if (!gfx::Active()) return false;
  SetGraphMode(1);  // as the game plays: 640 x 350
  FillBox(0, 0, 650, 100, 1, 9, 3);    // sky, as the frame paints it
  FillBox(0, 100, 650, 350, 1, 1, 3);  // sea
  game::torpedoX = 700;                // no torpedo in flight: its line falls off the page
  game::DrawPlayerSubRight(kSubX, kSubY);
  return true;
}

// The square of the page that the icon shows, `size` pixels a side.
screen::Image Resample(int size) {
  const int page = gfx::ActivePage();
  // A page pixel is shown 4/width wide and 3/height high: the square is fewer rows than columns.
  const double rows = kSquareWidth * 4.0 * gfx::Height() / (3.0 * gfx::Width());
  const double top = 100 - kTopOfSky * rows;
  const double dx = kSquareWidth / size, dy = rows / size;
  screen::Image image{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
  for (int j = 0; j < size; ++j) {
    const double y0 = top + j * dy, y1 = y0 + dy;
    for (int i = 0; i < size; ++i) {
      const double x0 = kLeft + i * dx, x1 = x0 + dx;
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int y = static_cast<int>(std::floor(y0)); y < y1; ++y) {
        const double wy = std::fmin(y1, y + 1) - std::fmax(y0, y);
        for (int x = static_cast<int>(std::floor(x0)); x < x1; ++x) {
          const double w = wy * (std::fmin(x1, x + 1) - std::fmax(x0, x));
          const uint32_t rgb = screen::kColours[gfx::GetPixel(page, x, y) & 15];
          sum[0] += w * ToLinear(rgb >> 16 & 0xFF);
          sum[1] += w * ToLinear(rgb >> 8 & 0xFF);
          sum[2] += w * ToLinear(rgb & 0xFF);
          weight += w;
        }
      }
      image.rgb[static_cast<size_t>(j) * size + i] =
          FromLinear(sum[0] / weight) << 16 | FromLinear(sum[1] / weight) << 8 | FromLinear(sum[2] / weight);
    }
  }
  return image;
}

// The small icons: the same scene, the submarine drawn from the game's own outline (the hull and
// its tail fins, the tower, the round nose) but twice as high for its length and filling the
// icon's width, its hull on whole pixel rows so that its top and bottom edges stay sharp.
constexpr int kLargestSmall = 48;

struct Point {
  double x, y;
};

// Even-odd test: the outlines are simple polygons.
bool Inside(const std::vector<Point>& polygon, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

screen::Image DrawSmall(int size) {
  const double s = size;
  // The game's outline is 107 wide and 10 high for the hull (tower 5 more); here the hull is a
  // quarter of the icon high, in whole rows, and the whole submarine 90% of its width.
  const int hullRows = std::max(4, static_cast<int>(std::lround(0.27 * s)));
  const int towerRows = std::max(2, static_cast<int>(std::lround(0.55 * hullRows)));
  const double width = std::round(0.9 * s);
  const double sx = width / 107, sy = hullRows / 10.0;
  const double left = std::round((s - width) / 2);
  const double top = std::round(0.5 * s);  // the hull's top row
  const double waterline = std::round(0.3 * s);
  auto at = [&](double x, double y) { return Point{left + x * sx, top + y * sy}; };
  const double towerTop = -towerRows / sy;
  const std::vector<Point> hull = {at(10, 5), at(20, 0), at(100, 0), at(100, 10), at(20, 10)};
  const std::vector<Point> fins = {at(0, -1.5), at(5, -1.5), at(15, 5), at(5, 11.5), at(0, 11.5)};
  const std::vector<Point> tower = {at(42, 0), at(50, towerTop), at(64, towerTop), at(70, 0)};
  const Point nose = at(100, 5);
  const double noseRx = 7 * sx, noseRy = 5 * sy;
  // The lowest rows of the hull in the game's dark grey: the submarine stands out from the sea
  // as a body, not a flat band.
  const double shadeFrom = top + hullRows - std::max(1.0, std::round(hullRows / 5.0));

  auto colour = [&](double x, double y) -> uint32_t {
    const double nx = (x - nose.x) / noseRx, ny = (y - nose.y) / noseRy;
    const bool sub = Inside(hull, x, y) || Inside(fins, x, y) || Inside(tower, x, y) ||
                     (nx * nx + ny * ny <= 1 && x >= nose.x);
    if (sub) return screen::kColours[y >= shadeFrom ? 8 : 7];
    return screen::kColours[y < waterline ? 9 : 1];
  };

  // Each pixel is the average, in linear light, of 8 x 8 samples.
  constexpr int kSamples = 8;
  screen::Image image{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) {
      double sum[3] = {0, 0, 0};
      for (int v = 0; v < kSamples; ++v) {
        for (int u = 0; u < kSamples; ++u) {
          const uint32_t rgb = colour(i + (u + 0.5) / kSamples, j + (v + 0.5) / kSamples);
          sum[0] += ToLinear(rgb >> 16 & 0xFF);
          sum[1] += ToLinear(rgb >> 8 & 0xFF);
          sum[2] += ToLinear(rgb & 0xFF);
        }
      }
      const double n = kSamples * kSamples;
      image.rgb[static_cast<size_t>(j) * size + i] =
          FromLinear(sum[0] / n) << 16 | FromLinear(sum[1] / n) << 8 | FromLinear(sum[2] / n);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long size = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 3 || *end != '\0' || size < 1 || size > 1024) {
    std::fprintf(stderr, "usage: koralimbus_icon SIZE FILE.png   (SIZE 1 to 1024 pixels a side)\n");
    return 2;
  }
  HeadlessHost host;
  SetHost(&host);
  gfx::SetFileRoot(KOR_ICON_DATA_DIR);
  if (!DrawScene()) {
    std::fprintf(stderr, "koralimbus_icon: no graphics driver in %s/drivers\n", KOR_ICON_DATA_DIR);
    return 1;
  }
  const int side = static_cast<int>(size);
  std::string error;
  const bool written = WritePng(argv[2], side <= kLargestSmall ? DrawSmall(side) : Resample(side), error);
  SetHost(nullptr);
  if (!written) {
    std::fprintf(stderr, "koralimbus_icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
