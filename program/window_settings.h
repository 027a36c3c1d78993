// window_settings.h -- the window's settings for one run: the settings file, the command line
// over it for this run, and what the player changes in the window written back to the file.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/options.h"
#include "program/settings.h"

namespace program {

// What the run plays with: the settings as read, with what the command line gives in their place
// (a size on the command line, --scale or --window, stands for both of the file's).
Settings WithCommandLine(Settings settings, const Options& options);

// The settings file of one run. Each change the player makes in the window is saved at once:
// the file is read again and only the settings the player changed are written into it, so that
// neither the command line's values nor the defaults of a file that could not be read are ever
// written, and what another window or an editor wrote meanwhile stays; nothing at all is
// written when the file was there and could not be read.
class SettingsKeeper {
 public:
  // Reads `path` (LoadSettings: a damaged file is kept as .bad, with one line on standard error).
  // An empty path: no file, the defaults, nothing kept.
  explicit SettingsKeeper(std::string path);
  const Settings& Read() const { return read_; }
  // Applies the player's change to the kept settings and saves the settings it changed, with
  // any an earlier save failed to write. A file that cannot be written is said once, in one
  // "koralimbus:" line; play goes on.
  void Keep(const std::function<void(Settings&)>& change);

 private:
  std::string path_;
  bool canSave_ = false;
  bool saveFailed_ = false;
  Settings read_;
  Settings kept_;
  std::vector<const SettingRow*> unsaved_;
};

// The settings file of the options: --config FILE, else DefaultSettingsPath().
std::string SettingsPathOf(const Options& options);

// The one "koralimbus:" line when the settings file at `path` (or what its link names) is a file
// the run reads or writes besides: the recording to replay (standard input for --replay -), the
// trace, the recording made, the driver and font files. Nothing when there is no clash. Checked
// before the file is read, so that nothing is touched.
std::optional<std::string> SettingsClash(const Options& options, const std::string& path);

}  // namespace program
