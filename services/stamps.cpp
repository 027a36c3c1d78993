// stamps.cpp -- shapes kept as the pixels they draw in their box, and laid row by row.
#include "services/stamps.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace stamps {
namespace {

constexpr uint8_t kClear = 0xFF;  // where a stamp draws nothing: no page holds that colour
// What is worth a stamp: the actors, not the sky. Bigger shapes and many-sided ones are drawn.
constexpr int64_t kMaxSide = 1024;
constexpr int64_t kMaxArea = int64_t{1} << 14;
constexpr size_t kMaxPoints = 16;
// Bounded, and emptied whole when full.
constexpr size_t kMaxStamps = 256;
constexpr size_t kMaxBytes = size_t{2} << 20;

// One row of a stamp: what it draws lies in first..last; `solid` when all of that is drawn.
struct Row {
  int first = 0, last = -1;
  bool solid = true;
};

struct Stamp {
  std::vector<int32_t> key;  // what the shape is: kind, colours, its geometry relative to its box
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // kClear where the shape leaves the page alone
  std::vector<Row> rows;
};

// Stamps found by the hash of their key, open addressing in twice as many slots as stamps.
constexpr size_t kSlots = 2 * kMaxStamps;
struct Slot {
  uint64_t hash = 0;
  int stamp = -1;  // index into the stamps; -1: empty
};

struct Cache {
  bool enabled = true;
  std::vector<Stamp> stamps;
  std::vector<Slot> slots = std::vector<Slot>(kSlots);
  size_t bytes = 0;
  // The shape asked for: its kind and colours, a word more, then pairs of words (the points
  // relative to the box, or the radii).
  int32_t key[2 + 2 * kMaxPoints] = {};
  size_t keyLength = 0;
  raster::Point shifted[kMaxPoints] = {};  // the polygon relative to its box
};

Cache cache;

void Clear() {
  cache.stamps.clear();
  std::fill(cache.slots.begin(), cache.slots.end(), Slot{});
  cache.bytes = 0;
}

// The key's hash, two words a step, made as the key is written.
uint64_t Mix(uint64_t h, int32_t a, int32_t b) {
  h ^= static_cast<uint32_t>(a) | static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32;
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

uint64_t StartKey(char kind, uint8_t fill, uint8_t outline, int32_t more) {
  cache.key[0] = kind | fill << 8 | outline << 16;
  cache.key[1] = more;
  cache.keyLength = 2;
  return Mix(0x9E3779B97F4A7C15ull, cache.key[0], more);
}

// A few dozen words: compared here rather than by a call to memcmp.
bool SameKey(const int32_t* key) {
  for (size_t i = 0; i < cache.keyLength; ++i)
    if (key[i] != cache.key[i]) return false;
  return true;
}

// The stamp for cache.key, of that hash, drawn by `draw` into a width x height box on first use.
template <class Draw>
const Stamp& Find(uint64_t hash, int width, int height, Draw draw) {
  size_t at = hash & (kSlots - 1);
  for (;; at = (at + 1) & (kSlots - 1)) {
    const Slot& slot = cache.slots[at];
    if (slot.stamp < 0) break;
    const Stamp& found = cache.stamps[static_cast<size_t>(slot.stamp)];
    if (slot.hash == hash && found.key.size() == cache.keyLength && SameKey(found.key.data()))
      return found;
  }
  Stamp stamp;
  stamp.key.assign(cache.key, cache.key + cache.keyLength);
  stamp.width = width;
  stamp.height = height;
  stamp.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kClear);
  raster::Surface box{stamp.pixels.data(), width, height};
  draw(box);
  stamp.rows.resize(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = stamp.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    Row& r = stamp.rows[static_cast<size_t>(y)];
    int x = 0;
    while (x < width && row[x] == kClear) ++x;
    if (x == width) continue;
    r.first = x;
    r.last = width - 1;
    while (row[r.last] == kClear) --r.last;
    r.solid = std::find(row + r.first, row + r.last + 1, kClear) == row + r.last + 1;
  }
  const size_t size = stamp.pixels.size() + stamp.rows.size() * sizeof(Row);
  if (cache.stamps.size() >= kMaxStamps || cache.bytes + size > kMaxBytes) {
    Clear();
    at = hash & (kSlots - 1);
  }
  cache.bytes += size;
  cache.slots[at] = Slot{hash, static_cast<int>(cache.stamps.size())};
  cache.stamps.push_back(std::move(stamp));
  return cache.stamps.back();
}

// Lays one row's drawing, n pixels.
inline void LayRow(uint8_t* to, const uint8_t* from, size_t n, bool solid) {
  if (solid) {
    raster::CopyBytes(to, from, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) to[i] = from[i] == kClear ? to[i] : from[i];
}

// Lays a stamp with its box's corner at (left, top), clipped to the page.
void Lay(raster::Surface& s, const Stamp& stamp, int64_t left, int64_t top) {
  if (left >= 0 && top >= 0 && left + stamp.width <= s.width && top + stamp.height <= s.height) {
    // Wholly on the page, as the actors mostly are: nothing to clip.
    const auto pitch = static_cast<size_t>(s.width), width = static_cast<size_t>(stamp.width);
    uint8_t* to = s.pixels + static_cast<size_t>(top) * pitch + static_cast<size_t>(left);
    const uint8_t* from = stamp.pixels.data();
    for (const Row& r : stamp.rows) {
      if (r.first <= r.last) LayRow(to + r.first, from + r.first, static_cast<size_t>(r.last - r.first + 1), r.solid);
      to += pitch;
      from += width;
    }
    return;
  }
  const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + stamp.height, s.height);
  for (int64_t y = y0; y < y1; ++y) {
    const Row& r = stamp.rows[static_cast<size_t>(y - top)];
    const int64_t x0 = std::max<int64_t>(left + r.first, 0);
    const int64_t x1 = std::min<int64_t>(left + r.last, s.width - 1);
    if (x0 > x1) continue;
    uint8_t* to = s.pixels + static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x0);
    const uint8_t* from = stamp.pixels.data() + static_cast<size_t>(y - top) * static_cast<size_t>(stamp.width) +
                          static_cast<size_t>(x0 - left);
    LayRow(to, from, static_cast<size_t>(x1 - x0 + 1), r.solid);
  }
}

