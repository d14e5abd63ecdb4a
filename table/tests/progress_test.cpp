// The progress line on terminals of every width: it never reaches the last
// column (where it would wrap and leave a line behind at each redraw), and
// the end clears it within the width the terminal has then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_progress.h"

namespace dorvel_internal::table {
namespace {

class Recorded : public ByteSink {
 public:
  bool Write(const char* data, std::size_t size) override {
    writes.emplace_back(data, size);
    return true;
  }
  std::vector<std::string> writes;
};

TEST(Progress, TheLineFitsEveryWidthAndGivesUpTheRateFirst) {
  const struct {
    int columns;
    bool bar, rows, rate;  // which parts are shown
  } cases[] = {
      {200, true, true, true},  {80, true, true, true},   {60, true, true, true},
      {40, true, true, false},  {30, true, false, false}, {12, false, false, false},
      {5, false, false, false}, {1, false, false, false}, {0, false, false, false},
  };
  for (const auto& c : cases) {
    const std::string line = Progress::Line(0.5, 1234567, 98765432.0, c.columns);
    EXPECT_LE(line.size(), static_cast<std::size_t>(std::max(c.columns - 1, 0))) << c.columns;
    EXPECT_EQ(line.find('[') != std::string::npos, c.bar) << line;
    EXPECT_EQ(line.find(" rows") != std::string::npos, c.rows) << line;
    EXPECT_EQ(line.find("rows/s") != std::string::npos, c.rate) << line;
    if (c.columns >= 5) {
      EXPECT_NE(line.find("50%"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(Progress::Line(0.5, 7, 100.0, 200),
            "[###############---------------]  50%  7 rows  100 rows/s");
}

// A terminal made narrower during the run: each redraw and the clearing
// at the end fit the width it has at that moment.
TEST(Progress, RedrawsAndTheClearingFollowTheTerminalsWidth) {
  Recorded sink;
  std::vector<int> widths = {120, 60, 25};
  std::size_t at = 0;
  {
    Progress progress(&sink, 1000, [&] { return std::optional<int>(widths[at]); });
    for (; at < widths.size(); ++at) progress.Show(100 * (at + 1), 300 * (at + 1), true);
    at = widths.size() - 1;
  }
  ASSERT_EQ(sink.writes.size(), 4u);
  for (std::size_t i = 0; i < sink.writes.size(); ++i) {
    const std::string& written = sink.writes[i];
    EXPECT_EQ(written.find('\n'), std::string::npos);
    ASSERT_EQ(written.front(), '\r');
    const std::size_t visible = written.size() - (i == 3 ? 2 : 1);
    EXPECT_LE(visible, static_cast<std::size_t>(widths[std::min(i, widths.size() - 1)] - 1))
        << '"' << written << '"';
  }
  // The clearing covers the last line's text, in blanks that fit.
  const std::string last = sink.writes[2].substr(0, sink.writes[2].find_last_not_of(' ') + 1);
  const std::string& clear = sink.writes.back();
  EXPECT_EQ(clear, "\r" + std::string(clear.size() - 2, ' ') + "\r");
  EXPECT_GE(clear.size() - 2, last.size() - 1);
  // Without a width, the line fits the common 80 columns.
  Recorded unknown;
  {
    Progress progress(&unknown, 1000);
    progress.Show(5, 500, true);
  }
  EXPECT_LE(unknown.writes.front().size() - 1, 79u);
}

}  // namespace
}  // namespace dorvel_internal::table
