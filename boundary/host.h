// host.h -- the narrow interface between the services and whatever shows the picture and plays sound.
#pragma once
#include <cstdint>
#include <string_view>

#include "boundary/time_of_day.h"

namespace screen {
class Screen;
}

// One implementation per host folder (hosts/headless, hosts/sdl, hosts/web), chosen
// when the program starts. Only the services call it, the game never does. Keys go from a host
// into the keyboard module (boundary/keyboard.h), never back through these calls.
class Host {
 public:
  virtual ~Host() = default;
  // What the monitor shows now. The services call it just before each Sleep, WaitForKey and
  // Poll; the host shows it then or during that call, as suits it. `screen` stays valid until
  // that call returns.
  virtual void Present(const screen::Screen& screen) = 0;
  // Time passes (Delay): keep events flowing, return after `micros`.
  virtual void Sleep(uint64_t micros) = 0;
  // The program waits for a key and none is queued: wait a little for input. A host that can
  // never deliver another key ends the program (ProgramExit).
  virtual void WaitForKey() = 0;
  // Gather pending events without waiting (KeyPressed).
  virtual void Poll() = 0;
  // Monotonic time in microseconds.
  virtual uint64_t Micros() = 0;
  // The time of day for Randomize; the computer's own clock unless a host has another.
  virtual crt::TimeOfDay TimeOfDayNow() { return crt::WallClockNow(); }
  // Speaker: square wave of hz Hertz, 0 for silence.
  virtual void Tone(unsigned hz) = 0;
  // Every byte written to the text screen, for hosts that mirror it (a terminal, a log).
  // False when that output failed: the console write fails and ends the program.
  virtual bool ConsoleOutput(std::string_view bytes) {
    (void)bytes;
    return true;
  }
};

// The host the services talk to, installed by whoever runs them (an entry, a test, a tool) before
// the first call. With none installed a service call is a fault of the caller's: the program
// stops with one line.
void SetHost(Host* host);
Host& CurrentHost();
