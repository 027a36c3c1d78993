// keyboard.h -- the PC keyboard: its keys and their codes, typed text in code page 437, the buffer.
//
// Every key comes in here: a backend turns its own event into a Key or typed text and calls
// Press or Type; replays call PushChar and PushExtended with the codes they recorded. The
// console services (KeyPressed, ReadKey, ReadLn in crt.cpp) take the characters out again.
// Nothing in here calls a host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keyboard {

// Scan codes of the keys without a character: ReadKey gives 0, then one of these.
namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
constexpr uint8_t kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

// The keys a backend names by themselves; printable keys arrive as typed text instead, in
// whatever layout the player uses.
enum class Key : uint8_t {
  kEnter, kEsc, kBackspace, kTab,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
};

// What the PC gives for a key: a character (Enter 13, Esc 27, Backspace 8, Tab 9), or 0 and
// then the scan code.
struct Codes {
  uint8_t ch;
  uint8_t scan;  // 0 for a key with a character
};
Codes CodesOf(Key key);
// The key's name in recordings and settings ("enter", "up", "f1"), lower case.
std::string_view NameOf(Key key);
constexpr int kKeyCount = static_cast<int>(Key::kF10) + 1;

// Code page 437: the byte of a character (0 when it has none).
uint8_t Cp437Of(uint32_t codepoint);

// The bytes that typing UTF-8 text gives: each character that has a byte in code page 437 and is
// not a control character; the others are dropped, as a PC keyboard could not have typed them.
std::string TypedBytes(std::string_view utf8);

// Queue a key as the keyboard would.
void Press(Key key);
void Type(std::string_view utf8);   // TypedBytes(utf8), one by one
void PushChar(uint8_t ch);          // a character as it is, control characters included
void PushExtended(uint8_t scan);    // 0, then the scan code
// A watch of a kept game steers itself with the player's keys: while an interceptor is set, what
// Press, Type, PushChar and PushExtended give goes to it, never to the buffer, except while a
// Feed lives: the keys of the recording watched.
using Interceptor = void (*)(void* context, Codes codes);
void SetInterceptor(Interceptor interceptor, void* context);  // nullptr: none
class Feed {
 public:
  Feed();
  ~Feed();
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;
};

// Ctrl-Break (Ctrl+Pause, or Ctrl+C in the terminal): the next ReadKey or console write ends
// the program with 255. Safe to call from a signal handler.
void Break();

// The buffer, for the console services.
bool HasKey();
uint8_t TakeKey();                  // the oldest character; HasKey() must be true
bool DropKey();                     // drop the oldest one, if any (ReadLn skips scan codes)
size_t Pending();
bool BreakPending();
void Clear();                       // empty buffer, no break: as at program start

}  // namespace keyboard
