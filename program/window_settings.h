// window_settings.h -- the window's settings for one run: the settings file, the command line
// over it for this run, and what the player changes in the window written back to the file.
#pragma once
#include <functional>
#include <string>

#include "program/options.h"
#include "program/settings.h"

namespace program {

// What the run plays with: the settings as read, with what the command line gives in their place
// (a size on the command line, --scale or --window, stands for both of the file's).
Settings WithCommandLine(Settings settings, const Options& options);

// The settings file of one run. Each change the player makes in the window is written at once
// over the settings as they were read, so that neither the command line's values nor the
// defaults of a file that could not be read are ever written; nothing at all is written when the
// file was there and could not be read.
class SettingsKeeper {
 public:
  // Reads `path` (LoadSettings: a damaged file is kept as .bad, with one line on standard error).
  // An empty path: no file, the defaults, nothing kept.
  explicit SettingsKeeper(std::string path);
  const Settings& Read() const { return read_; }
  // Applies the player's change to the kept settings and saves them whole. A file that cannot be
  // written is said once, in one "koralimbus:" line; play goes on.
  void Keep(const std::function<void(Settings&)>& change);

 private:
  std::string path_;
  bool canSave_ = false;
  bool saveFailed_ = false;
  Settings read_;
  Settings kept_;
};

// The settings file of the options: --config FILE, else DefaultSettingsPath().
std::string SettingsPathOf(const Options& options);

}  // namespace program
