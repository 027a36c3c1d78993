// crt.h -- the text console, keyboard, PC speaker, delay, random numbers, number text and exit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "boundary/time_of_day.h"

namespace screen {
class Screen;
}

// Text screen: 80 x 25 cells, (column, row) counted from 1.
void ClrScr();
void GotoXY(int column, int row);   // a position off the screen is ignored
void TextColor(int color);          // 16 and above: color mod 16 plus blink (143: blinking white)
void TextBackground(int color);     // color mod 8
void HighVideo();
void Write(std::string_view text);  // bytes of code page 437
void WriteLn(std::string_view text = {});
void ReadLn();                      // waits for Enter; echoes, Backspace erases one, Esc the line

// Keyboard.
bool KeyPressed();                  // never waits
char ReadKey();                     // waits; a key without a character gives 0, then its scan code
char UpCase(char ch);

// Timing, speaker, numbers, exit.
void Delay(unsigned ms);
void Sound(unsigned hz);            // 18 Hz or less: no effect at all
void NoSound();
std::string Str(long long n);       // decimal, "-" before a negative value, no leading spaces
uint16_t Random(uint16_t n);        // 0 .. n - 1 (0 when n is 0)
void Randomize();                   // seed from the time of day
[[noreturn]] void Halt(int code);   // throws ProgramExit

// What the program around the game and the tests see of the console side. Not used by the game;
// hosts see none of it: they are handed the screen (ScreenNow) through the host interface.
namespace crt {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
  uint8_t ch;
  uint8_t attr;  // foreground bits 0-3, background 4-6, blink 7
};

const Cell* Cells();                // kColumns * kRows, row by row
int CursorColumn();                 // 1-based
int CursorRow();
uint8_t TextAttr();
bool WaitingForInput();             // ReadLn or ReadKey is waiting (the cursor blinks)

// What the monitor shows now, `millis` into the run: the visual graphics page, or this text
// screen. What the services hand the host, and what pictures are made of.
const screen::Screen& ScreenNow(uint64_t millis);

// The tone the speaker is sounding now, in Hz; 0 when silent.
unsigned CurrentTone();

// Randomize's seed from a time of day: the hundredths of a second since midnight.
uint32_t SeedFromTime(TimeOfDay t);
uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

// Pacing: every Delay is multiplied by this factor (1 by default; 0 runs as fast as possible).
void SetDelayScale(double factor);

// Hooks for the game's recording, replay and trace tools.
using TimeSource = TimeOfDay (*)(void* context);
void SetTimeSource(TimeSource source, void* context);  // nullptr: the host's clock
using KeyObserver = void (*)(void* context, uint8_t ch);
void SetKeyObserver(KeyObserver observer, void* context);  // sees every character ReadKey returns
// Asked first when the program waits for a key and none is queued, before the host is: a replay's
// keys come from it in a window as headless. True when it queued keys (keyboard::PushChar ...).
using KeySource = bool (*)(void* context);
void SetKeySource(KeySource source, void* context);  // nullptr: the host's keys alone
// Ctrl+C is Ctrl-Break from now on; the first console call does it too. For a run that may wait
// on its files before the game begins.
void CatchInterrupt();

// Back to the state at program start: cleared screen in light grey on black, empty keyboard
// buffer, silent speaker, seed 0, no hooks. For tests and new runs.
void Reset();

}  // namespace crt
