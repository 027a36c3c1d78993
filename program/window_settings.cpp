// window_settings.cpp -- the window's settings for one run: read, the command line over them, the
// player's changes written back.
#include "program/window_settings.h"

#include <cstdio>
#include <utility>

namespace program {

Settings WithCommandLine(Settings s, const Options& o) {
  s.window.Take(o.window, o.windowGiven);
  return s;
}

SettingsKeeper::SettingsKeeper(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  LoadedSettings loaded = LoadSettings(path_);
  canSave_ = loaded.canSave;
  read_ = kept_ = std::move(loaded.settings);
}

void SettingsKeeper::Keep(const std::function<void(Settings&)>& change) {
  if (!canSave_) return;
  change(kept_);
  std::string error;
  if (SaveSettings(path_, kept_, error) || saveFailed_) return;
  saveFailed_ = true;
  std::fprintf(stderr, "koralimbus: cannot save the settings %s: %s; the game goes on\n", path_.c_str(), error.c_str());
}

std::string SettingsPathOf(const Options& options) {
  return options.configPath.empty() ? DefaultSettingsPath() : options.configPath;
}

}  // namespace program
