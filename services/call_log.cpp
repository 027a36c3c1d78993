// call_log.cpp -- the frame cache's log of a frame's drawing calls (call_log.h).
#include "services/call_log.h"

#include <string_view>

namespace frame_cache {

// Empties, shortens and reads back the log, using the pool offsets that each entry recorded when
// it was added.
void CallLog::Clear() {
  entries.clear();
  points.clear();
  text.clear();
}

void CallLog::Truncate(size_t n) {
  if (n >= entries.size()) return;
  // Entry n's offsets are the pool sizes after the first n calls, so they must be read before
  // entries shrinks.
  points.resize(entries[n].pointsAt);
  text.resize(entries[n].textAt);
  entries.resize(n);
}

draw_call::Call CallLog::At(size_t i) const {
  const Entry& e = entries[i];
  draw_call::Call c;
  static_cast<draw_call::CallState&>(c) = e.state;
  if (e.state.kind == draw_call::Kind::kPolygon) {
    c.points = points.data() + e.pointsAt;
    c.count = e.count;
  } else if (e.state.kind == draw_call::Kind::kText) {
    c.text = std::string_view(text).substr(e.textAt, e.count);
  }
  return c;
}

}  // namespace frame_cache
