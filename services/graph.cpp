// graph.cpp -- the graphics services: driver file, modes and pages, drawing state, the primitives.
#include "services/graph.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/screen.h"
#include "services/crt.h"
#include "services/draw_call.h"
#include "services/fonts.h"
#include "services/frame_cache.h"
#include "services/graph_internal.h"
#include "services/raster.h"
#include "services/stamps.h"
#include "system/system.h"

namespace {

constexpr std::string_view kDriverFile = "EGAVGA.BGI";
// The stroked fonts' files, as text.cpp loads them.
constexpr std::string_view kTriplexFile = "TRIP.CHR", kSmallFile = "LITT.CHR", kBoldFile = "BOLD.CHR";
constexpr std::string_view kDriverMagic = "KORALIMBUS GRAPHICS DRIVER";
constexpr int kDriverVersion = 1;
constexpr size_t kMaxDriverBytes = 64 * 1024;

struct ModeInfo {
  int16_t driver;
  int16_t mode;
  int width;
  int height;
  int pages;
};

struct DriverInfo {
  int16_t detectDriver = 0;  // the adapter detection presents
  int16_t detectMode = 0;    // and the mode it opens
  std::vector<ModeInfo> modes;

  const ModeInfo* Find(int16_t driver, int16_t mode) const {
    for (const ModeInfo& m : modes)
      if (m.driver == driver && m.mode == mode) return &m;
    return nullptr;
  }
};

struct GraphState {
  std::string root;        // folder the file look-ups are relative to
  std::string driverPath;  // the path given to the last InitGraph, for the font look-ups
  bool open = false;
  DriverInfo driver;
  int16_t driverNumber = 0;
  ModeInfo mode{};
  std::vector<std::vector<uint8_t>> pages;
  int activePage = 0;
  int visualPage = 0;
  uint8_t colour = 15;
  uint16_t fillPattern = SolidFill;
  uint8_t fillColour = 15;
  raster::Surface surface;
};

GraphState& G() {
  static GraphState state;
  return state;
}

bool ParseInt(std::string_view word, int& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// The driver file is text: the magic line, "version 1", then "detect <driver> <mode>" once and one
// "mode <driver> <mode> <width> <height> <pages> <name>" line per mode; '#' lines are comments.
// Anything else makes the file unusable, exactly as a missing one.
std::optional<DriverInfo> ParseDriver(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxDriverBytes) return std::nullopt;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int lineNumber = 0;
  bool haveVersion = false, haveDetect = false;
  DriverInfo info;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (++lineNumber == 1) {
      if (line != kDriverMagic) return std::nullopt;
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words),
                               std::istream_iterator<std::string>()};
    if (w.empty() || w[0][0] == '#') continue;
    if (!haveVersion) {  // the version comes before everything else
      int version = 0;
      if (w.size() != 2 || w[0] != "version" || !ParseInt(w[1], version) ||
          version != kDriverVersion)
        return std::nullopt;
      haveVersion = true;
    } else if (w[0] == "detect" && w.size() == 3 && !haveDetect) {
      int d = 0, m = 0;
      if (!ParseInt(w[1], d) || !ParseInt(w[2], m) || d < 1 || d > 32767 || m < 0 || m > 32767)
        return std::nullopt;
      info.detectDriver = static_cast<int16_t>(d);
      info.detectMode = static_cast<int16_t>(m);
      haveDetect = true;
    } else if (w[0] == "mode" && w.size() == 7) {
      int d = 0, m = 0, width = 0, height = 0, pages = 0;
      if (!ParseInt(w[1], d) || !ParseInt(w[2], m) || !ParseInt(w[3], width) ||
          !ParseInt(w[4], height) || !ParseInt(w[5], pages))
        return std::nullopt;
      if (d < 1 || d > 32767 || m < 0 || m > 32767 || width < 1 || width > 4096 || height < 1 ||
          height > 4096 || pages < 1 || pages > 8)
        return std::nullopt;
      const auto driver = static_cast<int16_t>(d), mode = static_cast<int16_t>(m);
      if (info.Find(driver, mode)) return std::nullopt;  // a mode listed twice
      info.modes.push_back(ModeInfo{driver, mode, width, height, pages});
    } else {
      return std::nullopt;
    }
  }
  if (lineNumber == 0 || !haveVersion || !haveDetect ||
      !info.Find(info.detectDriver, info.detectMode))
    return std::nullopt;
  return info;
}

