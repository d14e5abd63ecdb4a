#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace cli {

// The descriptor, not fread: a read from a pipe hands on what has come so
// far instead of waiting for the whole request.
std::ptrdiff_t FileSource::Read(char* data, std::size_t size) {
  for (;;) {
#ifdef _WIN32
    // _read returns an int, so one request is capped at 1 GiB.
    const int got =
        _read(_fileno(file_), data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
#else
    const ssize_t got = read(fileno(file_), data, size);
    // A signal before the first byte is no failure: read again.
    if (got < 0 && errno == EINTR) continue;
#endif
    return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
  }
}

bool FileSink::Write(const char* data, std::size_t size) {
  // Success may only mean buffered; a later flush can still fail.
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

namespace {

// The temporary file of the run, for the signal handler: a fixed buffer,
// since the handler may not allocate.
char interrupted_path[4096];
volatile std::sig_atomic_t have_interrupted_path = 0;

extern "C" void RemoveAndEnd(int signal_number) {
  if (have_interrupted_path != 0) std::remove(interrupted_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void RemoveOnInterrupt(const std::string& path) {
  have_interrupted_path = 0;
  if (path.empty() || path.size() >= sizeof interrupted_path) return;
  std::memcpy(interrupted_path, path.c_str(), path.size() + 1);
  have_interrupted_path = 1;
  std::signal(SIGINT, RemoveAndEnd);
  std::signal(SIGTERM, RemoveAndEnd);
}

bool RenameOver(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
}

}  // namespace cli
