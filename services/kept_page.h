// kept_page.h -- the frame cache's kept page: a copy of the page as the calls that cover it left it,
// and for every page, which copy it holds and what was drawn on it since, so that bringing a page
// back to the copy copies only that.
//
// Only the frame cache (frame_cache.cpp) uses it: it draws, and tells the kept page where; it
// decides when the copy is taken, changed or forgotten.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "services/call_log.h"
#include "services/draw_call.h"
#include "services/raster.h"

namespace frame_cache {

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

  void Resize(int height);
  void Clean();
  // Here in the header with RowMark::Add, to be inlined: every call drawn on a page that holds
  // the copy marks it (out of line, a frame of frame_bench took a few per cent longer).
  void Extend(const draw_call::Box& b, int width) {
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

struct KeptPage {
  int width = 0, height = 0;
  std::vector<PageMark> marks;  // one for each page
  // The page after the first `length` calls of the log, which cover it; id 0: no copy.
  std::vector<uint8_t> copy;
  size_t length = 0;
  uint64_t id = 0;
  // The last few changes of the copy: copy `from` became the next one by a change within
  // `boxes`. A page that holds one of them needs only those boxes more from the copy.
  struct Change {
    uint64_t from;
    std::vector<draw_call::Box> boxes;
  };
  std::vector<Change> changes;
  std::vector<uint8_t> scratch;      // a part of the page, drawn on its own
  std::vector<raster::Point> moved;  // a polygon's points, moved onto the scratch

  // A mode opened: pages of this size, none holding a copy.
  void Open(int pageWidth, int pageHeight, int pages);
  // Graphics closed: nothing kept.
  void Close();
  // The copy forgotten; the pages keep their marks, which name it no more.
  void Forget();

  PageMark& Mark(int page) { return marks[static_cast<size_t>(page)]; }
  // Something was drawn on `page` within b.
  void Drawn(int page, const draw_call::Box& b) {
    PageMark& m = Mark(page);
    if (m.base != 0) m.Extend(b, width);
  }

  // Brings `pixels`, the page numbered `page`, back to the copy: only what was drawn since, when
  // the page holds this copy or one a few changes before.
  void Restore(int page, uint8_t* pixels);
  // The copy taken of s, the page numbered `page`, after the first `calls` calls of the log.
  void TakeCopy(int page, const raster::Surface& s, size_t calls);
  // The copy has become another within `boxes`: a new number, and the change kept for the pages
  // that hold the old one.
  void Renumber(std::vector<draw_call::Box> boxes);
  // Copies the part `box` (on the page) of one page-sized buffer into another.
  void CopyPart(uint8_t* to, const uint8_t* from, const draw_call::Box& box) const;
  // The part `gone` of the copy drawn again from the first `calls` calls of the log, on a scratch
  // page of its own size.
  void RedrawPart(const CallLog& log, size_t calls, const draw_call::Box& gone, draw_call::DrawFn draw);

  // Whether a change within these boxes is small enough to be made in part.
  bool Small(const std::vector<draw_call::Box>& boxes) const;
  // Adds the part of b on the page to a few boxes, joining boxes that lie close together.
  void AddPart(std::vector<draw_call::Box>& boxes, const draw_call::Box& b) const;
};

}  // namespace frame_cache
