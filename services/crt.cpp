// crt.cpp -- the text console, keyboard buffer, speaker, delay, random numbers and exit services.
#include "services/crt.h"

#include <cstdio>
#include <cstdlib>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "boundary/screen.h"
#include "system/system.h"

namespace {

constexpr uint8_t kStartAttr = 0x07;  // light grey on black
static_assert(crt::kColumns == screen::kTextColumns && crt::kRows == screen::kTextRows);

struct Console {
  crt::Cell cells[crt::kColumns * crt::kRows];
  int column = 1;
  int row = 1;
  uint8_t attr = kStartAttr;
  bool waiting = false;
  unsigned tone = 0;
  uint32_t seed = 0;
  double delayScale = 1.0;
  crt::TimeSource timeSource = nullptr;
  void* timeContext = nullptr;
  crt::KeyObserver keyObserver = nullptr;
  void* keyContext = nullptr;
  crt::KeySource keySource = nullptr;
  void* keySourceContext = nullptr;
};

Console& Con() {
  static Console console = [] {
    Console c;
    for (auto& cell : c.cells) cell = {' ', kStartAttr};
    return c;
  }();
  return console;
}

// Ctrl+C is Ctrl-Break; only the services act on it.
void OnInterrupt() {
  // A second Ctrl+C while the game never reaches a console call (play reads no key unless one
  // is waiting) still ends the program.
  if (keyboard::BreakPending()) std::_Exit(exitcode::kBreak);
  keyboard::Break();
}

void CheckBreak() {
  crt::CatchInterrupt();
  if (keyboard::BreakPending()) throw ProgramExit{exitcode::kBreak};
}

// The services hand the host what the monitor shows each time they hand it control.
Host& Show() {
  Host& host = CurrentHost();
  host.Present(crt::ScreenNow(host.Micros() / 1000));
  return host;
}

// A console the program can no longer write to or read from ends it, as the run-time library did;
// unless the write was cut short by Ctrl+C or a termination while it waited (a pipe nobody
// reads), which ends it as they do.
[[noreturn]] void RuntimeError(int number) {
  if (const int code = sys::TerminationCode()) throw ProgramExit{code};
  if (keyboard::BreakPending()) throw ProgramExit{exitcode::kBreak};
  std::fprintf(stderr, "Runtime error %d\n", number);
  throw ProgramExit{number};
}
constexpr int kWriteFault = 101;

void Scroll() {
  auto& c = Con();
  for (int i = 0; i < crt::kColumns * (crt::kRows - 1); ++i) c.cells[i] = c.cells[i + crt::kColumns];
  for (int i = crt::kColumns * (crt::kRows - 1); i < crt::kColumns * crt::kRows; ++i) c.cells[i] = {' ', c.attr};
}

void NewLine() {
  auto& c = Con();
  c.column = 1;
  if (c.row == crt::kRows) {
    Scroll();
  } else {
    ++c.row;
  }
}

void PutChar(uint8_t ch) {
  auto& c = Con();
  switch (ch) {
    case 7:  // bell: the game never rings it
      return;
    case 8:
      if (c.column > 1) --c.column;
      return;
    case 10:
      if (c.row == crt::kRows) {
        Scroll();
      } else {
        ++c.row;
      }
      return;
    case 13:
      c.column = 1;
      return;
    default:
      break;
  }
  c.cells[(c.row - 1) * crt::kColumns + (c.column - 1)] = {ch, c.attr};
  if (++c.column > crt::kColumns) NewLine();
}

void Emit(std::string_view text) {
  CheckBreak();
  for (char ch : text) PutChar(static_cast<uint8_t>(ch));
  if (!CurrentHost().ConsoleOutput(text)) RuntimeError(kWriteFault);
}

// Waits until the buffer holds a key; the host ends the program if none can ever come.
uint8_t NextKey() {
  auto& c = Con();
  CheckBreak();
  while (!keyboard::HasKey()) {
    c.waiting = true;
    try {
      Host& host = Show();
      if (c.keySource == nullptr || !c.keySource(c.keySourceContext)) host.WaitForKey();
    } catch (...) {
      c.waiting = false;
      throw;
    }
    c.waiting = false;
    CheckBreak();
  }
  return keyboard::TakeKey();
}

}  // namespace

void ClrScr() {
  auto& c = Con();
  for (auto& cell : c.cells) cell = {' ', c.attr};
  c.column = 1;
  c.row = 1;
}

void GotoXY(int column, int row) {
  if (column < 1 || column > crt::kColumns || row < 1 || row > crt::kRows) return;
  Con().column = column;
  Con().row = row;
}

void TextColor(int color) {
  auto& c = Con();
  uint8_t fg = static_cast<uint8_t>(color & 0x0F);
  uint8_t blink = (color & 0xF0) != 0 ? 0x80 : 0;
  c.attr = static_cast<uint8_t>((c.attr & 0x70) | fg | blink);
}

