// keyboard.cpp -- the PC keyboard: key codes, code page 437, and the buffer the console reads.
#include "boundary/keyboard.h"

#include <array>
#include <atomic>
#include <deque>

namespace keyboard {

namespace {

// One row of kKeys. A Key's number is its row, so a key added to the enum needs its row at the
// same place here.
struct KeyInfo {
  std::string_view name;
  Codes codes;
};

// In the order of enum Key.
constexpr std::array<KeyInfo, kKeyCount> kKeys{{
    {"enter", {13, 0}},         {"esc", {27, 0}},
    {"backspace", {8, 0}},      {"tab", {9, 0}},
    {"up", {0, scan::kUp}},     {"down", {0, scan::kDown}},
    {"left", {0, scan::kLeft}}, {"right", {0, scan::kRight}},
    {"home", {0, scan::kHome}}, {"end", {0, scan::kEnd}},
    {"pgup", {0, scan::kPgUp}}, {"pgdn", {0, scan::kPgDn}},
    {"ins", {0, scan::kIns}},   {"del", {0, scan::kDel}},
    {"f1", {0, scan::kF1}},     {"f2", {0, scan::kF2}},
    {"f3", {0, scan::kF3}},     {"f4", {0, scan::kF4}},
    {"f5", {0, scan::kF5}},     {"f6", {0, scan::kF6}},
    {"f7", {0, scan::kF7}},     {"f8", {0, scan::kF8}},
    {"f9", {0, scan::kF9}},     {"f10", {0, scan::kF10}},
}};

// Unicode of the bytes 0x80-0xFF; below them code page 437 is ASCII.
constexpr uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Only the program's thread touches the buffer; Ctrl+C's signal handler touches only the flag.
std::deque<uint8_t>& Buffer() {
  // Built on first use, so a key pushed while other statics are still being set up finds a buffer.
  static std::deque<uint8_t> buffer;
  return buffer;
}
std::atomic<bool> breakPending{false};
// A signal handler may touch an atomic only if it takes no lock; a platform where this one would
// need a lock fails to build.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

Codes CodesOf(Key key) { return kKeys[static_cast<size_t>(key)].codes; }
std::string_view NameOf(Key key) { return kKeys[static_cast<size_t>(key)].name; }

// Searches the upper half in order: 0x00E9 stands at index 2 and gives 0x82. Code point 0 gives 0
// too, the same as a character without a byte.
uint8_t Cp437Of(uint32_t codepoint) {
  if (codepoint < 0x80) return static_cast<uint8_t>(codepoint);
  for (int i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == codepoint) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

void Press(Key key) {
  const Codes c = CodesOf(key);
  if (c.scan != 0) {
    PushExtended(c.scan);
  } else {
    PushChar(c.ch);
  }
}

// Decodes by hand: the bytes C3 B3 give (3 << 6) | 0x33 = 0xF3, which stands at index 34 of
// kUpperHalf and becomes 0xA2.
std::string TypedBytes(std::string_view utf8) {
  std::string bytes;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = s + utf8.size();
  while (s < end) {
    uint32_t cp = *s++;
    // The lead byte tells how many bytes follow, and the mask below strips its length bits.
    int extra = cp < 0x80 ? 0 : cp < 0xE0 ? 1 : cp < 0xF0 ? 2 : 3;
    cp &= extra == 0 ? 0x7Fu : extra == 1 ? 0x1Fu : extra == 2 ? 0x0Fu : 0x07u;
    // Stops at the first byte that does not continue the character and leaves it unread, so the
    // next round starts there.
    for (; extra > 0 && s < end && (*s & 0xC0) == 0x80; --extra, ++s) cp = (cp << 6) | (*s & 0x3Fu);
    if (extra > 0) continue;  // a character cut short
    const uint8_t byte = Cp437Of(cp);
    // The lower bound also drops the 0 that Cp437Of gives for a character without a byte.
    if (byte >= 32 && byte != 127) bytes += static_cast<char>(byte);
  }
  return bytes;
}

void Type(std::string_view utf8) {
  for (const char ch : TypedBytes(utf8)) PushChar(static_cast<uint8_t>(ch));
}

namespace {
Interceptor interceptor = nullptr;
void* interceptorContext = nullptr;
// A count rather than a flag, so that Feeds may nest: interception resumes when the last one ends.
int feeding = 0;
// True when the interceptor took the key, and the caller must then queue nothing. An extended key
// arrives here as one call with both codes.
bool Intercepted(Codes codes) {
  if (interceptor == nullptr || feeding > 0) return false;
  interceptor(interceptorContext, codes);
  return true;
}
}  // namespace

// The context is kept as a bare pointer and handed back with each key, so it must outlive its use
// by the interceptor.
void SetInterceptor(Interceptor to, void* context) {
  interceptor = to;
  interceptorContext = context;
}
Feed::Feed() { ++feeding; }
Feed::~Feed() { --feeding; }

void PushChar(uint8_t ch) {
  if (Intercepted({ch, 0})) return;
  Buffer().push_back(ch);
}

// One check covers both bytes, so a 0 is never queued without its scan code.
void PushExtended(uint8_t scan) {
  if (Intercepted({0, scan})) return;
  Buffer().push_back(0);
  Buffer().push_back(scan);
}

// Leaves the buffer alone; the flag stays set until Clear.
void Break() { breakPending.store(true); }

bool HasKey() { return !Buffer().empty(); }

// An extended key takes two calls, 0 first and then the scan code.
uint8_t TakeKey() {
  const uint8_t ch = Buffer().front();
  Buffer().pop_front();
  return ch;
}

// Drops one byte, which is half of an extended key.
bool DropKey() {
  if (Buffer().empty()) return false;
  Buffer().pop_front();
  return true;
}

// Counts bytes, not keys: Enter and an arrow make 3.
size_t Pending() { return Buffer().size(); }
bool BreakPending() { return breakPending.load(); }

// The interceptor and the count of Feeds stay as they are.
void Clear() {
  Buffer().clear();
  breakPending.store(false);
}

}  // namespace keyboard
