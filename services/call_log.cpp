// call_log.cpp -- the frame cache's log of a frame's drawing calls (call_log.h).
#include "services/call_log.h"

#include <string_view>

namespace frame_cache {

void CallLog::Clear() {
  entries.clear();
  points.clear();
  text.clear();
}

void CallLog::Truncate(size_t n) {
  if (n >= entries.size()) return;
  points.resize(entries[n].pointsAt);
  text.resize(entries[n].textAt);
  entries.resize(n);
}

bool CallLog::Fits(const draw_call::Call& c) const {
  const size_t bytes = c.kind == draw_call::Kind::kPolygon ? c.count * sizeof(raster::Point) : c.text.size();
  return entries.size() < kMaxCalls &&
         bytes <= kMaxLoggedBytes - text.size() - points.size() * sizeof(raster::Point);
}

// Written in place: an entry made on the stack and copied in is read back before its parts have
// landed.
void CallLog::Add(const draw_call::Call& c) {
  Entry& e = entries.emplace_back();
  e.state = c;
  e.pointsAt = points.size();
  e.textAt = text.size();
  e.count = 0;
  e.box = draw_call::Box{};
  if (c.kind == draw_call::Kind::kPolygon) {
    e.count = c.count;
    points.insert(points.end(), c.points, c.points + c.count);
  } else if (c.kind == draw_call::Kind::kText) {
    e.count = c.text.size();
    text.append(c.text);
  }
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
