// kept_page.cpp -- the frame cache's kept page: the copy, its numbers and changes, and the marks of
// what each page drew since it held it (kept_page.h).
#include "services/kept_page.h"

#include <cstring>
#include <utility>

namespace frame_cache {
namespace {

using draw_call::Box;
using draw_call::Call;
using draw_call::Kind;

constexpr size_t kKeptChanges = 4;
// A copy changed in more than half the page is drawn and taken whole.
constexpr int64_t kMaxChangeDivisor = 2;
// Boxes of a change closer than this many pixels' worth are taken as one.
constexpr int64_t kMergeSlack = 256;

// Copy numbers are never used twice, so that no page can take a newer copy for the one it holds.
uint64_t NextCopyId() {
  static uint64_t next = 0;
  return ++next;
}

Box Union(const Box& a, const Box& b) {
  if (a.right < a.left) return b;
  if (b.right < b.left) return a;
  return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
}

int64_t Area(const Box& b) { return b.right < b.left ? 0 : (b.right - b.left + 1) * (b.bottom - b.top + 1); }

// The call drawn dx, dy further left and up; a polygon's points moved into `moved`.
Call Moved(Call call, int32_t dx, int32_t dy, std::vector<raster::Point>& moved) {
  if (call.kind == Kind::kPolygon) {
    moved.assign(call.points, call.points + call.count);
    for (raster::Point& p : moved) p = raster::Point{p.x - dx, p.y - dy};
    call.points = moved.data();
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

}  // namespace

void PageMark::Resize(int height) {
  rows.assign(static_cast<size_t>(height), RowMark{});
  top = height;
  bottom = -1;
}

void PageMark::Clean() {
  for (int y = top; y <= bottom; ++y) rows[static_cast<size_t>(y)] = RowMark{};
  top = static_cast<int>(rows.size());
  bottom = -1;
}

void KeptPage::Open(int pageWidth, int pageHeight, int pages) {
  width = pageWidth;
  height = pageHeight;
  marks.assign(static_cast<size_t>(pages), PageMark{});
  for (PageMark& m : marks) m.Resize(height);
}

void KeptPage::Close() {
  Forget();
  width = height = 0;
  marks.clear();
  copy.clear();
}

void KeptPage::Forget() {
  id = 0;
  length = 0;
  changes.clear();
}

void KeptPage::Restore(int page, uint8_t* pixels) {
  PageMark& m = Mark(page);
  if (m.base != id && m.base != 0) {
    auto since = std::find_if(changes.begin(), changes.end(), [&m](const Change& ch) { return ch.from == m.base; });
    if (since != changes.end()) {
      for (; since != changes.end(); ++since)
        for (const Box& b : since->boxes) m.Extend(b, width);
      m.base = id;
    }
  }
  if (m.base != id) {
    std::memcpy(pixels, copy.data(), copy.size());
    m.Clean();
  } else {
    // Locals, which the byte stores cannot alias.
    RowMark* const rows = m.rows.data();
    const uint8_t* const from = copy.data();
    const auto w = static_cast<size_t>(width);
    const int top = m.top, bottom = m.bottom;
    for (int y = top; y <= bottom; ++y) {
      const RowMark r = rows[y];
      const size_t row = static_cast<size_t>(y) * w;
      if (r.l0 <= r.r0) raster::CopyBytes(pixels + row + r.l0, from + row + r.l0, static_cast<size_t>(r.r0 - r.l0 + 1));
      if (r.l1 <= r.r1) raster::CopyBytes(pixels + row + r.l1, from + row + r.l1, static_cast<size_t>(r.r1 - r.l1 + 1));
      rows[y] = RowMark{};  // and the row is clean again
    }
    m.top = height;
    m.bottom = -1;
  }
  m.base = id;
}

void KeptPage::TakeCopy(int page, const raster::Surface& s, size_t calls) {
  copy.assign(s.pixels, s.pixels + static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
  length = calls;
  id = NextCopyId();
  changes.clear();  // no page holding an older copy is a few boxes from this one
  PageMark& m = Mark(page);
  m.base = id;
  m.Clean();
}

void KeptPage::Renumber(std::vector<Box> boxes) {
  if (changes.size() == kKeptChanges) changes.erase(changes.begin());
  changes.push_back(Change{id, std::move(boxes)});
  id = NextCopyId();
}

void KeptPage::CopyPart(uint8_t* to, const uint8_t* from, const Box& box) const {
  const auto w = static_cast<size_t>(width);
  for (int64_t y = box.top; y <= box.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * w + static_cast<size_t>(box.left);
    raster::CopyBytes(to + at, from + at, static_cast<size_t>(box.right - box.left + 1));
  }
}

// Moved onto the scratch, the calls draw there what they drew in `gone` of the page.
void KeptPage::RedrawPart(const CallLog& log, size_t calls, const Box& gone, draw_call::DrawFn draw) {
  const auto w = static_cast<int>(gone.right - gone.left + 1), h = static_cast<int>(gone.bottom - gone.top + 1);
  scratch.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  raster::Surface part{scratch.data(), w, h};
  const auto dx = static_cast<int32_t>(gone.left), dy = static_cast<int32_t>(gone.top);
  for (size_t i = 0; i < calls; ++i) draw(part, Moved(log.At(i), dx, dy, moved));
  const auto pageWidth = static_cast<size_t>(width);
  for (int y = 0; y < h; ++y) {
    const size_t at = static_cast<size_t>(dy + y) * pageWidth + static_cast<size_t>(dx);
    raster::CopyBytes(copy.data() + at, scratch.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                      static_cast<size_t>(w));
  }
}

bool KeptPage::Small(const std::vector<Box>& boxes) const {
  int64_t area = 0;
  for (const Box& b : boxes) area += Area(b);
  return area * kMaxChangeDivisor <= int64_t{width} * height;
}

// The panel's digits and the gauge at the top of the page stay apart from the status line below.
void KeptPage::AddPart(std::vector<Box>& boxes, const Box& b) const {
  // The part of b on the page; nothing when none is.
  Box part{std::max<int64_t>(b.left, 0), std::max<int64_t>(b.top, 0), std::min<int64_t>(b.right, width - 1),
           std::min<int64_t>(b.bottom, height - 1)};
  if (part.left > part.right || part.top > part.bottom) return;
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

}  // namespace frame_cache
