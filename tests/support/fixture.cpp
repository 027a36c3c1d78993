// fixture.cpp -- putting the services and the game back to program start between tests.
#include "support/fixture.h"

#include <fstream>
#include <sstream>

#include "boundary/host.h"
#include "game/state.h"
#include "hosts/headless/headless_host.h"
#include "services/crt.h"
#include "services/graph.h"

namespace kortest {

std::string SourceDir() { return KOR_SOURCE_DIR; }

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings as stored; a file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

HeadlessHost& Headless() {
  static HeadlessHost host;
  return host;
}

void ResetWorld() {
  // Assigned in place, so references from earlier Headless() calls stay valid but see the fresh
  // host.
  Headless() = HeadlessHost{};
  SetHost(&Headless());
  gfx::Reset();
  crt::Reset();
  game::ClearState();
  // A test with its own driver files must set its root after this call.
  gfx::SetFileRoot(SourceDir());
}

void OpenPlayScreen() {
  ResetWorld();
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "drivers\\");
  // Whatever mode detection picked, tests start in mode 1, 640 by 350 pixels.
  SetGraphMode(1);
}

}  // namespace kortest
