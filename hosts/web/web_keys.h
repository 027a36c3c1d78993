// web_keys.h -- the page's key entry, as the web host reads it: the page writes KeyboardEvent's
// `key` and `code` into the buffer koralimbus_key_text gives, each ended by a NUL, then calls
// koralimbus_key (web_host.cpp), which queues what the key gives the game.
#pragma once

namespace webkeys {

// What CodeOfKeyText gives for Ctrl-Break (Ctrl+Pause, Ctrl+Cancel).
constexpr int kBreakCode = 512;

// What the key in the buffer gives the game, Ctrl held or not: a character 0-255, 256 + a scan
// code, kBreakCode, or -1 for a key the game never sees.
int CodeOfKeyText(int ctrl);

}  // namespace webkeys
