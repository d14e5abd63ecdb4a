// Files as the table reads and writes them: bytes unchanged (no newline
// translation on Windows), sizes for the progress bar, and a temporary file
// beside the output that takes its name only at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "table_stream.h"

namespace cli {

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override;

 private:
  std::FILE* file_;
};

class FileSink : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(const char* data, std::size_t size) override;

 private:
  std::FILE* file_;
};

// Switches a standard stream to binary mode (a no-op but on Windows).
void UseBinaryMode(std::FILE* file);

bool IsTerminal(std::FILE* file);

// The size of a regular file; nothing for a pipe or a terminal.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file);

// A new file beside `target` (same folder, so that a rename replaces the
// target in one step), opened for writing in binary mode.
struct TemporaryFile {
  std::FILE* file = nullptr;
  std::string path;
};
TemporaryFile CreateFileBeside(const std::string& target);

// While set, an interrupt (Ctrl-C) or termination removes the file at
// `path` before the program ends as the signal ends it; an empty path
// clears it.
void RemoveOnInterrupt(const std::string& path);

// Gives `from` the name `to`, replacing what was there. False on failure.
bool RenameOver(const std::string& from, const std::string& to);

}  // namespace cli
