// graph.h -- the graphics services the game draws with: modes and pages, colours, lines, fills, text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PointType {
  int16_t x;
  int16_t y;
};

// Driver and mode numbers.
constexpr int16_t Detect = 0;
constexpr int16_t EGA = 3;
constexpr int16_t VGA = 9;
constexpr int16_t EGAHi = 1;  // 640 x 350, 16 colours, two pages
constexpr int16_t VGAMed = 1; // 640 x 350, 16 colours, two pages
constexpr int16_t VGAHi = 2;  // 640 x 480, 16 colours, one page

// Fonts.
constexpr uint16_t DefaultFont = 0;  // 8 x 8 bitmap, built in
constexpr uint16_t TriplexFont = 1;  // TRIP.CHR
constexpr uint16_t SmallFont = 2;    // LITT.CHR
constexpr uint16_t BoldFont = 10;    // BOLD.CHR
constexpr uint16_t HorizDir = 0;
constexpr uint16_t SolidFill = 1;

// Driver 0 detects the adapter, opens its default mode and writes both back. Files are sought as
// path + name, then as the bare name; a backslash in path separates folders. Fails silently.
void InitGraph(int16_t& graphDriver, int16_t& graphMode, std::string_view pathToDriver);
void SetGraphMode(int16_t mode);  // a mode the driver lacks is ignored
void CloseGraph();                // back to the text screen
void SetActivePage(uint16_t page);
void SetVisualPage(uint16_t page);
void SetColor(uint16_t color);
void SetFillStyle(uint16_t pattern, uint16_t color);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // corners in any order
void FillPoly(uint16_t numPoints, const PointType* polyPoints);
void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t charSize);
void OutTextXY(int16_t x, int16_t y, std::string_view text);  // bytes of code page 437

// What the hosts, tools and tests see of the graphics side. Not used by the game.
namespace gfx {
bool Active();                       // a graphics mode is in force
int Width();                         // of the mode in force; 0 in text mode
int Height();
int PageCount();
int ActivePage();
int VisualPage();
// Width() * Height() colour indices 0..15, row by row, with every call drawn so far; a pointer
// kept across later drawing may miss calls the frame cache still holds back until the page is
// asked for again.
const uint8_t* PagePixels(int page);
uint8_t GetPixel(int page, int x, int y);  // 0 off the page
uint16_t CurrentColor();
uint16_t FillColor();
uint16_t FillPattern();
uint16_t TextFont();
uint16_t TextSize();
// Folder that the driver and font look-ups are relative to ("" is the current directory).
void SetFileRoot(std::string root);
// Every path the driver and font files may be read from, given the look-up path InitGraph will
// get: what the program must never write onto.
std::vector<std::string> FilesSought(std::string_view pathToDriver);
// Back to the state at program start: text mode, nothing loaded. For tests and new runs.
void Reset();
}  // namespace gfx
