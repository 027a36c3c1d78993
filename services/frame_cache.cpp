// frame_cache.cpp -- the calls of a frame compared with the last frame's and held back while they
// repeat it; the page brought to what they draw, from the kept page or the log, when they stop.
// graph.cpp and text.cpp call it (frame_cache.h); it draws through the DrawFn graph.cpp gives it.
#include "services/frame_cache.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "services/call_log.h"
#include "services/kept_page.h"

namespace frame_cache {
namespace {

using draw_call::Box;
using draw_call::Call;
using draw_call::Kind;

constexpr size_t kNever = std::numeric_limits<size_t>::max();

struct Cache {
  draw_call::DrawFn draw = nullptr;  // given with the mode
  raster::Surface surface;           // the active page's pixels
  int page = 0;                      // the page the frame is drawn on: the active page
  // The calls of this frame, `count` of them, and while they repeat the last frame's, the rest of
  // the last frame's after them: a call that repeats is compared, not copied.
  CallLog log;
  size_t count = 0;
  size_t same = 0;        // the first `same` calls of this frame repeat the last frame's
  bool matching = false;  // and no call of this frame has differed yet
  bool holding = false;   // those calls are held back, not drawn
  bool logging = false;   // the log holds every call of this frame so far
  // Rows 0 .. coveredRows - 1 are filled by full-width bars of this frame; from its call coverAt
  // on, all of them.
  int coveredRows = 0;
  size_t coverAt = kNever;
  KeptPage kept;  // the copy after the first kept.length calls of the log, and the pages' marks
};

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

Box Draw(const Call& call, bool track) {
  Cache& c = C();
  const Box box = c.draw(c.surface, call);
  ++Tally().drawn;
  if (track) c.kept.Drawn(c.page, box);
  return box;
}

// Full-width bars from the top of the page down, each reaching the one before, cover it: the sky
// and the sea of a frame, the background of a title.
void NoteCover(const Call& call) {
  Cache& c = C();
  if (call.kind != Kind::kBar || c.coverAt != kNever) return;
  if (std::min(call.a[0], call.a[2]) > 0 || std::max(call.a[0], call.a[2]) < c.kept.width - 1) return;
  if (std::min(call.a[1], call.a[3]) > c.coveredRows) return;
  c.coveredRows = std::max(c.coveredRows, std::max(call.a[1], call.a[3]) + 1);
  if (c.coveredRows >= c.kept.height) c.coverAt = c.count;
}

// Draws calls from..to - 1 of the log again; adds where they drew to `drawn` when given.
void Replay(size_t from, size_t to, std::vector<Box>* drawn = nullptr) {
  Cache& c = C();
  for (size_t i = from; i < to; ++i) {
    const Box box = Draw(c.log.At(i), false);
    if (drawn) c.kept.AddPart(*drawn, box);
  }
}

// The copy changed within `boxes`, and counted so.
void Renumber(std::vector<Box> boxes) {
  C().kept.Renumber(std::move(boxes));
  ++Tally().changes;
}

// Brings the page to what the held calls draw; the rest of the frame is drawn as it comes. The
// log past them still holds the last frame's calls.
void Bring() {
  Cache& c = C();
  c.holding = false;
  const size_t held = c.same;
  if (held == 0) return;
  KeptPage& k = c.kept;
  if (k.id != 0 && k.length == held) {
    k.Restore(c.page, c.surface.pixels);
    return;
  }
  if (k.id != 0 && k.length < held) {
    // More calls repeat than the copy holds: drawn on it, and the copy takes them.
    k.Restore(c.page, c.surface.pixels);
    std::vector<Box> grown;
    Replay(k.length, held, &grown);
    if (k.Small(grown)) {
      for (const Box& b : grown) k.CopyPart(k.copy.data(), c.surface.pixels, b);
      k.length = held;
      Renumber(std::move(grown));
      k.Mark(c.page).base = k.id;
      return;
    }
  } else if (k.id != 0 && c.coverAt <= held) {
    // Fewer calls repeat than the copy holds: the copy loses what the others drew.
    std::vector<Box> gone;
    for (size_t i = held; i < k.length; ++i) k.AddPart(gone, c.log.entries[i].box);
    if (k.Small(gone)) {
      for (const Box& b : gone) k.RedrawPart(c.log, held, b, c.draw);
      k.length = held;
      if (!gone.empty()) Renumber(std::move(gone));  // else they drew nothing on the page
      k.Restore(c.page, c.surface.pixels);
      return;
    }
    k.Forget();
    Replay(0, held);
  } else {
    // No copy: the page is drawn from the log.
    k.Forget();
    Replay(0, held);
    if (c.coverAt > held) {  // the page shows through: what it holds is no copy's
      k.Mark(c.page).base = 0;
      return;
    }
  }
  k.TakeCopy(c.page, c.surface, held);
  ++Tally().copies;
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
  c.kept.Forget();
  for (PageMark& m : c.kept.marks) m.base = 0;
}

}  // namespace

void Open(const raster::Surface& active, int pages, draw_call::DrawFn draw) {
  Close();
  Cache& c = C();
  c.draw = draw;
  c.surface = active;
  c.kept.Open(active.width, active.height, pages);
}

void Close() {
  Cache& c = C();
  Forget();
  c.kept.Close();
  c.page = 0;
  c.surface = raster::Surface{};
}

void BeginFrame(int page, const raster::Surface& active, bool shown) {
  Flush();
  Cache& c = C();
  // The copy stands for the first calls of the frame before; it stays only if this frame began
  // with the same calls.
  if (c.kept.id != 0 && c.same < c.kept.length) c.kept.Forget();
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
