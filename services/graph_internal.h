// graph_internal.h -- what the pieces of the graphics services share among themselves.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/draw_call.h"
#include "services/raster.h"

namespace gfx_internal {

// Current drawing colour, already reduced mod 16.
uint8_t DrawColour();
// Draws one call on s now; returns where it may have drawn (a draw_call::DrawFn). The frame cache
// is given it with the mode, and draws with it the calls it does not hold back and those it
// draws later.
draw_call::Box DrawCall(raster::Surface& s, const draw_call::Call& call);
// The text part of DrawCall (text.cpp).
draw_call::Box DrawText(raster::Surface& s, const draw_call::Call& call);
// Ends the program with "BGI Error: Graphics not initialized (use InitGraph)" on the text screen
// and exit code 1 unless graphics is open. Every drawing service calls it first.
void RequireGraphics();
// Reads a driver or font file: the look-up path + name, then name alone (relative to the file
// root). Nothing when neither can be read.
std::optional<std::vector<uint8_t>> ReadGraphicsFile(std::string_view name);
// Text style back to font 0, size 1, horizontal (InitGraph, SetGraphMode); forget loaded fonts
// (Reset).
void ResetTextStyle();
void ForgetFonts();

}  // namespace gfx_internal
