// shapes.h -- one filled shape or one text label per call, each setting the drawing state it needs.
#pragma once
#include <cstdint>
#include <string_view>

#include "services/graph.h"

// The pattern and both colours stay set after the call, so later drawing inherits them.
void FillTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int16_t pattern, int16_t fillColour, int16_t outlineColour);
// Corners must follow the outline in order: (0,0), (9,0), (9,9), (0,9) makes a square, while
// swapping the last two crosses the edges.
void FillQuad(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
              int16_t x4, int16_t y4, int16_t pattern, int16_t fillColour, int16_t outlineColour);
void FillPentagon(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                  int16_t x4, int16_t y4, int16_t x5, int16_t y5, int16_t pattern,
                  int16_t fillColour, int16_t outlineColour);
// The points pass through a static buffer, so calls must not overlap on two threads.
void FillDecagon(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                 int16_t x4, int16_t y4, int16_t x5, int16_t y5, int16_t x6, int16_t y6,
                 int16_t x7, int16_t y7, int16_t x8, int16_t y8, int16_t x9, int16_t y9,
                 int16_t x10, int16_t y10, int16_t pattern, int16_t fillColour,
                 int16_t outlineColour);
// Takes two opposite corners; a box with a visible border needs FillQuad.
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pattern, int16_t fillColour,
             int16_t outlineColour);
// Radii are cast to unsigned, so -1 would become 65535; keep them non-negative.
void FillOval(int16_t x, int16_t y, int16_t xRadius, int16_t yRadius, int16_t pattern,
              int16_t fillColour, int16_t outlineColour);
// Leaves the fill style alone. The text is copied, so the view needs no terminating null.
void DrawLabel(int16_t x, int16_t y, uint8_t colour, uint8_t font, uint8_t size,
               std::string_view text);
