#include "table_progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace cli {

void Progress::Show(std::uint64_t rows, std::uint64_t bytes_read, bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double share =
      total_ == 0 ? 1.0
                  : std::min(1.0, static_cast<double>(bytes_read) / static_cast<double>(total_));
  // ASCII, so that every console shows it: [#######-------]
  char bar[kBarWidth + 1];
  const int filled = static_cast<int>(share * kBarWidth);
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kBarWidth] = '\0';
  char line[128];
  const int length = std::snprintf(line, sizeof line, "\r[%s] %3.0f%%  %llu rows  %.0f rows/s", bar,
                                   100.0 * share, static_cast<unsigned long long>(rows),
                                   seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
  if (length <= 0) return;
  const int written = std::min<int>(length, sizeof line - 1);
  err_->Write(line, static_cast<std::size_t>(written));
  shown_ = std::max(shown_, written);
}

Progress::~Progress() {
  if (shown_ == 0) return;
  const std::string blank = "\r" + std::string(static_cast<std::size_t>(shown_), ' ') + "\r";
  err_->Write(blank.data(), blank.size());
}

}  // namespace cli
