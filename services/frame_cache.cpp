// frame_cache.cpp -- the calls of a frame logged and compared with the last frame's, held back while
// they repeat it, and the copy of the page after them. It draws through the DrawFn graph.cpp gives
// it with the mode.
#include "services/frame_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace frame_cache {
namespace {

using draw_call::Box;
using draw_call::Call;
using draw_call::CallState;
using draw_call::Kind;

constexpr size_t kNever = std::numeric_limits<size_t>::max();
// A frame's log keeps at most this much; calls past it are drawn as they come and compared with
// nothing. A frame of play makes about sixty calls; a program that never turns pages would
// otherwise log without end.
constexpr size_t kMaxCalls = 4096;
constexpr size_t kMaxLoggedBytes = size_t{1} << 20;

// A call as the log keeps it: its points or its text in the log's own pools.
struct Entry {
  CallState state;
  size_t pointsAt, textAt;  // the pools' sizes before this call: where its points or text begin
  size_t count;             // points of a polygon, bytes of a text
  Box box;                  // where it draws, as found when it was drawn
};

// Calls in order. Cleared, not freed, from frame to frame.
struct Log {
  std::vector<Entry> entries;
  std::vector<raster::Point> points;
  std::string text;

  size_t Size() const { return entries.size(); }
  void Clear() {
    entries.clear();
    points.clear();
    text.clear();
  }
  // Keeps the first n calls.
  void Truncate(size_t n) {
    if (n >= entries.size()) return;
    points.resize(entries[n].pointsAt);
    text.resize(entries[n].textAt);
    entries.resize(n);
  }
  bool Fits(const Call& c) const {
    const size_t bytes = c.kind == Kind::kPolygon ? c.count * sizeof(raster::Point) : c.text.size();
    return entries.size() < kMaxCalls &&
           bytes <= kMaxLoggedBytes - text.size() - points.size() * sizeof(raster::Point);
  }
  // Written in place: an entry made on the stack and copied in is read back before its parts
  // have landed.
  void Add(const Call& c) {
    Entry& e = entries.emplace_back();
    e.state = c;
    e.pointsAt = points.size();
    e.textAt = text.size();
    e.count = 0;
    e.box = Box{};
    if (c.kind == Kind::kPolygon) {
      e.count = c.count;
      points.insert(points.end(), c.points, c.points + c.count);
    } else if (c.kind == Kind::kText) {
      e.count = c.text.size();
      text.append(c.text);
    }
  }
  bool Same(size_t i, const Call& c) const {
    const Entry& e = entries[i];
    if (!(e.state == c)) return false;
    if (c.kind == Kind::kPolygon) {
      return e.count == c.count &&
             std::equal(c.points, c.points + c.count, points.begin() + static_cast<std::ptrdiff_t>(e.pointsAt),
                        [](const raster::Point& p, const raster::Point& q) { return p.x == q.x && p.y == q.y; });
    }
    if (c.kind == Kind::kText) return std::string_view(text).substr(e.textAt, e.count) == c.text;
    return true;
  }
  Call At(size_t i) const {
    const Entry& e = entries[i];
    Call c;
    static_cast<CallState&>(c) = e.state;
    if (e.state.kind == Kind::kPolygon) {
      c.points = points.data() + e.pointsAt;
      c.count = e.count;
    } else if (e.state.kind == Kind::kText) {
      c.text = std::string_view(text).substr(e.textAt, e.count);
    }
    return c;
  }
};

// What of a row was drawn in: up to two stretches, l..r each; l > r: none. A shape at each side
// of the page need not bring back all that lies between them.
struct RowMark {
  static constexpr int kNone = std::numeric_limits<int>::max();
  // Stretches closer than this are one: copying a little more costs less than another copy.
  static constexpr int kJoin = 32;
  int l0 = kNone, r0 = -1, l1 = kNone, r1 = -1;

