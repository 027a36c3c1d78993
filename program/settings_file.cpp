// settings_file.cpp -- the settings file on disk: where it is, reading it (a damaged one set aside
// as .bad), and saving a change into it: one save at a time, through a temporary file of its own
// renamed over the file, links written through to what they name. window_settings.cpp calls it;
// the text itself is settings_text.cpp's.
#include "program/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

#include "system/system.h"

namespace program {

namespace {

namespace fs = std::filesystem;

// Reads at most one byte over the limit of the file at `path`, and closes it again (Windows
// renames no file that is open). False with errno's reason.
bool ReadCapped(const fs::path& file, std::string& text, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  text.assign(kMaxSettingsBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  text.resize(static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace

std::string DefaultSettingsPath() {
  const std::string home = ConfigHome();
  if (home.empty()) return {};
  return sys::TextOf(sys::PathOf(home) / "koralimbus" / "settings.ini");
}

std::string SettingsTarget(const std::string& path) {
  fs::path p = sys::PathOf(path);
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return sys::TextOf(p);
}

LoadedSettings LoadSettings(const std::string& path) {
  LoadedSettings loaded;
  std::error_code ec;
  const fs::path file = sys::PathOf(path);
  if (path.empty()) return loaded;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return loaded;  // a link to none, too: saves make it
  const auto cannotRead = [&](const std::string& why) {
    std::fprintf(stderr, "koralimbus: cannot read the settings %s: %s; playing with the defaults, and changes are not saved\n",
                 sys::Printable(path).c_str(), why.c_str());
    loaded.canSave = false;
    return loaded;
  };
  if (fs::is_directory(status)) return cannotRead(std::strerror(EISDIR));
  if (!ec && !fs::is_regular_file(status)) return cannotRead("not a plain file");
  std::string text, error;
  if (ec || !ReadCapped(file, text, error)) return cannotRead(ec ? ec.message() : error);
  if (ParseSettings(text, loaded.settings, error)) {
    for (const std::string& line : RefuseDoubleBindings(loaded.settings)) {
      std::fprintf(stderr, "koralimbus: the settings %s: %s\n", sys::Printable(path).c_str(), line.c_str());
    }
    return loaded;
  }
  loaded.settings = Settings{};
  // Set aside under a name no older one has. A link goes itself: what it names is not touched.
  const auto taken = [](const std::string& name) {
    std::error_code unsure;
    return fs::symlink_status(sys::PathOf(name), unsure).type() != fs::file_type::not_found;
  };
  std::string kept = path + ".bad";
  for (int n = 1; n < 1000 && taken(kept); ++n) kept = path + ".bad." + std::to_string(n);
  ec = std::make_error_code(std::errc::file_exists);
  if (!taken(kept)) fs::rename(file, sys::PathOf(kept), ec);
  if (ec) {
    std::fprintf(stderr, "koralimbus: the settings %s are damaged (%s); playing with the defaults, and changes are not saved\n",
                 sys::Printable(path).c_str(), error.c_str());
    loaded.canSave = false;
  } else {
    std::fprintf(stderr, "koralimbus: the settings %s are damaged (%s); playing with the defaults, the file kept as %s\n",
                 sys::Printable(path).c_str(), error.c_str(), sys::Printable(kept).c_str());
  }
  return loaded;
}

bool SaveSettings(const std::string& path, const Settings& s, const std::vector<const SettingRow*>& rows,
                  std::string& error) {
  std::error_code ec;
  const fs::path target = sys::PathOf(SettingsTarget(path));
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::create_directories(folder, ec);
  // One save at a time into the folder: each reads what the one before it wrote.
  struct Lock {
    int held;
    ~Lock() { UnlockFolder(held); }
  } lock{LockFolder(sys::TextOf(folder))};

  std::string text;
  const fs::file_status status = fs::status(target, ec);
  std::optional<fs::perms> perms;
  if (status.type() == fs::file_type::not_found) {
    text = FormatSettings(s);
  } else {
    std::string now;
    if (ec || !fs::is_regular_file(status)) {
      error = ec ? ec.message() : "not a plain file";
      return false;
    }
    if (!ReadCapped(target, now, error)) return false;
    std::string damage;
    if (!EditSettings(now, s.window, rows, text, damage)) {
      error = "the file is damaged now (" + damage + ") and is left as it is";
      return false;
    }
    if (text == now) return true;
    perms = status.permissions();
  }

  // A name of its own, made afresh: never another save's file, nor one a link leads to.
  std::random_device random;
  std::FILE* f = nullptr;
  std::string temporary;
  for (int tries = 0; tries < 100 && f == nullptr; ++tries) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".new-%08x%08x", random(), random());
    temporary = sys::TextOf(target) + suffix;
    f = CreateNewFile(temporary);
    if (f == nullptr && errno != EEXIST) break;
  }
  if (f == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  const int writeErrno = errno;
  const bool closed = std::fclose(f) == 0;
  const fs::path temp = sys::PathOf(temporary);
  if (!written || !closed) {
    error = std::strerror(!written ? writeErrno : errno);
    fs::remove(temp, ec);
    return false;
  }
  if (perms) fs::permissions(temp, *perms, ec);  // the player's own, as the file had them
  fs::rename(temp, target, ec);
  if (ec) {
    error = ec.message();
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

bool SaveSettings(const std::string& path, const Settings& s, std::string& error) {
  std::vector<const SettingRow*> rows;
  for (const SettingRow& row : SettingRows()) rows.push_back(&row);
  return SaveSettings(path, s, rows, error);
}

}  // namespace program
