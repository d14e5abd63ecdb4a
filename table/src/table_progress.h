// The table's progress line: rows, rows per second and the share of the
// input read, redrawn in place (the command shows it on a terminal).
#pragma once

#include <chrono>
#include <cstdint>

#include "byte_io.h"

namespace cli {

class Progress {
 public:
  Progress(ByteSink* err, std::uint64_t total_bytes) : err_(err), total_(total_bytes) {}
  ~Progress();  // clears the line
  // Shows the figures, at most five times a second unless forced.
  void Show(std::uint64_t rows, std::uint64_t bytes_read, bool force = false);

 private:
  static constexpr int kBarWidth = 30;
  ByteSink* err_;
  std::uint64_t total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = start_;
  int shown_ = 0;  // the widest line written, which the end clears
};

}  // namespace cli
