/*
 * Redraws one console line in place, each write starting with a carriage return. Show works out
 * bar, share and rate, and the destructor blanks the widest line written.
 */
#include "table_progress.h"

#include <algorithm>

namespace cli {

void Progress::Show(std::uint64_t rows, std::uint64_t bytes_read, bool force) {
  const auto now = std::chrono::steady_clock::now();
  // last_ starts equal to start_, so nothing unforced appears in the first 200 ms.
  if (!force && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // A total of 0 shows as complete, which also avoids dividing by zero.
  const double share =
      total_ == 0 ? 1.0
                  : std::min(1.0, static_cast<double>(bytes_read) / static_cast<double>(total_));
  // ASCII, so that every console shows it: [#######-------]
  char bar[kBarWidth + 1];
  const int filled = static_cast<int>(share * kBarWidth);
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kBarWidth] = '\0';
  const int length = std::fprintf(err_, "\r[%s] %3.0f%%  %llu rows  %.0f rows/s", bar,
                                  100.0 * share, static_cast<unsigned long long>(rows),
                                  seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
  std::fflush(err_);
  shown_ = std::max(shown_, length);
}

Progress::~Progress() {
  if (shown_ > 0) std::fprintf(err_, "\r%*s\r", shown_, "");
}

}  // namespace cli
