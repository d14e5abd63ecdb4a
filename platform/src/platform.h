// The operating system's part of dorvel-cli, the one header over its POSIX
// (*_posix.cpp) and Windows (*_windows.cpp) files: the table's inputs and
// outputs as byte sources and sinks, the -o file, the signals that remove a
// temporary file, and the standard descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "byte_io.h"

namespace dorvel_internal::platform {

// The one part of the table engine that the system's files serve.
using table::ByteSink;
using table::ByteSource;

// Files as the table reads and writes them: bytes unchanged (no newline
// translation on Windows) and sizes for the progress bar.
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

class FileSink : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(const char* data, std::size_t size) override;

 private:
  std::FILE* file_;
};

// A table's input: the file at `path`, or standard input for "-" (in
// binary mode). Nothing when it cannot be read, with the message in
// *error ("NAME: cannot be opened: no such file").
std::unique_ptr<ByteSource> OpenInputFile(const std::string& path, std::string* error);

// Switches a standard stream to binary mode (a no-op but on Windows).
void UseBinaryMode(std::FILE* file);

bool IsTerminal(std::FILE* file);

// The width in columns of the terminal (or console window) that `file`
// writes to; nothing when it is not one or does not say.
std::optional<int> TerminalColumns(std::FILE* file);

// The size of a regular file; nothing for a pipe or a terminal.
std::optional<std::uint64_t> RegularFileSize(std::FILE* file);

// The file that -o (and curve --svg) names, written the way the shell's `>`
// reaches it but never left half written:
//   - a regular file is replaced in one step by a new one made beside it,
//     with the old one's mode (and owner and group where the process may);
//     a file the user may not write is refused, as `>` refuses it;
//   - a symbolic link is followed, and its target is replaced so;
//   - anything else (a device, a fifo, /dev/stdout) is written straight
//     through, never replaced.
// On Linux the new file has no name until it is complete, so no signal,
// not even SIGKILL, can leave it behind; elsewhere it has a short name of
// its own that every signal that ends the process removes.
class OutputFile : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override;  // an output not committed is dropped

  // Makes the file ready for writing. False with the reason in *error
  // ("NAME: cannot be written: Permission denied"); *note may get a line
  // the user should read even on success (a hard link that is broken).
  // Messages carry the name as given: the caller shows them escaped.
  bool Open(const std::string& name, std::string* error, std::string* note);

  // Writes on the descriptor itself: one system call per piece.
  bool Write(const char* data, std::size_t size) override;

  // Gives the complete output its name. False with the reason in *error;
  // the old file is then as it was.
  bool Commit(std::string* error);

  // Drops what was written; the old file is as it was (a straight-through
  // target keeps what reached it).
  void Abandon();

 private:
  std::string Reason(const char* what, int error_number) const;
  void StartWriteback();

  static constexpr std::uint64_t kWritebackBytes = 8u << 20;

  std::string name_;       // as the user gave it, for messages
  std::string target_;     // what is written: the name with links followed
  std::string directory_;  // the target's folder
  std::string temporary_;  // the named temporary file, where there is one
  int descriptor_ = -1;
  bool replace_ = false;            // false: written straight through
  bool unnamed_ = false;            // the new file has no name yet (Linux)
  std::uint64_t written_ = 0;       // bytes written so far
  std::uint64_t sent_to_disk_ = 0;  // of which the disk's writing was started
  int write_error_ = 0;             // errno of the first failed write
};

// A named temporary file removed by any signal that ends the process, for
// the systems where a file cannot be made without a name: while set, each
// signal that would end the process removes the file at `path` first and
// then ends the process as the signal ends it. A signal the process
// ignores stays ignored. An empty path clears it.
void RemoveOnSignal(const std::string& path);

// A standard descriptor (input, output, error) that the caller closed is
// taken by the null device opened the other way round, so that no file
// the program opens later gets its number (the input file as "standard
// output", to be written into) and its reads or writes still fail as on
// a closed descriptor. Nothing on Windows.
void ReserveClosedStandardDescriptors();

}  // namespace dorvel_internal::platform
