// fuzz_support.h -- a scratch folder per fuzz process and the services back at program start.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "boundary/host.h"
#include "hosts/headless/headless_host.h"
#include "game/state.h"
#include "services/crt.h"
#include "services/graph.h"

namespace fuzzsupport {

// A folder of its own with a drivers/ below it, made once per process.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("koralimbus-fuzz-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(d / "drivers");
    // The real driver, so that graphics opens and only the file under test is odd.
    std::filesystem::copy_file(std::filesystem::path(KOR_SOURCE_DIR) / "drivers" / "EGAVGA.BGI",
                               d / "drivers" / "EGAVGA.BGI",
                               std::filesystem::copy_options::overwrite_existing);
    static const std::filesystem::path kept = d;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(kept, ec);
    });
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Graphics opened as the game opens it for play: detection, then the two-page mode.
inline bool OpenGraphics() {
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "drivers\\");
  SetGraphMode(1);
  return gfx::Active();
}

inline void ResetServices() {
  static HeadlessHost host;  // no keys: a wait for one ends the input at once
  host = HeadlessHost{};
  SetHost(&host);
  gfx::Reset();
  crt::Reset();
  game::ClearState();
  gfx::SetFileRoot(Scratch().string());
}

}  // namespace fuzzsupport
