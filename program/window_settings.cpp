// window_settings.cpp -- the window's settings for one run: read, the command line over them, the
// player's changes written back.
#include "program/window_settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "program/outputs.h"
#include "services/graph.h"
#include "system/system.h"

namespace program {

// Lays the command line over the settings read, saves the player's changes, and reports a settings
// file that the run also uses for something else. SettingsKeeper holds the settings twice: read_
// stays as loaded, while kept_ takes the changes and unsaved_ lists the changed rows until a save
// succeeds. Command-line values go into the copy WithCommandLine returns, not into kept_.
// SettingsClash compares files by identity first, then by name.
Settings WithCommandLine(Settings s, const Options& o) {
  s.window.Take(o.window, o.windowGiven);
  return s;
}

SettingsKeeper::SettingsKeeper(std::string path) : path_(std::move(path)) {
  // canSave_ stays false here, so Keep returns before it even applies a change.
  if (path_.empty()) return;
  LoadedSettings loaded = LoadSettings(path_);
  canSave_ = loaded.canSave;
  read_ = kept_ = std::move(loaded.settings);
}

void SettingsKeeper::Keep(const std::function<void(Settings&)>& change) {
  if (!canSave_) return;
  const WindowSetup before = kept_.window;
  change(kept_);
  for (const SettingRow& row : SettingRows()) {
    if (ValueOf(row, before) != ValueOf(row, kept_.window) &&
        std::find(unsaved_.begin(), unsaved_.end(), &row) == unsaved_.end()) {
      // Listed once by address, and still listed after a failed save, so the next Keep tries it
      // again even if it changes nothing itself.
      unsaved_.push_back(&row);
    }
  }
  if (unsaved_.empty()) return;
  std::string error;
  if (SaveSettings(path_, kept_, unsaved_, error)) {
    unsaved_.clear();
    return;
  }
  if (saveFailed_) return;
  saveFailed_ = true;
  std::fprintf(stderr, "koralimbus: cannot save the settings %s: %s; the game goes on\n", sys::Printable(path_).c_str(),
               error.c_str());
}

std::string SettingsPathOf(const Options& options) {
  return options.configPath.empty() ? DefaultSettingsPath() : options.configPath;
}

std::optional<std::string> SettingsClash(const Options& options, const std::string& path) {
  if (path.empty()) return std::nullopt;
  namespace fs = std::filesystem;
  // By name, for what is not there yet (a trace about to be made); links followed.
  const auto place = [](const std::string& p) {
    std::error_code ec;
    const fs::path whole = fs::absolute(sys::PathOf(SettingsTarget(p)), ec);
    // Normalizing makes "a/../run.cfg" and "run.cfg" compare equal; if no absolute path can be
    // had, the path as given is used.
    return (ec ? sys::PathOf(p) : whole).lexically_normal();
  };
  struct Other {
    const std::string* path;
    const char* what;
  };
  const Other named[] = {{&options.replayPath, "the recording to replay"},
                         {&options.tracePath, "the trace"},
                         {&options.recordPath, "the recording"}};
  Inputs inputs;
  for (const Other& other : named) {
    if (!other.path->empty() && *other.path != "-") inputs.AddPath(*other.path, other.what);
  }
  if (options.replayPath == "-") inputs.AddDescriptor(sys::kStandardInput, "the recording to replay (standard input)");
  for (const std::string& file : gfx::FilesSought("drivers\\")) inputs.AddPath(file, "a file the game reads");

  std::string clash, also;
  if (const auto id = sys::IdOfPath(path)) {
    if (const Inputs::Input* input = inputs.Find(*id)) {
      clash = input->what;
      // The other path is added to the message only when it is spelled differently from the
      // settings path.
      if (!input->path.empty() && input->path != path) also = input->path;
    }
  }
  // What a link names is looked up only if the path itself matched nothing.
  if (const auto target = sys::IdOfPath(SettingsTarget(path)); clash.empty() && target) {
    if (const Inputs::Input* input = inputs.Find(*target)) clash = input->what, also = input->path;
  }
  for (const Other& other : named) {
    // The first match in the order of named wins; later ones are skipped once clash is set.
    if (!clash.empty() || other.path->empty() || *other.path == "-" || place(*other.path) != place(path)) continue;
    clash = other.what;
    if (*other.path != path) also = *other.path;
  }
  if (clash.empty()) return std::nullopt;
  return "koralimbus: the settings file " + sys::Printable(path) + " is " + clash + (also.empty() ? "" : " (" + sys::Printable(also) + ")") +
         "; name another with --config";
}

}  // namespace program
