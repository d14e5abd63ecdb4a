#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace dorvel_internal::platform {

// The descriptor, not fread: a read from a pipe hands on what has come so
// far instead of waiting for the whole request.
std::ptrdiff_t FileSource::Read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fileno(file_), data, size);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
  }
}

void UseBinaryMode(std::FILE*) {}

bool IsTerminal(std::FILE* file) {
  return isatty(fileno(file)) != 0;
}

std::optional<int> TerminalColumns(std::FILE* file) {
  struct winsize size;
  if (ioctl(fileno(file), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return {};
  return size.ws_col;
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace dorvel_internal::platform
