// The named temporary file of a system without unnamed files: a signal
// that ends the process removes it first, and one the caller ignored
// stays ignored. Each case runs in a child of its own, which the signal
// ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform.h"

namespace {

namespace fs = std::filesystem;

class SignalCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dorvel-signal-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    partial_ = (fs::path(pattern) / ".dorvel-cli-1-0.tmp").string();
  }
  void TearDown() override { fs::remove_all(fs::path(partial_).parent_path()); }

  // The child makes the partial file, marks it (when `marked`), and gets
  // `signal_number` with `ignored` set to SIG_IGN beforehand; exits 0 if
  // it lives on. The raw wait status, 0 for one that the signal stopped.
  int RunChild(int signal_number, bool marked, int ignored = 0) const {
    const pid_t child = fork();
    if (child == 0) {
      const rlimit no_core{0, 0};  // the signals that dump core leave no file
      setrlimit(RLIMIT_CORE, &no_core);
      std::ofstream(partial_) << "half a table";
      if (ignored != 0) std::signal(ignored, SIG_IGN);
      if (marked) dorvel_internal::platform::RemoveOnSignal(partial_);
      std::raise(signal_number);
      _exit(0);
    }
    int raw = 0;
    waitpid(child, &raw, WUNTRACED);
    if (WIFSTOPPED(raw)) {  // a signal that stops the process does not end it
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return 0;
    }
    return raw;
  }

  std::string partial_;
};

// The signals are found as the system has them: each one that ends an
// unmarked child is one the mark must cover, the real-time ones and
// SIGSTKFLT included. (Those between 31 and SIGRTMIN are the C library's
// own, and SIGKILL cannot be caught.)
TEST_F(SignalCleanupTest, EverySignalThatEndsTheProcessRemovesTheFileAndStillEndsIt) {
  int covered = 0;
  for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
    if (signal_number == SIGKILL || (signal_number > 31 && signal_number < SIGRTMIN)) continue;
    const int unmarked = RunChild(signal_number, false);
    if (!WIFSIGNALED(unmarked)) continue;
    ASSERT_EQ(WTERMSIG(unmarked), signal_number);
    const int raw = RunChild(signal_number, true);
    ASSERT_TRUE(WIFSIGNALED(raw)) << signal_number;
    EXPECT_EQ(WTERMSIG(raw), signal_number);
    EXPECT_FALSE(fs::exists(partial_)) << "signal " << signal_number << " left the file";
    fs::remove(partial_);
    ++covered;
  }
  EXPECT_GE(covered, 20 + SIGRTMAX - SIGRTMIN);
}

TEST_F(SignalCleanupTest, IgnoredSignalStaysIgnoredAndAClearedNameStays) {
  const int ignored = RunChild(SIGHUP, true, SIGHUP);
  ASSERT_TRUE(WIFEXITED(ignored));
  EXPECT_EQ(WEXITSTATUS(ignored), 0);
  EXPECT_TRUE(fs::exists(partial_));
  // Not marked: the file is not the signal's to remove.
  const int unmarked = RunChild(SIGTERM, false);
  ASSERT_TRUE(WIFSIGNALED(unmarked));
  EXPECT_EQ(WTERMSIG(unmarked), SIGTERM);
  EXPECT_TRUE(fs::exists(partial_));
}

}  // namespace
