// hosts.h -- the window host of this build, for the desktop entry to choose when it starts.
#pragma once
#include <memory>
#include <string>

#include "boundary/host.h"
#include "program/options.h"

namespace program {

// A host with a window, sized and set up as the options say; null with a one-line reason in
// `error` when none can be opened. `setup`: the set-up it was opened with, the settings file's
// and the command line's. The build links one implementation: hosts_sdl.cpp, or hosts_none.cpp
// in a build without a window.
std::unique_ptr<Host> OpenWindowHost(const Options& options, std::string& error, WindowSetup* setup = nullptr);

// Gives the window of `host` the title `title`, where it has one.
void SetWindowTitle(Host& host, const std::string& title);

// `text` in a message box of the window host's, waited on until the player closes it; false when
// none can be shown (none in a build without a window).
bool ShowErrorBox(const std::string& text);

}  // namespace program
