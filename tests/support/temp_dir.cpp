// temp_dir.cpp -- a folder of a test's own, with a name no other has.
#include "support/temp_dir.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace kortest {

TempDir::TempDir(std::string_view label) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path();
  std::random_device device;
  std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
  std::error_code error;
  // Making the folder is what claims the name: a folder already there, whoever made it, means
  // another name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    const fs::path candidate = base / ("koralimbus-" + std::string(label) + "-" + suffix);
    if (fs::create_directory(candidate, error)) {
      root_ = candidate;
      return;
    }
    if (error) break;
  }
  throw fs::filesystem_error("no folder of the test's own", base,
                             error ? error : std::make_error_code(std::errc::file_exists));
}

TempDir::~TempDir() {
  // Left behind when it cannot go (a test made part of it unreadable): never a second failure.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace kortest
