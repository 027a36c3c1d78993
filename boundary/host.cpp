// host.cpp -- which host the services talk to.
#include "boundary/host.h"

#include <cstdio>
#include <cstdlib>

namespace {

Host* current = nullptr;

}  // namespace

void SetHost(Host* host) { current = host; }

Host& CurrentHost() {
  if (current == nullptr) {
    // Every entry installs a host before it calls a service; reaching here is a fault of ours.
    std::fputs("koralimbus: internal error: a service was called with no host installed\n", stderr);
    std::abort();
  }
  return *current;
}
