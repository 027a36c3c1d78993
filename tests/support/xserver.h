// xserver.h -- a display for the tests that open windows: the one DISPLAY names, or a private X
// server started for the test program. POSIX; linked by the window tests alone.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

namespace kortest {

// A private Xvfb on a display number it picks itself. It dies with the test program even when
// that crashes, and holds none of the program's pipes: an orphaned server holding CTest's
// output pipe would hang the run. It does not reset when its last client leaves, because a
// server in reset refuses the next client: each test closes its window and connection.
class PrivateXServer {
 public:
  PrivateXServer() = default;
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() { Stop(); }

  // Starts the server and returns its display name (":N"); "" with the reason in `error` when
  // Xvfb is not installed or does not start.
  std::string Start(std::string& error);
  void Stop();

 private:
  pid_t pid_ = -1;
};

// The display of a whole test program: the one in DISPLAY when it is set, else a private X
// server, which DISPLAY then names (and SDL is told to use X11, so that a server that cannot be
// reached is reported as such, not hidden by SDL falling back to a driver without a window).
// Register it once, at namespace scope:
//   const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new kortest::TestDisplay);
// and skip the tests that need it when Available() is false (no DISPLAY and no Xvfb):
//   if (!kortest::TestDisplay::Available()) GTEST_SKIP() << kortest::TestDisplay::WhyNot();
class TestDisplay : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static bool Available() { return available_; }
  static const std::string& WhyNot() { return whyNot_; }

 private:
  static inline bool available_ = false;
  static inline std::string whyNot_;
  PrivateXServer server_;
  bool ours_ = false;
};

}  // namespace kortest
