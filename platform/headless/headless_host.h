// headless_host.h -- a host without window or sound: a virtual clock and keys from a supplier.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/host.h"

// Never blocks: Sleep moves the virtual clock at once, and a wait for a key asks the supplier,
// which queues keys (crt::PushChar, crt::PushExtended) and says whether it did.
class HeadlessHost : public Host {
 public:
  using KeySupplier = std::function<bool()>;

  void Sleep(uint64_t micros) override;
  void WaitForKey() override;  // no supplier, or it queued nothing: prints the message, kReplayEnded
  void Poll() override {}
  uint64_t Micros() override { return clock_; }
  crt::TimeOfDay TimeOfDayNow() override;  // the start time plus the virtual clock
  void Tone(unsigned hz) override;
  bool ConsoleOutput(std::string_view bytes) override;

  void SetKeySupplier(KeySupplier supplier) { supplier_ = std::move(supplier); }
  void SetReplayEndedMessage(std::string message) { endMessage_ = std::move(message); }
  void SetStartTime(crt::TimeOfDay t) { start_ = t; }
  void SetClock(uint64_t micros) { clock_ = micros; }
  // Where the text written to the console is copied as it is written (nullptr: nowhere).
  // A failing copy is a failing console write.
  void SetConsoleMirror(std::FILE* mirror) { mirror_ = mirror; }

  unsigned LastTone() const { return tone_; }       // 0: silent
  unsigned ToneStarts() const { return starts_; }   // times a tone began after silence
  unsigned ToneCalls() const { return calls_; }     // every call of Tone
  uint64_t SleptMicros() const { return slept_; }   // the sum of all Sleep calls

 private:
  uint64_t clock_ = 0;
  uint64_t slept_ = 0;
  crt::TimeOfDay start_{12, 0, 0, 0};
  KeySupplier supplier_;
  std::string endMessage_ = "koralimbus: the replay has no key left";
  std::FILE* mirror_ = nullptr;
  unsigned tone_ = 0;
  unsigned starts_ = 0;
  unsigned calls_ = 0;
};

namespace headless {
// The process-wide host that SetHost(nullptr) installs; SetHost(nullptr) also returns it to its
// state at program start (clock 0, 12:00:00.00, no supplier, no mirror).
HeadlessHost& DefaultHost();
}  // namespace headless
