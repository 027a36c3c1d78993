// call_log.h -- the frame cache's log of a frame's drawing calls: each call with its state, its
// points and text in pools of the log's own, so that the next frame's calls can be compared with
// it and its calls drawn again.
//
// Only the frame cache uses it (frame_cache.cpp, and kept_page.cpp to draw part of the copy
// again).
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/draw_call.h"
#include "services/raster.h"

namespace frame_cache {

// A frame's log keeps at most this much; calls past it are drawn as they come and compared with
// nothing. A frame of play makes about sixty calls; a program that never turns pages would
// otherwise log without end.
constexpr size_t kMaxCalls = 4096;
constexpr size_t kMaxLoggedBytes = size_t{1} << 20;

// A call as the log keeps it: its points or its text in the log's own pools.
struct Entry {
  draw_call::CallState state;
  size_t pointsAt, textAt;  // the pools' sizes before this call: where its points or text begin
  size_t count;             // points of a polygon, bytes of a text
  draw_call::Box box;       // where it draws, as found when it was drawn
};

// Calls in order. Cleared, not freed, from frame to frame.
struct CallLog {
  std::vector<Entry> entries;
  std::vector<raster::Point> points;
  std::string text;

  size_t Size() const { return entries.size(); }
  void Clear();
  // Keeps the first n calls.
  void Truncate(size_t n);
  // Whether c can be added within the limits. Fits and Add are here in the header, as Same, to
  // be inlined in Submit: every call of a frame that does not repeat the last is logged. Add is
  // too big for the compiler to inline of itself, and out of line it cost a cached frame about
  // one per cent more instructions.
  bool Fits(const draw_call::Call& c) const {
    const size_t bytes = c.kind == draw_call::Kind::kPolygon ? c.count * sizeof(raster::Point) : c.text.size();
    return entries.size() < kMaxCalls &&
           bytes <= kMaxLoggedBytes - text.size() - points.size() * sizeof(raster::Point);
  }
  // Written in place: an entry made on the stack and copied in is read back before its parts
  // have landed.
  [[gnu::always_inline]] void Add(const draw_call::Call& c) {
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
  // Whether call i draws as c does. Here in the header, to be inlined: every call of a frame that
  // repeats the last is compared, and nothing more.
  bool Same(size_t i, const draw_call::Call& c) const {
    const Entry& e = entries[i];
    if (!(e.state == c)) return false;
    if (c.kind == draw_call::Kind::kPolygon) {
      return e.count == c.count &&
             std::equal(c.points, c.points + c.count, points.begin() + static_cast<std::ptrdiff_t>(e.pointsAt),
                        [](const raster::Point& p, const raster::Point& q) { return p.x == q.x && p.y == q.y; });
    }
    if (c.kind == draw_call::Kind::kText) return std::string_view(text).substr(e.textAt, e.count) == c.text;
    return true;
  }
  // Call i, its points or text in the pools: valid until the log changes.
  draw_call::Call At(size_t i) const;
};

}  // namespace frame_cache
