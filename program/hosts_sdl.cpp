// hosts_sdl.cpp -- the window host of builds with SDL2.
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
  sdl.onScreenshot = [dir = options.shotDir] { SaveNumberedShot(dir); };
  return CreateSdlHost(sdl, error);
}

}  // namespace program
