// OutputFile on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "platform.h"

namespace dorvel_internal::platform {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link in /proc (/dev/stdout leads to /proc/self/fd/1) stands for an
// open file, whatever it is: such a name is written straight through.
bool IsProcessLink([[maybe_unused]] const std::string& link) {
#ifdef __linux__
  struct statfs folder;
  return statfs(FolderOf(link).c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC;
#else
  return false;
#endif
}

// A link to one of this process's own descriptors (/dev/stdout, /dev/fd/N)
// that is not open for writing: `>` says EBADF there, rather than open the
// file anew. 0, or EBADF.
int OwnDescriptorRefusal([[maybe_unused]] const std::string& link) {
#ifdef __linux__
  const std::string number = BaseOf(link);
  if (number.empty() || number.size() > 9 ||
      number.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  struct stat folder, own;
  if (stat(FolderOf(link).c_str(), &folder) != 0 || stat("/proc/self/fd", &own) != 0 ||
      folder.st_dev != own.st_dev || folder.st_ino != own.st_ino) {
    return 0;
  }
  const int flags = fcntl(std::stoi(number), F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY ? 0 : EBADF;
#else
  return 0;
#endif
}

enum class Reached { kName, kProcessLink, kFailed };

// Follows symbolic links from `path` to the name that `>` would write.
// kFailed with errno set.
Reached FollowLinks(std::string path, std::string* target) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = path;  // a missing name is created, as `>` creates it
      return Reached::kName;
    }
    if (IsProcessLink(path)) {
      *target = path;
      return Reached::kProcessLink;
    }
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return Reached::kFailed;
    link.resize(static_cast<std::size_t>(length));
    path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  errno = ELOOP;
  return Reached::kFailed;
}

std::string TemporaryName(const std::string& directory) {
  static std::atomic<unsigned> counter{0};
  // Short, whatever the target's name: it must fit in a folder entry too.
  return directory + "/.dorvel-cli-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

// The new file takes the old one's owner and group where the process may,
// then its mode (after the owner, which would clear a set-id bit). Where
// the group could not be kept, the group's bits would open the data to
// another group (the process's own): the new file has none.
bool KeepOwnerAndMode(int descriptor, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  struct stat made;
  if (fstat(descriptor, &made) != 0) return false;
  const mode_t group_bits = made.st_gid == old.st_gid ? 0 : 070;
  return fchmod(descriptor, old.st_mode & 07777 & ~group_bits) == 0;
}

// Blocks every signal for the few calls that give the file its name, so
// that a named temporary file cannot be left between them.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Gives an unnamed file (O_TMPFILE) a name in its folder.
bool LinkUnnamed(int descriptor, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
#ifdef AT_EMPTY_PATH
  // Without /proc; this one needs CAP_DAC_READ_SEARCH.
  if (errno == ENOENT && linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
    return true;
  }
#endif
  return false;
}

// The check that `>` makes of a file it would write, without emptying it:
// 0, or the reason.
int WriteRefusal(const std::string& path) {
  const int probe = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (probe < 0) return errno;
  close(probe);
  return 0;
}

// In a folder with the sticky bit (/tmp), only the file's owner, the
// folder's owner or root may replace a file, however writable the file:
// said before the run rather than after it. 0, or the reason.
int StickyRefusal(const std::string& directory, const struct stat& old) {
  struct stat folder;
  if (stat(directory.c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return 0;
  const uid_t self = geteuid();
  return self == 0 || self == old.st_uid || self == folder.st_uid ? 0 : EPERM;
}

// Why a new file could not take the name `target` in `directory`, before
// the output is written rather than after: 0, or the reason.
int NameFailure(const std::string& directory, const std::string& target) {
  const std::string base = BaseOf(target);
  if (base.empty()) return EISDIR;  // "folder/"
  const long name_max = pathconf(directory.c_str(), _PC_NAME_MAX);
  return name_max > 0 && base.size() > static_cast<std::size_t>(name_max) ? ENAMETOOLONG : 0;
}

// A new file in `directory` for the output: unnamed where the filesystem
// can make one. False with errno set.
struct NewFile {
  int descriptor = -1;
  bool unnamed = false;
  std::string temporary;  // the name of a named one
};

bool CreateIn(const std::string& directory, NewFile* made) {
#ifdef O_TMPFILE
  // Mode 0666 less the umask for a new file, as `>` makes it.
  made->descriptor = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  made->unnamed = made->descriptor >= 0;
  // Filesystems without unnamed files say so in one of these ways.
  if (made->descriptor < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return false;
  }
#endif
  for (int attempt = 0; made->descriptor < 0 && attempt < 100; ++attempt) {
    made->temporary = TemporaryName(directory);
    made->descriptor = open(made->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made->descriptor < 0 && errno != EEXIST) break;
  }
  if (made->descriptor >= 0) return true;
  made->temporary.clear();
  return false;
}

}  // namespace

std::string OutputFile::Reason(const char* what, int error_number) const {
  return name_ + ": " + what + ": " + std::strerror(error_number);
}

bool OutputFile::Open(const std::string& name, std::string* error, std::string* note) {
  name_ = name;
  const Reached reached = FollowLinks(name, &target_);
  if (reached == Reached::kFailed) {
    *error = Reason("cannot be written", errno);
    return false;
  }
  struct stat old;
  const bool exists = stat(target_.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    *error = Reason("cannot be written", errno);
    return false;
  }
  if (reached == Reached::kProcessLink || (exists && !S_ISREG(old.st_mode))) {
    // Appending to what /dev/stdout stands for keeps what the shell's `>>`
    // put there; on a device or a fifo it is plain writing.
    if (reached == Reached::kProcessLink && OwnDescriptorRefusal(target_) != 0) {
      *error = Reason("cannot be written", EBADF);
      return false;
    }
    const int flags = reached == Reached::kProcessLink ? O_APPEND : 0;
    descriptor_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | flags);
    if (descriptor_ < 0) *error = Reason("cannot be written", errno);
    return descriptor_ >= 0;
  }
  directory_ = FolderOf(target_);
  const int refusal = exists ? WriteRefusal(target_) : NameFailure(directory_, target_);
  if (refusal != 0) {
    *error = Reason("cannot be written", refusal);
    return false;
  }
  if (exists && StickyRefusal(directory_, old) != 0) {
    *error = Reason("cannot be replaced (its folder lets only the file's owner replace it)", EPERM);
    return false;
  }
  if (exists && old.st_nlink > 1) {
    *note = name + ": replaced by a new file; its other hard links keep the old content";
  }
  NewFile made;
  if (!CreateIn(directory_, &made)) {
    *error = Reason(exists ? "cannot be replaced (no new file in its folder)" : "cannot be written",
                    errno);
    return false;
  }
  replace_ = true;
  descriptor_ = made.descriptor;
  unnamed_ = made.unnamed;
  temporary_ = made.temporary;
  if (!temporary_.empty()) RemoveOnSignal(temporary_);
  if (exists && !KeepOwnerAndMode(descriptor_, old)) {
    *error = Reason("cannot be written (its mode cannot be kept)", errno);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      write_error_ = written < 0 ? errno : EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    written_ += static_cast<std::uint64_t>(written);
  }
  if (replace_ && written_ - sent_to_disk_ >= kWritebackBytes) StartWriteback();
  return true;
}

// Starts the disk's writing of what came since the last call, without
// waiting for it, so that the fsync at the end waits for the last few MB
// only. At 15 threads on 1,000,000 rows (55 MB out) the fsync took 4 ms
// instead of 20 to 77, and the run's median was 3 to 21 ms shorter in each
// of four sets of 30 alternating runs (0.274 s against 0.295 s in one).
// Only a hint: where it fails, the fsync does all the work.
void OutputFile::StartWriteback() {
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(descriptor_, static_cast<off_t>(sent_to_disk_),
                  static_cast<off_t>(written_ - sent_to_disk_), SYNC_FILE_RANGE_WRITE);
#endif
  sent_to_disk_ = written_;
}

bool OutputFile::Commit(std::string* error) {
  if (write_error_ == 0 && replace_ && fsync(descriptor_) != 0) write_error_ = errno;
  if (write_error_ == 0 && !unnamed_ && close(descriptor_) != 0) write_error_ = errno;
  if (!unnamed_) descriptor_ = -1;
  if (write_error_ != 0) {
    *error = "could not write to " + name_ + ": " + std::strerror(write_error_);
    Abandon();
    return false;
  }
  if (!replace_) return true;
  const SignalsHeld held;
  bool named = true;
  if (unnamed_) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = TemporaryName(directory_);
      named = LinkUnnamed(descriptor_, temporary_);
      if (named || errno != EEXIST) break;
    }
    if (!named) temporary_.clear();
  }
  if (!named || rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = Reason("cannot be replaced", errno);
    Abandon();
    return false;
  }
  temporary_.clear();
  RemoveOnSignal("");
  Abandon();  // closes the descriptor; nothing else is left
  return true;
}

void OutputFile::Abandon() {
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    RemoveOnSignal("");
    temporary_.clear();
  }
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
}

OutputFile::~OutputFile() {
  Abandon();
}

}  // namespace dorvel_internal::platform
