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
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_io.h"

namespace cli {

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

}  // namespace cli