  static bool Near(int l, int r, int x0, int x1) { return x0 <= r + kJoin && x1 + kJoin >= l; }
  void Add(int x0, int x1) {
    if (l0 > r0) {
      l0 = x0, r0 = x1;
    } else if (Near(l0, r0, x0, x1)) {
      l0 = std::min(l0, x0), r0 = std::max(r0, x1);
    } else if (l1 > r1) {
      l1 = x0, r1 = x1;
    } else if (Near(l1, r1, x0, x1)) {
      l1 = std::min(l1, x0), r1 = std::max(r1, x1);
    } else {  // a third: it joins the nearer
      const int gap0 = x0 > r0 ? x0 - r0 : l0 - x1, gap1 = x0 > r1 ? x0 - r1 : l1 - x1;
      if (gap0 <= gap1) {
        l0 = std::min(l0, x0), r0 = std::max(r0, x1);
      } else {
        l1 = std::min(l1, x0), r1 = std::max(r1, x1);
      }
    }
  }
};

// What a page holds: the copy numbered `base` (0: none known), except in the rows' stretches drawn
// since.
struct PageMark {
  uint64_t base = 0;
  std::vector<RowMark> rows;
  int top = 0, bottom = -1;  // the rows drawn in lie within top..bottom

  void Resize(int height) {
    rows.assign(static_cast<size_t>(height), RowMark{});
    top = height;
    bottom = -1;
  }
  void Clean() {
    for (int y = top; y <= bottom; ++y) rows[static_cast<size_t>(y)] = RowMark{};
    top = static_cast<int>(rows.size());
    bottom = -1;
  }
  void Extend(const Box& b, int width) {
    const int height = static_cast<int>(rows.size());
    const auto y0 = static_cast<int>(std::max<int64_t>(b.top, 0));
    const auto y1 = static_cast<int>(std::min<int64_t>(b.bottom, height - 1));
    const auto x0 = static_cast<int>(std::max<int64_t>(b.left, 0));
    const auto x1 = static_cast<int>(std::min<int64_t>(b.right, width - 1));
    if (y0 > y1 || x0 > x1) return;
    top = std::min(top, y0);
    bottom = std::max(bottom, y1);
    for (int y = y0; y <= y1; ++y) rows[static_cast<size_t>(y)].Add(x0, x1);
  }
};

struct Cache {
  draw_call::DrawFn draw = nullptr;  // given with the mode
  raster::Surface surface;           // the active page's pixels
  int width = 0, height = 0;
  std::vector<PageMark> marks;
  int page = 0;  // the page the frame is drawn on: the active page
  // The calls of this frame, `count` of them, and while they repeat the last frame's, the rest of
  // the last frame's after them: a call that repeats is compared, not copied.
  Log log;
  size_t count = 0;
  size_t same = 0;        // the first `same` calls of this frame repeat the last frame's
  bool matching = false;  // and no call of this frame has differed yet
  bool holding = false;   // those calls are held back, not drawn
  bool logging = false;   // the log holds every call of this frame so far
  // Rows 0 .. coveredRows - 1 are filled by full-width bars of this frame; from its call coverAt
  // on, all of them.
  int coveredRows = 0;
  size_t coverAt = kNever;
  // The page after the first copyLength calls of the log, which cover it; copyId 0: no copy.
  std::vector<uint8_t> copy;
  size_t copyLength = 0;
  uint64_t copyId = 0;
  // The last few changes of the copy: copy `from` became the next one by a change within
  // `boxes`. A page that holds one of them needs only those boxes more from the copy.
  struct Change {
    uint64_t from;
    std::vector<Box> boxes;
  };
  std::vector<Change> changes;
  std::vector<uint8_t> scratch;          // a part of the page, drawn on its own
  std::vector<raster::Point> moved;      // a polygon's points, moved onto the scratch
};

constexpr size_t kKeptChanges = 4;
// A copy changed in more than half the page is drawn and taken whole.
constexpr int64_t kMaxChangeDivisor = 2;
// Boxes of a change closer than this many pixels' worth are taken as one.
constexpr int64_t kMergeSlack = 256;

Cache cache;
Cache& C() { return cache; }

Counts& Tally() {
  static Counts counts;
  return counts;
}
bool& EnabledFlag() {
  static bool on = true;
  return on;
}
// Copy numbers are never used twice, so that no page can take a newer copy for the one it holds.
uint64_t NextCopyId() {
  static uint64_t next = 0;
  return ++next;
}

Box Draw(const Call& call, bool track) {
  Cache& c = C();
  const Box box = c.draw(c.surface, call);
  ++Tally().drawn;
  PageMark& m = c.marks[static_cast<size_t>(c.page)];
  if (track && m.base != 0) m.Extend(box, c.width);
  return box;
}

Box Union(const Box& a, const Box& b) {
  if (a.right < a.left) return b;
  if (b.right < b.left) return a;
  return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
}

int64_t Area(const Box& b) { return b.right < b.left ? 0 : (b.right - b.left + 1) * (b.bottom - b.top + 1); }

// The part of b on the page; nothing when none is.
Box OnPage(const Box& b) {
  const Cache& c = C();
  const Box clipped{std::max<int64_t>(b.left, 0), std::max<int64_t>(b.top, 0),
                    std::min<int64_t>(b.right, c.width - 1), std::min<int64_t>(b.bottom, c.height - 1)};
  if (clipped.left > clipped.right || clipped.top > clipped.bottom) return Box{};
  return clipped;
}

// Adds the part of b on the page to a few boxes, joining boxes that lie close together: the
// panel's digits and the gauge at the top of the page stay apart from the status line below.
void AddPart(std::vector<Box>& boxes, const Box& b) {
  Box part = OnPage(b);
  if (part.right < part.left) return;
  for (size_t i = 0; i < boxes.size();) {
    const Box joined = Union(boxes[i], part);
    if (Area(joined) > Area(boxes[i]) + Area(part) + kMergeSlack) {
      ++i;
      continue;
    }
    part = joined;  // and it may now reach another
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
    i = 0;
  }
  boxes.push_back(part);
}

// Full-width bars from the top of the page down, each reaching the one before, cover it: the sky
// and the sea of a frame, the background of a title.
void NoteCover(const Call& call) {
  Cache& c = C();
  if (call.kind != Kind::kBar || c.coverAt != kNever) return;
  if (std::min(call.a[0], call.a[2]) > 0 || std::max(call.a[0], call.a[2]) < c.width - 1) return;
  if (std::min(call.a[1], call.a[3]) > c.coveredRows) return;
  c.coveredRows = std::max(c.coveredRows, std::max(call.a[1], call.a[3]) + 1);
  if (c.coveredRows >= c.height) c.coverAt = c.count;
}

void ForgetCopy() {
  C().copyId = 0;
  C().copyLength = 0;
  C().changes.clear();
}

// Back to the copy: only what was drawn since, when the page holds this copy.
void Restore() {
  Cache& c = C();
  PageMark& m = c.marks[static_cast<size_t>(c.page)];
  uint8_t* pixels = c.surface.pixels;
  if (m.base != c.copyId && m.base != 0) {
    auto since = std::find_if(c.changes.begin(), c.changes.end(), [&m](const Cache::Change& ch) { return ch.from == m.base; });
    if (since != c.changes.end()) {
      for (; since != c.changes.end(); ++since)
        for (const Box& b : since->boxes) m.Extend(b, c.width);
      m.base = c.copyId;
    }
  }
  if (m.base != c.copyId) {
    std::memcpy(pixels, c.copy.data(), c.copy.size());
    m.Clean();
  } else {
    // Locals, which the byte stores cannot alias.
    RowMark* const rows = m.rows.data();
    const uint8_t* const copy = c.copy.data();
    const auto width = static_cast<size_t>(c.width);
    const int top = m.top, bottom = m.bottom;
    for (int y = top; y <= bottom; ++y) {
      const RowMark r = rows[y];
      const size_t row = static_cast<size_t>(y) * width;
      if (r.l0 <= r.r0) raster::CopyBytes(pixels + row + r.l0, copy + row + r.l0, static_cast<size_t>(r.r0 - r.l0 + 1));
      if (r.l1 <= r.r1) raster::CopyBytes(pixels + row + r.l1, copy + row + r.l1, static_cast<size_t>(r.r1 - r.l1 + 1));
      rows[y] = RowMark{};  // and the row is clean again
    }
    m.top = c.height;
    m.bottom = -1;
  }
  m.base = c.copyId;
}

// Draws calls from..to - 1 of the log again; adds where they drew to `drawn` when given.
void Replay(size_t from, size_t to, std::vector<Box>* drawn = nullptr) {
  for (size_t i = from; i < to; ++i) {
    const Box box = Draw(C().log.At(i), false);
    if (drawn) AddPart(*drawn, box);
  }
}

// The copy has become another within `boxes`: a new number, and the change kept for the pages
// that hold the old one.
void Renumber(std::vector<Box> boxes) {
  Cache& c = C();
  if (c.changes.size() == kKeptChanges) c.changes.erase(c.changes.begin());
  c.changes.push_back(Cache::Change{c.copyId, std::move(boxes)});
  c.copyId = NextCopyId();
  ++Tally().changes;
}

// Copies the part `box` (on the page) of one page-sized buffer into another.
void CopyPart(uint8_t* to, const uint8_t* from, const Box& box) {
  const auto width = static_cast<size_t>(C().width);
  for (int64_t y = box.top; y <= box.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(box.left);
    raster::CopyBytes(to + at, from + at, static_cast<size_t>(box.right - box.left + 1));
  }
}

// The call drawn dx, dy further left and up.
Call Moved(Call call, int32_t dx, int32_t dy) {
  if (call.kind == Kind::kPolygon) {
    Cache& c = C();
    c.moved.assign(call.points, call.points + call.count);
    for (raster::Point& p : c.moved) p = raster::Point{p.x - dx, p.y - dy};
    call.points = c.moved.data();
    return call;
  }
  call.a[0] -= dx;
  call.a[1] -= dy;
  if (call.kind == Kind::kLine || call.kind == Kind::kRectangle || call.kind == Kind::kBar) {
    call.a[2] -= dx;  // the other corner
    call.a[3] -= dy;
  }
  return call;
}

// The part `gone` of the copy drawn again from the first `length` calls of the log, on a scratch
// page of its own size. The rasterizer draws the same pixels wherever a drawing is moved, and
// clips exactly.
void RedrawPart(size_t length, const Box& gone) {
  Cache& c = C();
  const auto w = static_cast<int>(gone.right - gone.left + 1), h = static_cast<int>(gone.bottom - gone.top + 1);
  c.scratch.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  raster::Surface part{c.scratch.data(), w, h};
  const auto dx = static_cast<int32_t>(gone.left), dy = static_cast<int32_t>(gone.top);
  for (size_t i = 0; i < length; ++i) {
    c.draw(part, Moved(c.log.At(i), dx, dy));
  }
  const auto width = static_cast<size_t>(c.width);
  for (int y = 0; y < h; ++y) {
    const size_t at = static_cast<size_t>(dy + y) * width + static_cast<size_t>(dx);
    raster::CopyBytes(c.copy.data() + at, c.scratch.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                      static_cast<size_t>(w));
  }
}

void TakeCopy(size_t length) {
  Cache& c = C();
  const raster::Surface& s = c.surface;
  c.copy.assign(s.pixels, s.pixels + static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
  c.copyLength = length;
  c.copyId = NextCopyId();
  c.changes.clear();  // no page holding an older copy is a few boxes from this one
  ++Tally().copies;
  PageMark& m = c.marks[static_cast<size_t>(c.page)];
  m.base = c.copyId;
  m.Clean();
}

// Whether a change within these boxes is small enough to be made in part.
bool Small(const std::vector<Box>& boxes) {
  const Cache& c = C();
  int64_t area = 0;
  for (const Box& b : boxes) area += Area(b);
  return area * kMaxChangeDivisor <= int64_t{c.width} * c.height;
}

// Brings the page to what the held calls draw; the rest of the frame is drawn as it comes. The
// log past them still holds the last frame's calls.
void Bring() {
  Cache& c = C();
  c.holding = false;
  const size_t held = c.same;
  if (held == 0) return;
  PageMark& m = c.marks[static_cast<size_t>(c.page)];
  if (c.copyId != 0 && c.copyLength == held) {
    Restore();
    return;
  }
  if (c.copyId != 0 && c.copyLength < held) {
    // More calls repeat than the copy holds: drawn on it, and the copy takes them.
    Restore();
    std::vector<Box> grown;
    Replay(c.copyLength, held, &grown);
    if (Small(grown)) {
      for (const Box& b : grown) CopyPart(c.copy.data(), c.surface.pixels, b);
      c.copyLength = held;
      Renumber(std::move(grown));
      m.base = c.copyId;
      return;
    }
  } else if (c.copyId != 0 && c.coverAt <= held) {
    // Fewer calls repeat than the copy holds: the copy loses what the others drew.
    std::vector<Box> gone;
    for (size_t i = held; i < c.copyLength; ++i) AddPart(gone, c.log.entries[i].box);
    if (Small(gone)) {
      for (const Box& b : gone) RedrawPart(held, b);
      c.copyLength = held;
      if (!gone.empty()) Renumber(std::move(gone));  // else they drew nothing on the page
      Restore();
      return;
    }
    ForgetCopy();
    Replay(0, held);
  } else {
    // No copy: the page is drawn from the log.
    ForgetCopy();
    Replay(0, held);
    if (c.coverAt > held) {  // the page shows through: what it holds is no copy's
      m.base = 0;
      return;
    }
  }
  TakeCopy(held);
}

// Forgets the logs and the copy; keeps the mode.
void Forget() {
  Cache& c = C();
  c.log.Clear();
  c.count = 0;
  c.same = 0;
  c.matching = false;
  c.holding = false;
  c.logging = true;
  c.coveredRows = 0;
  c.coverAt = kNever;
  ForgetCopy();
  for (PageMark& m : c.marks) m.base = 0;
}

}  // namespace

void Open(const raster::Surface& active, int pages, draw_call::DrawFn draw) {
  Close();
  Cache& c = C();
  c.draw = draw;
  c.surface = active;
  c.width = active.width;
  c.height = active.height;
  c.marks.resize(static_cast<size_t>(pages));
  for (PageMark& m : c.marks) m.Resize(c.height);
}

void Close() {
  Cache& c = C();
  Forget();
  c.width = c.height = 0;
  c.marks.clear();
  c.page = 0;
  c.surface = raster::Surface{};
  c.copy.clear();
}

void BeginFrame(int page, const raster::Surface& active, bool shown) {
  Flush();
  Cache& c = C();
  // The copy stands for the first calls of the frame before; it stays only if this frame began
  // with the same calls.
  if (c.copyId != 0 && c.same < c.copyLength) ForgetCopy();
  if (c.matching) c.log.Truncate(c.count);  // this frame made fewer calls than the last
  c.page = page;
  c.surface = active;
  c.count = 0;
  c.same = 0;
  c.logging = true;
  c.matching = EnabledFlag();
  c.holding = EnabledFlag() && !shown;
  c.coveredRows = 0;
  c.coverAt = kNever;
}

void Show(int page) {
  if (page == C().page) Flush();
}

void Submit(const Call& call) {
  Cache& c = C();
  if (!EnabledFlag()) {
    Draw(call, false);
    return;
  }
  bool logged = false;
  if (c.matching && c.count < c.log.Size() && c.log.Same(c.count, call)) {
    c.same = ++c.count;
    NoteCover(call);
    if (c.holding) return;
  } else {
    if (c.holding) Bring();
    if (c.matching) {
      c.matching = false;
      c.log.Truncate(c.count);
    }
    if (c.logging && c.log.Fits(call)) {
      c.log.Add(call);
      ++c.count;
      NoteCover(call);
      logged = true;
    } else {
      c.logging = false;  // the log stays a beginning of the frame
    }
  }
  const Box box = Draw(call, true);
  if (logged) c.log.entries.back().box = box;
}

void Flush() {
  if (C().holding) Bring();
}

void Drop() {
  Flush();
  Forget();
}

void SetEnabled(bool on) {
  Drop();
  EnabledFlag() = on;
}

const Counts& Counted() { return Tally(); }

}  // namespace frame_cache
