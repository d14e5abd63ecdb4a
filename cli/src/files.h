// Files as the table reads and writes them: bytes unchanged (no newline
// translation on Windows) and sizes for the progress bar. The -o file is
// output_file.h's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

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

}  // namespace cli
