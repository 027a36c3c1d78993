// fixture.h -- putting the services and the game back to program start between tests.
#pragma once
#include <filesystem>
#include <string>

#include "hosts/headless/headless_host.h"

namespace kortest {

// Text mode, empty keyboard, silent speaker, seed 0, game state all zero, a fresh headless host
// installed, driver and font files looked up in the source tree.
void ResetWorld();
// ResetWorld, then open graphics as the game does for play: detect, then mode 1 (640 x 350).
void OpenPlayScreen();
// The headless host ResetWorld installs.
HeadlessHost& Headless();
// The source tree's folder, for reading fixtures and the committed driver and font files.
std::string SourceDir();
// A file's bytes as they are; empty when it is missing or cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace kortest
