// headless_host.h -- a host without window or sound: a virtual clock and keys from a supplier.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "boundary/host.h"

// Never blocks and shows nothing: Sleep moves the virtual clock at once, and a wait for a key
// asks the supplier, which queues keys (keyboard::PushChar ...) and says whether it did.
// The model for a new backend: a host is this much and its window system.
class HeadlessHost : public Host {
 public:
  using KeySupplier = std::function<bool()>;

  void Present(const screen::Screen&) override {}
  void Sleep(uint64_t micros) override;
  void WaitForKey() override;  // no supplier, or it queued nothing: prints the message, kReplayEnded
  void Poll() override {}
  uint64_t Micros() override { return clock_; }
  crt::TimeOfDay TimeOfDayNow() override;  // the start time plus the virtual clock
  void Tone(unsigned) override {}
  bool ConsoleOutput(std::string_view bytes) override;

  void SetKeySupplier(KeySupplier supplier) { supplier_ = std::move(supplier); }
  void SetReplayEndedMessage(std::string message) { endMessage_ = std::move(message); }
  void SetStartTime(crt::TimeOfDay t) { start_ = t; }
  // Where the text written to the console is copied as it is written (nullptr: nowhere).
  // A failing copy is a failing console write.
  void SetConsoleMirror(std::FILE* mirror) { mirror_ = mirror; }

 private:
  uint64_t clock_ = 0;
  crt::TimeOfDay start_{12, 0, 0, 0};
  KeySupplier supplier_;
  std::string endMessage_ = "koralimbus: the replay has no key left";
  std::FILE* mirror_ = nullptr;
};
