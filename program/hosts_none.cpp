// hosts_none.cpp -- a build without a window host: only --headless runs.
#include "program/hosts.h"

namespace program {

std::unique_ptr<Host> OpenWindowHost(const Options&, std::string& error, WindowSetup*) {
  error = "this build has no window";
  return nullptr;
}

bool ShowErrorBox(const std::string&) { return false; }
void SetWindowTitle(Host&, const std::string&) {}

}  // namespace program
