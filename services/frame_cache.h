// frame_cache.h -- a frame's unchanging beginning kept ready: calls that repeat the last frame's are
// held back, and a copy of the page after them stands in for drawing them again.
//
// The game draws every frame anew into the hidden page: the sky and sea that cover it, the panels,
// texts, gauge and sun, and only then what moves. The graphics services hand every drawing call
// to Submit, with the state it draws in. While the calls of a frame repeat those of the frame
// before, they are held back; the page is brought to what they would have drawn at the first call
// that differs, or when anything is about to see the page. When the repeated calls cover the page
// by themselves, what they draw does not depend on what the page held, and a copy of the page after
// them is kept; each page then needs only what its last frame drew after them copied back.
//
// graph.cpp and text.cpp call it. Under it: the log of the calls (call_log.h) and the copy with
// the pages' marks (kept_page.h); the calls themselves are draw_call.h's.
#pragma once
#include <cstdint>

#include "services/draw_call.h"
#include "services/raster.h"

namespace frame_cache {

// Called by the graphics services. The page drawn on is always the one they call active, and
// calls are drawn on it with `draw`, which the cache is given with the mode.
// A mode opened, every page cleared: `pages` pages of active's size, the one drawn on being
// page 0, `active`.
void Open(const raster::Surface& active, int pages, draw_call::DrawFn draw);
void Close();  // graphics closed, or back to program start
// SetActivePage: what is held back is drawn on the page it belongs to first (Flush), then the
// services switch pages and a new frame begins on `page`, whose pixels are `active`; nothing is
// held back on the page shown.
void BeginFrame(int page, const raster::Surface& active, bool shown);
// SetVisualPage: the page about to be shown is brought up to date first.
void Show(int page);
// Draws the call now, or holds it back (see above).
void Submit(const draw_call::Call& call);
// Draws what is held back: before anything reads the page. The rest of the frame is drawn as it
// comes.
void Flush();
// Draws what is held back and forgets everything kept: when anything a held call depends on can
// change (the file root, the fonts).
void Drop();

// On by default; off, every call is drawn as it comes (for tests that compare the two).
void SetEnabled(bool on);

// What the cache has done since the program started, for tests and measurements.
struct Counts {
  uint64_t drawn = 0;    // calls drawn on a page, when they came or later
  uint64_t copies = 0;   // copies of the page taken whole
  uint64_t changes = 0;  // copies changed in part
};
const Counts& Counted();

}  // namespace frame_cache
