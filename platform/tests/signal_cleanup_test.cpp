// The named temporary file of a system without unnamed files: a signal
// that ends the process removes it first, and one the caller ignored
// stays ignored. Each case runs in a child of its own, which the signal
// ends.
#include "platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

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
  // it lives on. The raw wait status.
  int RunChild(int signal_number, bool marked, int ignored = 0) const {
    const pid_t child = fork();
    if (child == 0) {
      std::ofstream(partial_) << "half a table";
      if (ignored != 0) std::signal(ignored, SIG_IGN);
      if (marked) cli::RemoveOnSignal(partial_);
      std::raise(signal_number);
      _exit(0);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    return raw;
  }

  std::string partial_;
};

TEST_F(SignalCleanupTest, EachEndingSignalRemovesTheFileAndStillEndsTheProcess) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGALRM}) {
    const int raw = RunChild(signal_number, true);
    ASSERT_TRUE(WIFSIGNALED(raw)) << signal_number;
    EXPECT_EQ(WTERMSIG(raw), signal_number);
    EXPECT_FALSE(fs::exists(partial_)) << signal_number;
  }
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
