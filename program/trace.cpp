// trace.cpp -- writing the game state as JSON.
#include "program/trace.h"

#include <cstdio>

#include "game/state.h"

namespace trace {

// Builds one JSON object by appending to a single string: the arguments and a few named globals
// first, then the variables named by the two state lists. Text values go through JsonString, which
// escapes byte by byte, so they come out as plain ASCII whatever they hold. The game state is only
// read, as it stands at the call.
std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b >= 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned{b});
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string FrameLine(uint64_t frame, const std::vector<uint8_t>& keys, unsigned tone) {
  std::string out;
  out.reserve(1200);
  // An empty string marks the first field, which opens the object, so nothing may be appended
  // before it.
  auto field = [&out](std::string_view name) {
    out += out.empty() ? "{\"" : ",\"";
    out += name;
    out += "\":";
  };
  auto number = [&out](long long n) { out += std::to_string(n); };

  field("frame");
  number(static_cast<long long>(frame));
  field("level");
  number(game::currentLevel.levelNumber);
  field("keys");
  out += '[';
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ',';
    number(keys[i]);
  }
  out += ']';
  field("tone");
  number(tone);

#define KORALIMBUS_TRACE_INT(type, name) \
  field(#name);                          \
  number(game::name);
  KORALIMBUS_INT_STATE(KORALIMBUS_TRACE_INT)
#undef KORALIMBUS_TRACE_INT

  field("key");
  // Cast so that the character goes out as a number from 0 to 255.
  number(static_cast<uint8_t>(game::key));
  for (auto [name, slots] : {std::pair{"enemyTorpX", &game::enemyTorpX},
                             std::pair{"enemyTorpY", &game::enemyTorpY}}) {
    field(name);
    out += '[';
    // Slot 0 is left out of the array.
    for (int i = 1; i <= 5; ++i) {
      if (i > 1) out += ',';
      number((*slots)[i]);
    }
    out += ']';
  }

#define KORALIMBUS_TRACE_TEXT(name) \
  field(#name);                     \
  out += JsonString(game::name);
  KORALIMBUS_TEXT_STATE(KORALIMBUS_TRACE_TEXT)
#undef KORALIMBUS_TRACE_TEXT

  out += '}';
  return out;
}

}  // namespace trace
