// What -o does to what its name points at: each case in a folder of its
// own under the test's temporary folder, never on the system's own paths.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dorvel-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string At(const std::string& name) const { return (folder_ / name).string(); }

  // The folder's names, to see that no temporary file is left.
  std::string Names() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names += entry.path().filename().string() + " ";
    }
    return names;
  }

  fs::path folder_;
};

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  bool ok = false;
  std::string error;
  std::string note;
};

// Open, one write and Commit, as the table and the picture do.
Outcome WriteOutput(const std::string& path, const std::string& text) {
  Outcome outcome;
  dorvel_internal::platform::OutputFile file;
  if (!file.Open(path, &outcome.error, &outcome.note)) return outcome;
  file.Write(text.data(), text.size());
  outcome.ok = file.Commit(&outcome.error);
  return outcome;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST_F(OutputFileTest, RegularFileReplacedWithItsModeAndOwner) {
  for (const mode_t mode : {0600, 0640, 0755}) {
    const std::string path = At("plays.csv");
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    const bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    const ino_t old_inode = StatOf(path).st_ino;

    const Outcome got = WriteOutput(path, "new");
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.note, "");
    EXPECT_EQ(ReadFile(path), "new");
    const struct stat now = StatOf(path);
    EXPECT_NE(now.st_ino, old_inode) << "replaced, not rewritten in place";
    EXPECT_EQ(now.st_mode & 07777, mode);
    if (root) {
      EXPECT_EQ(now.st_uid, kNobody);
      EXPECT_EQ(now.st_gid, kNobody);
    }
    EXPECT_EQ(Names(), "plays.csv ");
  }
}

TEST_F(OutputFileTest, NewFileTakesTheUmasksMode) {
  const mode_t old_mask = umask(027);
  const Outcome got = WriteOutput(At("new.csv"), "rows");
  umask(old_mask);
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(StatOf(At("new.csv")).st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), "new.csv ");
}

TEST_F(OutputFileTest, SymbolicLinksAreFollowedToTheFileTheyName) {
  fs::create_directory(folder_ / "data");
  WriteFile(At("data/real.csv"), "old");
  ASSERT_EQ(chmod(At("data/real.csv").c_str(), 0600), 0);
  // A chain: a relative link to a link in another folder, itself relative.
  fs::create_symlink("real.csv", folder_ / "data" / "inner");
  fs::create_symlink("data/inner", folder_ / "outer");
  fs::create_symlink("data/missing.csv", folder_ / "dangling");

  Outcome got = WriteOutput(At("outer"), "new");
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_TRUE(fs::is_symlink(folder_ / "outer"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "data" / "inner"));
  EXPECT_EQ(ReadFile(At("data/real.csv")), "new");
  EXPECT_EQ(StatOf(At("data/real.csv")).st_mode & 07777, 0600u);

  // As with `>`, a link to a missing file creates that file.
  got = WriteOutput(At("dangling"), "made");
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling"));
  EXPECT_EQ(ReadFile(At("data/missing.csv")), "made");
  EXPECT_EQ(Names().size(), std::string("outer data dangling ").size());
}

TEST_F(OutputFileTest, HardLinkIsReplacedAndSaysSo) {
  WriteFile(At("one.csv"), "old");
  fs::create_hard_link(folder_ / "one.csv", folder_ / "two.csv");
  const Outcome got = WriteOutput(At("one.csv"), "new");
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.note, At("one.csv") +
                          ": replaced by a new file; its other hard links keep the old "
                          "content");
  EXPECT_EQ(ReadFile(At("one.csv")), "new");
  EXPECT_EQ(ReadFile(At("two.csv")), "old");
}

// Runs `body` as an unprivileged user when the test runs as root (in a
// forked child that drops to nobody), else in a child as it is.
int AsUnprivilegedUser(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(90);
    }
    _exit(body());
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(OutputFileTest, FileTheUserMayNotWriteIsRefused) {
  // The folder is open to all, so that only the file's own mode refuses.
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  const std::string locked = At("locked.csv");
  const std::string open = At("open.csv");
  WriteFile(locked, "old");
  WriteFile(open, "old");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  ASSERT_EQ(chmod(open.c_str(), 0666), 0);
  const int status = AsUnprivilegedUser([&] {
    if (access(folder_.c_str(), W_OK | X_OK) != 0) return 91;
    const Outcome refused = WriteOutput(locked, "new");
    if (refused.ok || refused.error != locked + ": cannot be written: Permission denied") return 1;
    return WriteOutput(open, "new").ok ? 0 : 2;
  });
  if (status == 90) GTEST_SKIP() << "could not become the user nobody to be refused as one";
  if (status == 91) GTEST_SKIP() << "the temporary folder's parents are closed to nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(locked), "old");
  EXPECT_EQ(ReadFile(open), "new");
  EXPECT_EQ(Names().size(), std::string("locked.csv open.csv ").size());
}

