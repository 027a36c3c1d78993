// temp_dir.h -- a folder of a test's own for the files it writes and reads back.
#pragma once
#include <filesystem>
#include <string_view>

namespace kortest {

// A new, empty folder under the system's temporary folder, named koralimbus-LABEL-<random>: made
// with a name no other folder has, so that two test programs (another build, another checkout)
// running the same test at the same time never write into each other's files. Removed with all
// it holds when it goes out of scope. Throws std::filesystem::filesystem_error when no folder can
// be made, which fails the test that wanted it.
class TempDir {
 public:
  explicit TempDir(std::string_view label = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // A name inside the folder; nothing is made.
  std::filesystem::path Path(std::string_view name) const { return root_ / name; }

 private:
  std::filesystem::path root_;
};

}  // namespace kortest
