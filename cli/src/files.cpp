#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace cli {

std::ptrdiff_t FileSource::Read(char* data, std::size_t size) {
  const std::size_t got = std::fread(data, 1, size, file_);
  if (got == 0 && std::ferror(file_)) return -1;
  return static_cast<std::ptrdiff_t>(got);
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

TemporaryFile CreateFileBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const long long process = _getpid();
  constexpr int kFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
  constexpr int kMode = _S_IREAD | _S_IWRITE;
#else
  const long long process = getpid();
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL;
  constexpr int kMode = 0666;
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    TemporaryFile temporary;
    temporary.path =
        target + ".tmp-" + std::to_string(process) + "-" + std::to_string(counter.fetch_add(1));
#ifdef _WIN32
    const int descriptor = _open(temporary.path.c_str(), kFlags, kMode);
    if (descriptor >= 0) temporary.file = _fdopen(descriptor, "wb");
#else
    const int descriptor = open(temporary.path.c_str(), kFlags, kMode);
    if (descriptor >= 0) temporary.file = fdopen(descriptor, "wb");
#endif
    if (temporary.file != nullptr) return temporary;
    if (descriptor >= 0 || errno != EEXIST) break;
  }
  return {};
}

bool RenameOver(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
}

}  // namespace cli
