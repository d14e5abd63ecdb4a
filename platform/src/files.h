// Files as the table reads and writes them: bytes unchanged (no newline
// translation on Windows) and sizes for the progress bar. The -o file is
// output_file.h's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "byte_io.h"

namespace cli {

class FileSource : public ByteSource {
 public:
  // With `owned`, the file is closed with the source.
  explicit FileSource(std::FILE* file, bool owned = false) : file_(file), owned_(owned) {}
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;
  std::ptrdiff_t Read(char* data, std::size_t size) override;
  std::optional<std::uint64_t> Size() const override;

 private:
  std::FILE* file_;
  bool owned_;
};

// A table's input: the file at `path`, or standard input for "-" (in
// binary mode). Nothing when it cannot be read, with the message in
// *error ("NAME: cannot be opened: no such file").
std::unique_ptr<ByteSource> OpenInputFile(const std::string& path, std::string* error);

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
