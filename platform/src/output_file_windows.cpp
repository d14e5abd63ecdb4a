// OutputFile on Windows: a named temporary file beside the target, which
// MoveFileEx puts in the target's place in one step.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace dorvel_internal::platform {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + 1);  // keeps "C:\" whole
}

std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  const std::string separator = folder.back() == '/' || folder.back() == '\\' ? "" : "\\";
  return folder + separator + ".dorvel-cli-" + std::to_string(_getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

// The C library's error number for a Windows error, for the message.
int ErrnoOf(DWORD failure) {
  switch (failure) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    default:
      return EIO;
  }
}

// Why an existing name could not be opened for writing: a folder gives
// ERROR_ACCESS_DENIED, yet it is no permission that is missing.
int OpenFailure(const std::string& name, DWORD failure) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  return ErrnoOf(failure);
}

}  // namespace

std::string OutputFile::Reason(const char* what, int error_number) const {
  return name_ + ": " + what + ": " + std::strerror(error_number);
}

bool OutputFile::Open(const std::string& name, std::string* error, std::string* note) {
  static_cast<void>(note);
  name_ = name;
  target_ = name;
  // Opening what is there, without emptying it, tells a device (NUL, CON)
  // or a pipe from a file, and makes the check that `>` makes.
  const HANDLE probe = CreateFileA(name.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD failure = probe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  const bool exists = probe != INVALID_HANDLE_VALUE;
  const DWORD type = exists ? GetFileType(probe) : FILE_TYPE_UNKNOWN;
  if (exists) CloseHandle(probe);
  if (exists && type != FILE_TYPE_DISK) {
    descriptor_ = _open(name.c_str(), _O_WRONLY | _O_BINARY);
    if (descriptor_ < 0) *error = Reason("cannot be written", errno);
    return descriptor_ >= 0;
  }
  if (!exists && failure != ERROR_FILE_NOT_FOUND) {
    *error = Reason("cannot be written", OpenFailure(name, failure));
    return false;
  }
  // The read-only attribute, which a replacing move would not heed.
  if (exists && _access(name.c_str(), 2) != 0) {
    *error = Reason("cannot be written", errno);
    return false;
  }
  directory_ = FolderOf(name);
  for (int attempt = 0; descriptor_ < 0 && attempt < 100; ++attempt) {
    temporary_ = TemporaryName(directory_);
    descriptor_ =
        _open(temporary_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0) {
    temporary_.clear();
    *error = Reason(exists ? "cannot be replaced (no new file in its folder)" : "cannot be written",
                    errno);
    return false;
  }
  RemoveOnSignal(temporary_);
  replace_ = true;
  return true;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int written = _write(descriptor_, data, piece);
    if (written <= 0) {
      write_error_ = written < 0 ? errno : EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (write_error_ == 0 && replace_ && _commit(descriptor_) != 0) write_error_ = errno;
  if (write_error_ == 0 && _close(descriptor_) != 0) write_error_ = errno;
  descriptor_ = -1;
  if (write_error_ != 0) {
    *error = "could not write to " + name_ + ": " + std::strerror(write_error_);
    Abandon();
    return false;
  }
  if (!replace_) return true;
  if (MoveFileExA(temporary_.c_str(), target_.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    *error = name_ + ": cannot be replaced (Windows error " + std::to_string(GetLastError()) + ")";
    Abandon();
    return false;
  }
  temporary_.clear();
  RemoveOnSignal("");
  return true;
}

void OutputFile::Abandon() {
  if (descriptor_ >= 0) _close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) {
    _unlink(temporary_.c_str());
    RemoveOnSignal("");
    temporary_.clear();
  }
}

OutputFile::~OutputFile() {
  Abandon();
}

}  // namespace dorvel_internal::platform