void TextBackground(int color) {
  auto& c = Con();
  c.attr = static_cast<uint8_t>((c.attr & 0x8F) | ((color & 0x07) << 4));
}

void HighVideo() { Con().attr = static_cast<uint8_t>(Con().attr | 0x08); }

void Write(std::string_view text) { Emit(text); }

void WriteLn(std::string_view text) {
  Emit(text);
  NewLine();
  if (!CurrentHost().ConsoleOutput("\n")) RuntimeError(kWriteFault);
}

void ReadLn() {
  int typed = 0;
  for (;;) {
    uint8_t ch = NextKey();
    if (ch == 0) {  // an extended key: its scan code follows and is ignored too
      keyboard::DropKey();
      continue;
    }
    if (ch == 13) break;
    if (ch == 8 || ch == 27) {
      // Backspace takes back one typed character, Esc all of them.
      for (int n = ch == 8 ? 1 : typed; n > 0 && typed > 0; --n, --typed) Emit("\b \b");
      continue;
    }
    if (ch < 32) continue;
    char echo = static_cast<char>(ch);
    Emit(std::string_view(&echo, 1));
    ++typed;
  }
  NewLine();
  if (!CurrentHost().ConsoleOutput("\n")) RuntimeError(kWriteFault);
}

bool KeyPressed() {
  crt::CatchInterrupt();
  Show().Poll();
  return keyboard::HasKey();
}

char ReadKey() {
  uint8_t ch = NextKey();
  auto& c = Con();
  if (c.keyObserver != nullptr) c.keyObserver(c.keyContext, ch);
  return static_cast<char>(ch);
}

char UpCase(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

void Delay(unsigned ms) {
  crt::CatchInterrupt();
  double micros = static_cast<double>(ms) * Con().delayScale * 1000.0;
  Show().Sleep(static_cast<uint64_t>(micros));
}

void Sound(unsigned hz) {
  if (hz <= 18) return;  // below what the timer can divide down to: no effect at all
  auto& c = Con();
  if (c.tone != hz) CurrentHost().Tone(hz);
  c.tone = hz;
}

void NoSound() {
  auto& c = Con();
  if (c.tone != 0) CurrentHost().Tone(0);
  c.tone = 0;
}

std::string Str(long long n) { return std::to_string(n); }

// A 32-bit linear congruential generator; the result takes the high bits of seed * n so that
// small ranges do not see the weak low bits.
uint16_t Random(uint16_t n) {
  auto& c = Con();
  c.seed = c.seed * 1664525u + 1013904223u;
  return static_cast<uint16_t>((static_cast<uint64_t>(c.seed) * n) >> 32);
}

void Randomize() {
  auto& c = Con();
  crt::TimeOfDay t = c.timeSource != nullptr ? c.timeSource(c.timeContext) : CurrentHost().TimeOfDayNow();
  c.seed = crt::SeedFromTime(t);
}

void Halt(int code) { throw ProgramExit{code}; }

namespace crt {

void CatchInterrupt() { sys::CatchConsoleBreak(OnInterrupt); }

const Cell* Cells() { return Con().cells; }

const screen::Screen& ScreenNow(uint64_t millis) {
  static_assert(sizeof(Cell) == 2, "cells are laid out as the adapter's text memory");
  const Console& c = Con();
  return screen::Capture({reinterpret_cast<const uint8_t*>(c.cells), c.column, c.row, c.waiting}, millis);
}
int CursorColumn() { return Con().column; }
int CursorRow() { return Con().row; }
uint8_t TextAttr() { return Con().attr; }
bool WaitingForInput() { return Con().waiting; }

unsigned CurrentTone() { return Con().tone; }

// Every distinct time of day its own seed.
uint32_t SeedFromTime(TimeOfDay t) { return HundredthsOf(t); }

uint32_t RandSeed() { return Con().seed; }
void SetRandSeed(uint32_t seed) { Con().seed = seed; }
void SetDelayScale(double factor) { Con().delayScale = factor < 0 ? 0 : factor; }

void SetTimeSource(TimeSource source, void* context) {
  Con().timeSource = source;
  Con().timeContext = context;
}

void SetKeyObserver(KeyObserver observer, void* context) {
  Con().keyObserver = observer;
  Con().keyContext = context;
}

void SetKeySource(KeySource source, void* context) {
  Con().keySource = source;
  Con().keySourceContext = context;
}

void Reset() {
  auto& c = Con();
  if (c.tone != 0) CurrentHost().Tone(0);
  c = Console{};
  for (auto& cell : c.cells) cell = {' ', kStartAttr};
  keyboard::Clear();
}

}  // namespace crt
