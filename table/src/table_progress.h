// The table's progress line: rows, rows per second and the share of the
// input read, redrawn in place (the command shows it on a terminal).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "byte_io.h"

namespace dorvel_internal::table {

class Progress {
 public:
  // `columns` gives the terminal's width at each redraw (nothing where it
  // does not say): the line is fitted to it, so that it never wraps.
  Progress(ByteSink* err, std::uint64_t total_bytes,
           std::function<std::optional<int>()> columns = {})
      : err_(err), total_(total_bytes), columns_(std::move(columns)) {}
  ~Progress();  // clears the line
  // Shows the figures, at most five times a second unless forced.
  void Show(std::uint64_t rows, std::uint64_t bytes_read, bool force = false);

  // The line for a terminal `columns` wide: it fills at most columns - 1
  // (a line that reaches the last column wraps on some terminals). The bar
  // narrows first, then the rate goes, then the rows.
  static std::string Line(double share, std::uint64_t rows, double rows_per_second, int columns);

 private:
  int Columns() const;

  ByteSink* err_;
  std::uint64_t total_;
  std::function<std::optional<int>()> columns_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = start_;
  std::size_t shown_ = 0;  // the length of the line on the terminal, which the next one covers
};

}  // namespace dorvel_internal::table
