// host.h -- the narrow interface between the services and whatever shows the picture and plays sound.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/crt.h"

// One implementation per backend (platform/headless, platform/sdl); chosen when the program starts.
// Only the services call it; the game never does.
class Host {
 public:
  virtual ~Host() = default;
  // Time passes (Delay): show the current picture, keep events flowing, return after `micros`.
  virtual void Sleep(uint64_t micros) = 0;
  // The program waits for a key and none is queued: show the picture, wait a little for input.
  // A host that can never deliver another key ends the program (ProgramExit).
  virtual void WaitForKey() = 0;
  // Gather pending events without waiting (KeyPressed).
  virtual void Poll() = 0;
  // Monotonic time in microseconds.
  virtual uint64_t Micros() = 0;
  // Wall-clock time of day for Randomize.
  virtual crt::TimeOfDay TimeOfDayNow() = 0;
  // Speaker: square wave of hz Hertz, 0 for silence.
  virtual void Tone(unsigned hz) = 0;
  // Every byte written to the text screen, for hosts that mirror it (a terminal, a log).
  // False when that output failed: the console write fails and ends the program.
  virtual bool ConsoleOutput(std::string_view bytes) {
    (void)bytes;
    return true;
  }
};

void SetHost(Host* host);  // nullptr: the headless host
Host& CurrentHost();
