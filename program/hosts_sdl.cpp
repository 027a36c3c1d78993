// hosts_sdl.cpp -- the window host of builds with SDL2, set up from the settings file and the
// command line, its player's changes kept in that file.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boundary/keyboard.h"
#include "hosts/sdl/sdl_host.h"
#include "program/hosts.h"
#include "program/os.h"
#include "program/outputs.h"
#include "program/window_icon.h"
#include "program/window_settings.h"

namespace program {

namespace {

// The desktop entry's name (dist/), which the desktop matches the window's class or app id with.
constexpr const char* kAppId = "org.koralimbus.koralimbus";

keyboard::Codes CodesOf(GameKey key) {
  switch (key) {
    case GameKey::kLeft: return keyboard::CodesOf(keyboard::Key::kLeft);
    case GameKey::kRight: return keyboard::CodesOf(keyboard::Key::kRight);
    case GameKey::kUp: return keyboard::CodesOf(keyboard::Key::kUp);
    case GameKey::kDown: return keyboard::CodesOf(keyboard::Key::kDown);
    case GameKey::kFire: return keyboard::Codes{' ', 0};
    case GameKey::kEnter: return keyboard::CodesOf(keyboard::Key::kEnter);
    case GameKey::kEsc: return keyboard::CodesOf(keyboard::Key::kEsc);
  }
  return keyboard::Codes{' ', 0};
}

std::vector<SdlBinding> BindingsOf(const std::vector<std::pair<std::string, GameKey>>& names) {
  std::vector<SdlBinding> out;
  for (const auto& [name, key] : names) out.push_back({name, CodesOf(key)});
  return out;
}

}  // namespace

std::unique_ptr<Host> OpenWindowHost(const Options& options, std::string& error, WindowSetup* setup) {
  auto keeper = std::make_shared<SettingsKeeper>(SettingsPathOf(options));
  const Settings s = WithCommandLine(keeper->Read(), options);
  if (setup != nullptr) *setup = s.window;
  SdlOptions sdl;
  sdl.appId = kAppId;
  IconPixels icon = WindowIcon();
  sdl.icon = SdlIcon{icon.width, icon.height, std::move(icon.rgba)};
  sdl.window = s.window;
  sdl.keys = BindingsOf(s.keys);
  sdl.buttons = BindingsOf(s.buttons);
  // What the player changed, over the settings as they were read; a size within what the
  // settings file takes, so that the next run reads it back.
  sdl.onChange = [keeper](const WindowSetup& now, WindowSetup::Fields changed) {
    keeper->Keep([&now, changed](Settings& kept) {
      kept.window.Take(now, changed);
      if (changed & WindowSetup::kSize) {
        kept.window.width = WindowSetup::ClampedWidth(now.width);
        kept.window.height = WindowSetup::ClampedHeight(now.height);
      }
    });
  };
  // The picture's name goes where it cannot break a trace or recording on standard output.
  std::FILE* says = options.tracePath == "-" || options.recordPath == "-" ? stderr : stdout;
  // Without --shot-dir they go to the player's pictures folder (--shot's frames keep to the
  // current one); the window says where each went. Without a home folder (Windows has none of
  // this kind) they go to the default folder.
  const std::string shotDir = options.shotDirGiven ? options.shotDir : DefaultShotDir();
  sdl.onScreenshot = [shotDir, says, asShown = !options.rawScreenshots] {
    return SaveNumberedShot(shotDir, says, asShown);  // which makes the folder if need be
  };
  return CreateSdlHost(sdl, error);
}

bool ShowErrorBox(const std::string& text) { return sdlhost::ShowErrorBox(text, kAppId); }

void SetWindowTitle(Host& host, const std::string& title) { sdlhost::SetWindowTitle(host, title); }

}  // namespace program
