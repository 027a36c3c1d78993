// titles.h -- the two screens shown once before play.
#pragma once

namespace titles {
void ShowTextTitle();     // text mode; returns when the player has pressed Enter
void ShowGraphicTitle();  // graphics with detection; leaves graphDriver and graphMode; any key
}  // namespace titles
