// host.cpp -- which host the services talk to.
#include "boundary/host.h"

#include "boundary/exit.h"

namespace {

class InertHost final : public Host {
 public:
  void Present(const screen::Screen&) override {}
  void Sleep(uint64_t) override {}
  void WaitForKey() override { throw ProgramExit{exitcode::kReplayEnded}; }
  void Poll() override {}
  uint64_t Micros() override { return 0; }
  crt::TimeOfDay TimeOfDayNow() override { return crt::TimeOfDay{}; }
  void Tone(unsigned) override {}
};

InertHost inert;
Host* current = nullptr;

}  // namespace

void SetHost(Host* host) { current = host; }

Host& CurrentHost() { return current != nullptr ? *current : inert; }
