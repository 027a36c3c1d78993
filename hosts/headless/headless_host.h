// headless_host.h -- a host without window or sound: a virtual clock and keys from a supplier.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "boundary/host.h"

// Never blocks and shows nothing: Sleep moves the virtual clock at once, and a wait for a key
// asks the supplier (a test's scripted keys), which queues keys (keyboard::PushChar ...) and says
// whether it did; with none, no key can ever come and the program ends. It is also the host the
// services talk to when nothing else is installed: tests, tools, and the program after its window.
// The model for a new backend: a host is this much and its window system.
class HeadlessHost : public Host {
 public:
  using KeySupplier = std::function<bool()>;

  void Present(const screen::Screen&) override {}
  void Sleep(uint64_t micros) override;
  void WaitForKey() override;  // no supplier, or it queued nothing: ends with kReplayEnded
  void Poll() override {}
  uint64_t Micros() override { return clock_; }
  crt::TimeOfDay TimeOfDayNow() override;  // the start time plus the virtual clock
  void Tone(unsigned) override {}
  bool ConsoleOutput(std::string_view bytes) override;

  void SetKeySupplier(KeySupplier supplier) { supplier_ = std::move(supplier); }
  void SetStartTime(crt::TimeOfDay t) { start_ = t; }
  // Where the text written to the console is copied as it is written (nullptr: nowhere).
  // A failing copy is a failing console write.
  void SetConsoleMirror(std::FILE* mirror) { mirror_ = mirror; }

 private:
  uint64_t clock_ = 0;
  crt::TimeOfDay start_{12, 0, 0, 0};
  KeySupplier supplier_;
  std::FILE* mirror_ = nullptr;
};
