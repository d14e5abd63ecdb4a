// Where the table's bytes come from and go to: all that the operating
// system's layer implements for it (files, standard streams, the -o file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dorvel_internal::table {

// Where input bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 at the end, -1 on a read error.
  virtual std::ptrdiff_t Read(char* data, std::size_t size) = 0;
  // The whole size, where it is known before reading (a regular file), for
  // the progress.
  virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
};

// Where output bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const char* data, std::size_t size) = 0;
};

}  // namespace dorvel_internal::table