// Whether a box of those corners is worth a stamp.
bool Stampable(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const int64_t w = right - left + 1, h = bottom - top + 1;
  return cache.enabled && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxArea;
}

bool OffPage(const raster::Surface& s, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return right < 0 || bottom < 0 || left >= s.width || top >= s.height;
}

}  // namespace

raster::Box Polygon(raster::Surface& s, const raster::Point* pts, size_t count, uint8_t fill, uint8_t outline) {
  if (count == 0) return raster::Box{};
  const raster::Box box = raster::Bounds(pts, count);
  const int64_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
  if (OffPage(s, left, top, right, bottom)) return box;  // nothing of it would be drawn
  if (count > kMaxPoints || !Stampable(left, top, right, bottom)) {
    raster::FillPolygon(s, pts, count, fill);
    raster::PolygonOutline(s, pts, count, outline);
    return box;
  }
  uint64_t hash = StartKey('P', fill, outline, static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const auto x = static_cast<int32_t>(pts[i].x - left), y = static_cast<int32_t>(pts[i].y - top);
    cache.key[cache.keyLength++] = x;
    cache.key[cache.keyLength++] = y;
    hash = Mix(hash, x, y);
  }
  const auto draw = [count, fill, outline](raster::Surface& inside) {
    for (size_t i = 0; i < count; ++i) cache.shifted[i] = raster::Point{cache.key[2 + 2 * i], cache.key[3 + 2 * i]};
    raster::FillPolygon(inside, cache.shifted, count, fill);
    raster::PolygonOutline(inside, cache.shifted, count, outline);
  };
  const Stamp& stamp = Find(hash, static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1), draw);
  Lay(s, stamp, left, top);
  return box;
}

raster::Box Ellipse(raster::Surface& s, int cx, int cy, int rx, int ry, uint8_t fill, uint8_t outline) {
  if (rx < 0 || ry < 0) return raster::Box{};  // the rasterizer draws nothing either
  const int64_t left = int64_t{cx} - rx, right = int64_t{cx} + rx;
  const int64_t top = int64_t{cy} - ry, bottom = int64_t{cy} + ry;
  const raster::Box box{left, top, right, bottom};
  if (OffPage(s, left, top, right, bottom)) return box;
  if (!Stampable(left, top, right, bottom)) {
    raster::Ellipse(s, cx, cy, rx, ry, fill, outline);
    return box;
  }
  const uint64_t hash = Mix(StartKey('E', fill, outline, 0), rx, ry);
  cache.key[cache.keyLength++] = rx;
  cache.key[cache.keyLength++] = ry;
  const Stamp& stamp = Find(hash, 2 * rx + 1, 2 * ry + 1, [rx, ry, fill, outline](raster::Surface& inside) {
    raster::Ellipse(inside, rx, ry, rx, ry, fill, outline);
  });
  Lay(s, stamp, left, top);
  return box;
}

void Forget() { Clear(); }

void SetEnabled(bool on) { cache.enabled = on; }

}  // namespace stamps