// No driver or font file may be larger: the size is looked at before anything is read, and no
// more than this is ever read, however large the file or however fast it grows.
constexpr size_t kMaxFileBytes = std::max(kMaxDriverBytes, fonts::kMaxFileBytes);

// A DOS path as this system names it: backslashes as folders, relative to the file root.
std::filesystem::path Resolved(std::string_view dosPath) {
  std::string path(dosPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::filesystem::path full = sys::PathOf(path);
  if (full.is_relative() && !G().root.empty()) full = sys::PathOf(G().root) / full;
  return full;
}

// The bytes of a file, nothing when there is no such file. A file too large to be a driver or a
// font comes back as no bytes: as unusable as an empty one, and not read at all.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& full) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  const uintmax_t size = std::filesystem::file_size(full, ec);
  if (ec) return std::nullopt;
  if (size > kMaxFileBytes) return std::vector<uint8_t>{};
  std::ifstream file(full, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return std::nullopt;
  if (static_cast<size_t>(file.gcount()) > kMaxFileBytes) return std::vector<uint8_t>{};  // it grew meanwhile
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

// The places a driver or font file is sought, in order: the look-up path + name, then the name.
std::vector<std::filesystem::path> Candidates(std::string_view pathToDriver, std::string_view name) {
  return {Resolved(std::string(pathToDriver) + std::string(name)), Resolved(name)};
}

// The first of those that can be read, and where it was.
std::optional<std::pair<std::filesystem::path, std::vector<uint8_t>>> FindFile(std::string_view name) {
  for (const std::filesystem::path& path : Candidates(G().driverPath, name)) {
    if (auto bytes = ReadFile(path)) return std::pair{path, std::move(*bytes)};
  }
  return std::nullopt;
}

void SelectActive(int page) {
  GraphState& g = G();
  g.activePage = page;
  g.surface = raster::Surface{g.pages[static_cast<size_t>(page)].data(), g.mode.width,
                              g.mode.height};
}

// The adapter shows the visual page.
void ShowVisual() {
  const GraphState& g = G();
  screen::ShowGraphicsPage(g.pages[static_cast<size_t>(g.visualPage)].data(), g.mode.width, g.mode.height);
}

// What InitGraph and SetGraphMode leave: cleared pages, drawing on the page shown, default state.
void OpenMode(const ModeInfo& mode) {
  GraphState& g = G();
  g.mode = mode;
  g.pages.assign(static_cast<size_t>(mode.pages),
                 std::vector<uint8_t>(static_cast<size_t>(mode.width) * mode.height, 0));
  g.open = true;
  g.visualPage = 0;
  ShowVisual();
  SelectActive(0);
  frame_cache::Open(g.surface, mode.pages, gfx_internal::DrawCall);
  g.colour = 15;
  g.fillPattern = SolidFill;
  g.fillColour = 15;
  gfx_internal::ResetTextStyle();
}

// Empty fill paints in the background colour; every other pattern paints solid.
uint8_t FillPaint() { return G().fillPattern == 0 ? 0 : G().fillColour; }

draw_call::Call CallOf(draw_call::Kind kind, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
  draw_call::Call c;
  c.kind = kind;
  c.a[0] = a0, c.a[1] = a1, c.a[2] = a2, c.a[3] = a3;
  return c;
}

draw_call::Box Corners(const draw_call::Call& c) {
  return draw_call::Box{std::min(c.a[0], c.a[2]), std::min(c.a[1], c.a[3]), std::max(c.a[0], c.a[2]),
                          std::max(c.a[1], c.a[3])};
}

}  // namespace

void InitGraph(int16_t& graphDriver, int16_t& graphMode, std::string_view pathToDriver) {
  GraphState& g = G();
  if (g.open) CloseGraph();
  g.driverPath = std::string(pathToDriver);
  // The game goes on as the driver's absence defines (the program says where it looked); a file
  // that is there but spoilt is named, for it would be found again and again.
  const auto file = FindFile(kDriverFile);
  if (!file) return;
  auto info = ParseDriver(file->second);
  if (!info) {
    std::fprintf(stderr, "koralimbus: %s is not a usable graphics driver\n",
                 sys::Printable(sys::TextOf(file->first)).c_str());
    return;
  }
  int16_t driver = graphDriver, mode = graphMode;
  if (driver == Detect) {
    driver = info->detectDriver;
    mode = info->detectMode;
  }
  const ModeInfo* chosen = info->Find(driver, mode);
  if (!chosen) return;  // an adapter or mode this driver does not serve
  g.driver = *info;
  g.driverNumber = driver;
  OpenMode(*chosen);
  graphDriver = driver;
  graphMode = mode;
}

void SetGraphMode(int16_t mode) {
  gfx_internal::RequireGraphics();
  const ModeInfo* chosen = G().driver.Find(G().driverNumber, mode);
  if (!chosen) return;
  const ModeInfo copy = *chosen;
  OpenMode(copy);
}

void CloseGraph() {
  GraphState& g = G();
  frame_cache::Close();
  g.open = false;
  g.pages.clear();
  g.surface = raster::Surface{};
  g.activePage = g.visualPage = 0;
  screen::ShowTextScreen();
}

void SetActivePage(uint16_t page) {
  gfx_internal::RequireGraphics();
  if (page >= G().pages.size()) return;
  frame_cache::Flush();  // what is held back belongs to the page drawn so far
  SelectActive(page);
  frame_cache::BeginFrame(page, G().surface, page == G().visualPage);
}

void SetVisualPage(uint16_t page) {
  gfx_internal::RequireGraphics();
  if (page < G().pages.size()) {
    frame_cache::Show(page);
    G().visualPage = page;
    ShowVisual();
  }
}

void SetColor(uint16_t color) {
  gfx_internal::RequireGraphics();
  G().colour = static_cast<uint8_t>(color & 15);
}

void SetFillStyle(uint16_t pattern, uint16_t color) {
  gfx_internal::RequireGraphics();
  G().fillPattern = pattern;
  G().fillColour = static_cast<uint8_t>(color & 15);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfx_internal::RequireGraphics();
  draw_call::Call c = CallOf(draw_call::Kind::kLine, x1, y1, x2, y2);
  c.colour = G().colour;
  frame_cache::Submit(c);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfx_internal::RequireGraphics();
  draw_call::Call c = CallOf(draw_call::Kind::kRectangle, x1, y1, x2, y2);
  c.colour = G().colour;
  frame_cache::Submit(c);
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfx_internal::RequireGraphics();
  draw_call::Call c = CallOf(draw_call::Kind::kBar, x1, y1, x2, y2);
  c.fill = FillPaint();
  frame_cache::Submit(c);
}

void FillPoly(uint16_t numPoints, const PointType* polyPoints) {
  gfx_internal::RequireGraphics();
  if (numPoints == 0 || polyPoints == nullptr) return;
  static std::vector<raster::Point> points;  // reused: a frame draws many polygons
  points.resize(numPoints);
  for (size_t i = 0; i < numPoints; ++i) points[i] = raster::Point{polyPoints[i].x, polyPoints[i].y};
  draw_call::Call c = CallOf(draw_call::Kind::kPolygon, 0, 0, 0, 0);
  c.colour = G().colour;
  c.fill = FillPaint();
  c.points = points.data();
  c.count = points.size();
  frame_cache::Submit(c);
}

void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
  gfx_internal::RequireGraphics();
  draw_call::Call c = CallOf(draw_call::Kind::kEllipse, x, y, xRadius, yRadius);
  c.colour = G().colour;
  c.fill = FillPaint();
  frame_cache::Submit(c);
}

