#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

std::string OpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case EINVAL:  // Windows, for a name that no file can have
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a folder";
    default:
      return std::strerror(error);
  }
}

bool IsFolder(std::FILE* file) {
  struct stat status {};
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::unique_ptr<ByteSource> OpenInputFile(const std::string& path, std::string* error) {
  if (path == "-") {
    UseBinaryMode(stdin);
    return std::make_unique<FileSource>(stdin);
  }
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // Windows refuses to open a folder with "permission denied".
    const int reason = errno;
    struct stat status {};
    const bool folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    *error = path + ": cannot be opened: " + (folder ? "is a folder" : OpenFailure(reason));
    return nullptr;
  }
  auto source = std::make_unique<FileSource>(file, true);
  if (IsFolder(file)) {
    *error = path + ": cannot be opened: is a folder";
    return nullptr;
  }
  return source;
}

FileSource::~FileSource() {
  if (owned_) std::fclose(file_);
}

std::optional<std::uint64_t> FileSource::Size() const {
  return RegularFileSize(file_);
}

// The descriptor, not fread: a read from a pipe hands on what has come so
// far instead of waiting for the whole request.
std::ptrdiff_t FileSource::Read(char* data, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    const int got =
        _read(_fileno(file_), data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
#else
    const ssize_t got = read(fileno(file_), data, size);
    if (got < 0 && errno == EINTR) continue;
#endif
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
  }
}

bool FileSink::Write(const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, file_) == size;
}

void UseBinaryMode([[maybe_unused]] std::FILE* file) {
#ifdef _WIN32
  _setmode(_fileno(file), _O_BINARY);
#endif
}

bool IsTerminal(std::FILE* file) {
#ifdef _WIN32
  return _isatty(_fileno(file)) != 0;
#else
  return isatty(fileno(file)) != 0;
#endif
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
#ifdef _WIN32
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return {};
#else
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return {};
#endif
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace cli
