#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>

#include "platform.h"

namespace dorvel_internal::platform {

// The descriptor, not fread: a read from a pipe hands on what has come so
// far instead of waiting for the whole request.
std::ptrdiff_t FileSource::Read(char* data, std::size_t size) {
  const int got =
      _read(_fileno(file_), data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
  return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
}

void UseBinaryMode(std::FILE* file) {
  _setmode(_fileno(file), _O_BINARY);
}

bool IsTerminal(std::FILE* file) {
  return _isatty(_fileno(file)) != 0;
}

std::optional<int> TerminalColumns(std::FILE* file) {
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) return {};
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return {};
  return static_cast<std::uint64_t>(info.st_size);
}

// Nothing to hold: the C library of Windows gives a file that the program
// opens no standard descriptor's number.
void ReserveClosedStandardDescriptors() {}

}  // namespace dorvel_internal::platform