namespace gfx {

bool Active() { return G().open; }
int Width() { return G().open ? G().mode.width : 0; }
int Height() { return G().open ? G().mode.height : 0; }
int PageCount() { return static_cast<int>(G().pages.size()); }
int ActivePage() { return G().activePage; }
int VisualPage() { return G().visualPage; }

const uint8_t* PagePixels(int page) {
  if (page < 0 || page >= PageCount()) return nullptr;
  frame_cache::Flush();  // whoever reads the page sees everything drawn on it
  return G().pages[static_cast<size_t>(page)].data();
}

uint8_t GetPixel(int page, int x, int y) {
  const uint8_t* pixels = PagePixels(page);
  if (!pixels || x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
  return pixels[static_cast<size_t>(y) * Width() + x];
}

uint16_t CurrentColor() { return G().colour; }
uint16_t FillColor() { return G().fillColour; }
uint16_t FillPattern() { return G().fillPattern; }

// Fonts not yet read would come from the new place: nothing held back may wait for them.
void SetFileRoot(std::string root) {
  frame_cache::Drop();
  G().root = std::move(root);
}

std::vector<std::string> FilesSought(std::string_view pathToDriver) {
  std::vector<std::string> paths;
  for (std::string_view name : {kDriverFile, kTriplexFile, kSmallFile, kBoldFile}) {
    for (const std::filesystem::path& path : Candidates(pathToDriver, name)) paths.push_back(sys::TextOf(path));
  }
  return paths;
}

// The file root is where the program was told to look, not state of a run: it stays.
void Reset() {
  GraphState& g = G();
  std::string root = std::move(g.root);
  frame_cache::Close();
  g = GraphState{};
  g.root = std::move(root);
  screen::ShowTextScreen();
  gfx_internal::ForgetFonts();
  stamps::Forget();
}

}  // namespace gfx

namespace gfx_internal {

uint8_t DrawColour() { return G().colour; }

draw_call::Box DrawCall(raster::Surface& s, const draw_call::Call& c) {
  const int32_t* a = c.a;
  switch (c.kind) {
    case draw_call::Kind::kLine:
      raster::Line(s, a[0], a[1], a[2], a[3], c.colour);
      return Corners(c);
    case draw_call::Kind::kRectangle:
      raster::Line(s, a[0], a[1], a[2], a[1], c.colour);
      raster::Line(s, a[2], a[1], a[2], a[3], c.colour);
      raster::Line(s, a[2], a[3], a[0], a[3], c.colour);
      raster::Line(s, a[0], a[3], a[0], a[1], c.colour);
      return Corners(c);
    case draw_call::Kind::kBar:
      raster::FillRect(s, a[0], a[1], a[2], a[3], c.fill);
      return Corners(c);
    case draw_call::Kind::kPolygon:
      return stamps::Polygon(s, c.points, c.count, c.fill, c.colour);
    case draw_call::Kind::kEllipse:
      return stamps::Ellipse(s, a[0], a[1], a[2], a[3], c.fill, c.colour);
    case draw_call::Kind::kText:
      return DrawText(s, c);
  }
  return draw_call::Box{};
}

void RequireGraphics() {
  if (G().open) return;
  static constexpr std::string_view kMessage =
      "BGI Error: Graphics not initialized (use InitGraph)";
  WriteLn(kMessage);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kMessage.size()), kMessage.data());
  Halt(1);
}

std::optional<std::vector<uint8_t>> ReadGraphicsFile(std::string_view name) {
  auto file = FindFile(name);
  if (!file) return std::nullopt;
  return std::move(file->second);
}

}  // namespace gfx_internal