// A user's file whose group is not theirs: the new file cannot keep the
// group, and its group's bits, given to the user's own group, would show
// the data to others.
TEST_F(OutputFileTest, GroupThatCannotBeKeptGetsNoAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file a group its owner is not in";
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  const std::string shared = At("shared.csv");
  WriteFile(shared, "old");
  ASSERT_EQ(chown(shared.c_str(), kNobody, 0), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
  const int status = AsUnprivilegedUser([&] {
    if (access(folder_.c_str(), W_OK | X_OK) != 0) return 91;
    return WriteOutput(shared, "new").ok ? 0 : 1;
  });
  if (status == 90) GTEST_SKIP() << "could not become the user nobody";
  if (status == 91) GTEST_SKIP() << "the temporary folder's parents are closed to nobody";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadFile(shared), "new");
  const struct stat now = StatOf(shared);
  EXPECT_EQ(now.st_uid, kNobody);
  EXPECT_NE(now.st_gid, 0u);
  EXPECT_EQ(now.st_mode & 07777, 0600u);
}

// In a sticky folder (as /tmp is), another user's file that anyone may
// write cannot be replaced: refused before any output, not after it.
TEST_F(OutputFileTest, AnotherUsersFileInAStickyFolderIsRefusedAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  ASSERT_EQ(chmod(folder_.c_str(), 01777), 0);
  const std::string theirs = At("theirs.csv");
  WriteFile(theirs, "old");
  ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
  const int status = AsUnprivilegedUser([&] {
    if (access(folder_.c_str(), W_OK | X_OK) != 0) return 91;
    std::string error, note;
    dorvel_internal::platform::OutputFile file;
    if (file.Open(theirs, &error, &note)) return 1;
    const std::string expected =
        theirs +
        ": cannot be replaced (its folder lets only the file's owner replace it): Operation not "
        "permitted";
    return error == expected ? 0 : 2;
  });
  if (status == 90) GTEST_SKIP() << "could not become the user nobody";
  if (status == 91) GTEST_SKIP() << "the temporary folder's parents are closed to nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(theirs), "old");
  EXPECT_EQ(Names(), "theirs.csv ");
}

TEST_F(OutputFileTest, FifoIsWrittenStraightThrough) {
  const std::string fifo = At("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  const Outcome got = WriteOutput(fifo, "rows\n");
  reader.join();
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(received, "rows\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Names(), "pipe ");
}

TEST_F(OutputFileTest, DevicesAreWrittenStraightThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "mknod of a device needs root";
  // Copies of the null and the full device, made in the test's folder.
  ASSERT_EQ(mknod(At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(At("full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  const Outcome to_null = WriteOutput(At("null"), "rows\n");
  EXPECT_TRUE(to_null.ok) << to_null.error;
  EXPECT_TRUE(fs::is_character_file(At("null")));
  const Outcome to_full = WriteOutput(At("full"), "rows\n");
  EXPECT_FALSE(to_full.ok);
  EXPECT_EQ(to_full.error, "could not write to " + At("full") + ": No space left on device");
  EXPECT_TRUE(fs::is_character_file(At("full")));
  EXPECT_EQ(Names().size(), std::string("null full ").size());
}

TEST_F(OutputFileTest, LinkToAnOpenFileIsWrittenStraightThrough) {
  // What /dev/stdout is: a link to /proc/self/fd/N.
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), folder_ / "stdout");
  const Outcome got = WriteOutput(At("stdout"), "rows\n");
  close(ends[1]);
  char buffer[16] = {};
  const ssize_t length = read(ends[0], buffer, sizeof buffer);
  close(ends[0]);
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0), "rows\n");
  EXPECT_TRUE(fs::is_symlink(folder_ / "stdout"));
}

TEST_F(OutputFileTest, NamesUpToTheFolderEntryLimit) {
  const std::string longest(255, 'n');
  EXPECT_TRUE(WriteOutput(At(longest), "new").ok);  // made
  const Outcome replaced = WriteOutput(At(longest), "newer");
  EXPECT_TRUE(replaced.ok) << replaced.error;
  EXPECT_EQ(ReadFile(At(longest)), "newer");
  EXPECT_EQ(Names(), longest + " ");
  const Outcome too_long = WriteOutput(At(longest + "n"), "new");
  EXPECT_EQ(too_long.error, At(longest + "n") + ": cannot be written: File name too long");
}

TEST_F(OutputFileTest, EachRefusalSaysWhy) {
  fs::create_directory(folder_ / "sub");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {At("missing/out.csv"), ": cannot be written: No such file or directory"},
      {At("sub"), ": cannot be written: Is a directory"},
      {At("sub/"), ": cannot be written: Is a directory"},
  };
  for (const auto& c : cases) {
    const Outcome got = WriteOutput(c.path, "new");
    EXPECT_FALSE(got.ok) << c.path;
    EXPECT_EQ(got.error, c.path + c.error);
  }
  EXPECT_EQ(Names(), "sub ");
}

TEST_F(OutputFileTest, OutputNotCommittedLeavesTheOldFile) {
  WriteFile(At("plays.csv"), "old");
  {
    dorvel_internal::platform::OutputFile file;
    std::string error, note;
    ASSERT_TRUE(file.Open(At("plays.csv"), &error, &note)) << error;
    ASSERT_TRUE(file.Write("half", 4));
  }
  EXPECT_EQ(ReadFile(At("plays.csv")), "old");
  EXPECT_EQ(Names(), "plays.csv ");
}

}  // namespace
