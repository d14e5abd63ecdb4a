#include "table_progress.h"

#include <algorithm>
#include <cstdio>

namespace dorvel_internal::table {
namespace {

constexpr int kWidestBar = 30;
constexpr int kNarrowestBar = 10;
constexpr int kUnknownColumns = 80;  // a terminal that does not say its width

}  // namespace

std::string Progress::Line(double share, std::uint64_t rows, double rows_per_second, int columns) {
  const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 0));
  char percent[16], count[32], rate[32];
  std::snprintf(percent, sizeof percent, " %3.0f%%", 100.0 * share);
  std::snprintf(count, sizeof count, "  %llu rows", static_cast<unsigned long long>(rows));
  std::snprintf(rate, sizeof rate, "  %.0f rows/s", rows_per_second);
  // The figures that fit beside the narrowest bar, the rate the first to go.
  std::string figures = std::string(percent) + count + rate;
  if (figures.size() + kNarrowestBar + 2 > room) figures = std::string(percent) + count;
  if (figures.size() + kNarrowestBar + 2 > room) figures = percent;
  // ASCII, so that every console shows it: [#######-------]
  const int bar =
      std::min<int>(kWidestBar, static_cast<int>(room) - static_cast<int>(figures.size()) - 2);
  std::string line;
  if (bar >= kNarrowestBar) {
    const int filled = static_cast<int>(share * bar);
    line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(bar - filled), '-') + "]";
  }
  line += figures;
  if (!line.empty() && line.front() == ' ') line.erase(0, 1);
  if (line.size() > room) line.resize(room);
  return line;
}

int Progress::Columns() const {
  const std::optional<int> columns = columns_ ? columns_() : std::nullopt;
  return columns.value_or(kUnknownColumns);
}

void Progress::Show(std::uint64_t rows, std::uint64_t bytes_read, bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double share =
      total_ == 0 ? 1.0
                  : std::min(1.0, static_cast<double>(bytes_read) / static_cast<double>(total_));
  const int columns = Columns();
  std::string line =
      Line(share, rows, seconds > 0 ? static_cast<double>(rows) / seconds : 0.0, columns);
  // Spaces over what is left of a longer line before, within the width.
  const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 0));
  const std::size_t covered = std::min(std::max(shown_, line.size()), room);
  const std::size_t length = line.size();
  line.resize(covered, ' ');
  line.insert(0, "\r");
  err_->Write(line.data(), line.size());
  shown_ = length;
}

Progress::~Progress() {
  if (shown_ == 0) return;
  // The width now: a terminal made narrower since holds the line in fewer
  // columns, and a wider blank would wrap.
  const std::size_t room = static_cast<std::size_t>(std::max(Columns() - 1, 0));
  const std::string blank = "\r" + std::string(std::min(shown_, room), ' ') + "\r";
  err_->Write(blank.data(), blank.size());
}

}  // namespace dorvel_internal::table
