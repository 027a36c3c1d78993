// trace.h -- the per-frame trace: the whole game state as one JSON object per frame of play.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trace {

// A JSON string literal of CP437 bytes: quotes, backslashes and control characters escaped,
// bytes from 0x80 up as \u00XX of the byte's value.
std::string JsonString(std::string_view bytes);

// One line (without its line end) for the frame just played: its number, the level, the
// characters ReadKey returned in its keyboard step, the tone NoSound silenced, then every
// variable of the game state.
std::string FrameLine(uint64_t frame, const std::vector<uint8_t>& keys, unsigned tone);

}  // namespace trace
