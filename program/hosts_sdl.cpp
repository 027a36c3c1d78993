// hosts_sdl.cpp -- the window host of builds with SDL2.
#include <cstdio>

#include "platform/sdl/sdl_host.h"
#include "program/hosts.h"
#include "program/outputs.h"

namespace program {

std::unique_ptr<Host> OpenWindowHost(const Options& options, std::string& error) {
  SdlOptions sdl;
  sdl.scale = options.scale;
  sdl.width = options.width;
  sdl.height = options.height;
  sdl.fullscreen = options.fullscreen;
  sdl.mute = options.mute;
  sdl.pauseUnfocused = options.pauseUnfocused;
  // The picture's name goes where it cannot break a trace or recording on standard output.
  std::FILE* says = options.tracePath == "-" || options.recordPath == "-" ? stderr : stdout;
  sdl.onScreenshot = [dir = options.shotDir, says] { SaveNumberedShot(dir, says); };
  return CreateSdlHost(sdl, error);
}

}  // namespace program
