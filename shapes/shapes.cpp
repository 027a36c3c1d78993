// shapes.cpp -- the game's shape helpers: set the drawing state a shape needs, then one graphics call.
#include "shapes/shapes.h"

#include <array>
#include <string>

namespace {

// Vertex buffers, one per polygon size; each holds the last polygon of its size.
std::array<PointType, 3> triPoints{};
std::array<PointType, 4> quadPoints{};
std::array<PointType, 5> pentaPoints{};
std::array<PointType, 10> decaPoints{};

// Shape parameters are 16-bit; the graphics services take them unsigned (colours then mod 16).
uint16_t U(int16_t v) { return static_cast<uint16_t>(v); }

void SetShapeState(int16_t pattern, int16_t fillColour, int16_t outlineColour) {
  SetFillStyle(U(pattern), U(fillColour));
  SetColor(U(outlineColour));
}

}  // namespace

void FillTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int16_t pattern, int16_t fillColour, int16_t outlineColour) {
  SetShapeState(pattern, fillColour, outlineColour);
  triPoints = {{{x1, y1}, {x2, y2}, {x3, y3}}};
  FillPoly(3, triPoints.data());
}

void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
              int16_t x4, int16_t y4, int16_t pattern, int16_t fillColour, int16_t outlineColour) {
  SetShapeState(pattern, fillColour, outlineColour);
  quadPoints = {{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}};
  FillPoly(4, quadPoints.data());
}

void FillPentagon(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int16_t x4, int16_t y4, int16_t x5, int16_t y5, int16_t pattern,
                  int16_t fillColour, int16_t outlineColour) {
  SetShapeState(pattern, fillColour, outlineColour);
  pentaPoints = {{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}, {x5, y5}}};
  FillPoly(5, pentaPoints.data());
}

void FillDecagon(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                 int16_t x4, int16_t y4, int16_t x5, int16_t y5, int16_t x6, int16_t y6,
                 int16_t x7, int16_t y7, int16_t x8, int16_t y8, int16_t x9, int16_t y9,
                 int16_t x10, int16_t y10, int16_t pattern, int16_t fillColour,
                 int16_t outlineColour) {
  SetShapeState(pattern, fillColour, outlineColour);
  decaPoints = {{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}, {x5, y5},
                 {x6, y6}, {x7, y7}, {x8, y8}, {x9, y9}, {x10, y10}}};
  FillPoly(10, decaPoints.data());
}

// The outline colour shows nowhere in a bar; it only becomes the colour of what is drawn next.
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pattern, int16_t fillColour,
             int16_t outlineColour) {
  SetShapeState(pattern, fillColour, outlineColour);
  Bar(x1, y1, x2, y2);
}

void FillOval(int16_t x, int16_t y, int16_t xRadius, int16_t yRadius, int16_t pattern,
              int16_t fillColour, int16_t outlineColour) {
  SetShapeState(pattern, fillColour, outlineColour);
  FillEllipse(x, y, U(xRadius), U(yRadius));
}

void DrawLabel(int16_t x, int16_t y, uint8_t colour, uint8_t font, uint8_t size,
               std::string_view text) {
  const std::string copy(text.substr(0, 255));  // a label is a string of at most 255 characters
  SetColor(colour);
  SetTextStyle(font, HorizDir, size);
  OutTextXY(x, y, copy);
}
