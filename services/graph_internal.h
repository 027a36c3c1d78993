// graph_internal.h -- what the pieces of the graphics services share among themselves.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/frame_cache.h"
#include "services/raster.h"

namespace gfx_internal {

// The page drawing goes to. Only valid after RequireGraphics() has returned.
raster::Surface& ActiveSurface();
// Current drawing colour, already reduced mod 16.
uint8_t DrawColour();
// Draws one call on s now; returns where it may have drawn. The frame cache calls it, for the
// calls it does not hold back and for those it draws later.
frame_cache::Box DrawCall(raster::Surface& s, const frame_cache::Call& call);
// The text part of DrawCall (text.cpp).
frame_cache::Box DrawText(raster::Surface& s, const frame_cache::Call& call);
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
