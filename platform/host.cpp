// host.cpp -- which host the services talk to.
#include "platform/host.h"

#include "platform/headless/headless_host.h"

namespace {
Host* current = nullptr;
}  // namespace

namespace headless {
HeadlessHost& DefaultHost() {
  static HeadlessHost host;
  return host;
}
}  // namespace headless

void SetHost(Host* host) {
  if (host == nullptr) headless::DefaultHost() = HeadlessHost{};
  current = host;
}

Host& CurrentHost() { return current != nullptr ? *current : headless::DefaultHost(); }
