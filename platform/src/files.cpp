// What the POSIX and Windows files share: a table's input opened, with the
// reason in a message when it cannot be.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace dorvel_internal::platform {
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

bool FileSink::Write(const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, file_) == size;
}

}  // namespace dorvel_internal::platform
