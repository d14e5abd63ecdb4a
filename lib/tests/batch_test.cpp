// dorvel_batch_run: the shared table of rows (tests/cases/rows.csv) bit for
// bit, columns laid out as callers have them (strided, broadcast, some
// outputs not asked for), and the batches it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dorvel/dorvel.h"

namespace batch_test {
namespace {

constexpr const char* kInputNames[] = {"accuracy", "circles", "n300", "n100", "n50",
                                       "nmiss",    "w300",    "w100", "w50"};
constexpr const char* kFigureNames[] = {"x",        "deviation", "bound", "limit",
                                        "estimate", "low",       "high",  "core",
                                        "core_low", "core_high", "fit_p"};
constexpr int kInputs = 9, kFigures = 11;

struct CaseRow {
  int line = 0;
  unsigned flags = 0;
  std::string cells[kInputs];
  double expected[kFigures];
  int32_t status = 0;
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream stream(line);
  std::string cell;
  while (std::getline(stream, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

unsigned FlagsOf(const std::string& options) {
  static const std::map<std::string, unsigned> kFlags = {
      {"counts", DORVEL_BATCH_COUNTS},     {"bound", DORVEL_BATCH_BOUND},
      {"estimate", DORVEL_BATCH_ESTIMATE}, {"misses", DORVEL_BATCH_COUNT_MISSES},
      {"limit", DORVEL_BATCH_LIMIT},       {"fit", DORVEL_BATCH_FIT}};
  unsigned flags = 0;
  std::stringstream words(options);
  std::string word;
  while (words >> word) flags |= kFlags.at(word);
  return flags;
}

std::vector<CaseRow> ReadCaseTable() {
  std::ifstream file(DORVEL_ROWS_CSV);
  std::vector<CaseRow> rows;
  std::string line;
  int number = 0;
  bool header = true;
  while (std::getline(file, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    const std::vector<std::string> cells = Split(line);
    EXPECT_EQ(cells.size(), 1u + kInputs + kFigures + 1) << "line " << number;
    if (cells.size() != 1u + kInputs + kFigures + 1) continue;
    CaseRow row;
    row.line = number;
    row.flags = FlagsOf(cells[0]);
    for (int k = 0; k < kInputs; ++k) row.cells[k] = cells[1 + k];
    for (int k = 0; k < kFigures; ++k) {
      const std::string& text = cells[1 + kInputs + k];
      row.expected[k] = text.empty() ? NAN : std::strtod(text.c_str(), nullptr);
    }
    row.status = std::atoi(cells.back().c_str());
    rows.push_back(row);
  }
  return rows;
}

bool SameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// The cells a row is read for, as a table's reader picks them.
bool IsRead(unsigned flags, int input) {
  const bool counts = (flags & DORVEL_BATCH_COUNTS) != 0;
  return input >= 6 || (counts ? input >= 2 : input < 2);
}

// Columns of one batch, row after row.
struct Columns {
  std::vector<double> in[kInputs];
  std::vector<double> out[kFigures];
  std::vector<int32_t> status;
  dorvel_batch batch{};

  explicit Columns(size_t rows, unsigned flags) {
    for (auto& column : in) column.assign(rows, NAN);
    for (auto& column : out) column.assign(rows, -1.0);
    status.assign(rows, -1);
    batch.rows = rows;
    batch.flags = flags;
    dorvel_column* inputs[kInputs] = {&batch.accuracy, &batch.circles, &batch.n300,
                                      &batch.n100,     &batch.n50,     &batch.nmiss,
                                      &batch.w300,     &batch.w100,    &batch.w50};
    for (int k = 0; k < kInputs; ++k) *inputs[k] = {in[k].data(), 1};
    dorvel_out_column* outputs[kFigures] = {&batch.x,         &batch.deviation, &batch.bound,
                                            &batch.limit,     &batch.estimate,  &batch.low,
                                            &batch.high,      &batch.core,      &batch.core_low,
                                            &batch.core_high, &batch.fit_p};
    for (int k = 0; k < kFigures; ++k) *outputs[k] = {out[k].data(), 1};
    batch.status = status.data();
    batch.status_stride = 1;
  }
};

TEST(Batch, AnswersTheSharedTableOfRows) {
  const std::vector<CaseRow> rows = ReadCaseTable();
  ASSERT_GT(rows.size(), 20u);
  // The rows of each set of options in one batch, so that a row's answer
  // cannot depend on its neighbours unseen.
  std::map<unsigned, std::vector<const CaseRow*>> groups;
  for (const CaseRow& row : rows) groups[row.flags].push_back(&row);
  for (const auto& [flags, group] : groups) {
    Columns columns(group.size(), flags);
    std::vector<bool> readable(group.size(), true);
    for (size_t r = 0; r < group.size(); ++r) {
      for (int k = 0; k < kInputs; ++k) {
        if (!IsRead(flags, k)) continue;
        const std::string& text = group[r]->cells[k];
        const unsigned read_flags = k == 0 ? DORVEL_READ_PERCENT_SIGN : 0;
        double& value = columns.in[k][r];
        if (dorvel_read_number(text.data(), text.size(), read_flags, &value) != 0) {
          readable[r] = false;
        }
        // As the table reads an accuracy: from above 1 to 100 without its
        // % it is a likely percentage, not a fraction.
        if (k == 0 && value > 1 && value <= 100 && text.find('%') == std::string::npos) {
          readable[r] = false;
        }
      }
    }
    dorvel_batch_run(&columns.batch);
    for (size_t r = 0; r < group.size(); ++r) {
      const CaseRow& row = *group[r];
      SCOPED_TRACE("rows.csv line " + std::to_string(row.line));
      if (!readable[r]) {
        EXPECT_EQ(row.status, DORVEL_STATUS_UNREADABLE_FIELD);
        continue;
      }
      EXPECT_EQ(columns.status[r], row.status);
      for (int k = 0; k < kFigures; ++k) {
        EXPECT_TRUE(SameBits(columns.out[k][r], row.expected[k]))
            << kFigureNames[k] << ": " << columns.out[k][r] << " != " << row.expected[k];
      }
    }
  }
}

// Counts with the estimate and the bound, as rows of one interleaved
// record (stride 7) and with the windows broadcast, against the same rows
// laid out column by column.
TEST(Batch, StridedAndBroadcastColumnsGiveTheColumnsAnswers) {
  const double plays[][4] = {{950, 40, 5, 5}, {0, 0, 0, 0}, {900, 80, 15, 5}, {1000, 0, 0, 0}};
  constexpr size_t kRows = 4;
  const unsigned flags = DORVEL_BATCH_COUNTS | DORVEL_BATCH_BOUND | DORVEL_BATCH_ESTIMATE;
  Columns plain(kRows, flags);
  std::vector<double> records;
  for (size_t r = 0; r < kRows; ++r) {
    for (int k = 0; k < 4; ++k) plain.in[2 + k][r] = plays[r][k];
    plain.in[6][r] = 30, plain.in[7][r] = 80, plain.in[8][r] = 130;
    records.insert(records.end(), {plays[r][0], plays[r][1], plays[r][2], plays[r][3], 0, 0, 0});
  }
  dorvel_batch_run(&plain.batch);

  const double windows[] = {30, 80, 130};
  std::vector<double> x(2 * kRows, -1.0), estimate(2 * kRows, -1.0);
  std::vector<int32_t> status(3 * kRows, -1);
  dorvel_batch laid_out{};
  laid_out.rows = kRows;
  laid_out.flags = flags;
  laid_out.n300 = {&records[0], 7}, laid_out.n100 = {&records[1], 7};
  laid_out.n50 = {&records[2], 7}, laid_out.nmiss = {&records[3], 7};
  laid_out.w300 = {&windows[0], 0}, laid_out.w100 = {&windows[1], 0};
  laid_out.w50 = {&windows[2], 0};
  laid_out.x = {x.data(), 2};
  laid_out.estimate = {estimate.data(), 2};
  laid_out.status = status.data();
  laid_out.status_stride = 3;
  EXPECT_EQ(dorvel_batch_run(&laid_out), 1u);
  for (size_t r = 0; r < kRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(status[3 * r], plain.status[r]);
    EXPECT_TRUE(SameBits(x[2 * r], plain.out[0][r]));
    EXPECT_TRUE(SameBits(estimate[2 * r], plain.out[4][r]));
    // Between the strided places nothing is written.
    EXPECT_EQ(x[2 * r + 1], -1.0);
    EXPECT_EQ(status[3 * r + 1], -1);
  }
}

// Without the solve, a row's status is its other steps' own: counts of
// misses alone have an estimate (counting the misses) where the solve of
// their accuracy of 0 has no x.
TEST(Batch, WithoutTheSolveTheStatusIsTheOtherSteps) {
  for (const unsigned no_solve : {0u, unsigned{DORVEL_BATCH_NO_SOLVE}}) {
    Columns columns(
        1, DORVEL_BATCH_COUNTS | DORVEL_BATCH_ESTIMATE | DORVEL_BATCH_COUNT_MISSES | no_solve);
    const double play[] = {0, 0, 0, 10, 30, 80, 130};
    for (int k = 0; k < 7; ++k) columns.in[2 + k][0] = play[k];
    dorvel_batch_run(&columns.batch);
    EXPECT_EQ(columns.status[0], no_solve != 0 ? DORVEL_OK : DORVEL_STATUS_EVERY_DEVIATION);
    EXPECT_TRUE(std::isnan(columns.out[0][0]));  // no x either way
    EXPECT_EQ(columns.out[4][0], INFINITY);      // the estimate either way
  }
}

TEST(Batch, RefusesBatchesItCannotRunInEveryRow) {
  const struct {
    const char* what;
    unsigned flags;
    int missing_input;  // -1: none
  } cases[] = {
      {"an unknown flag", 1024, -1},
      {"the estimate without counts", DORVEL_BATCH_ESTIMATE, -1},
      {"the fit check without counts", DORVEL_BATCH_FIT, -1},
      {"no accuracy", 0, 0},
      {"no nmiss with counts", DORVEL_BATCH_COUNTS, 5},
      {"no w50", DORVEL_BATCH_COUNTS, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Columns columns(3, c.flags);
    for (auto& column : columns.in) column.assign(3, 100.0);
    if (c.missing_input >= 0) {
      dorvel_column* inputs[kInputs] = {
          &columns.batch.accuracy, &columns.batch.circles, &columns.batch.n300,
          &columns.batch.n100,     &columns.batch.n50,     &columns.batch.nmiss,
          &columns.batch.w300,     &columns.batch.w100,    &columns.batch.w50};
      inputs[c.missing_input]->data = nullptr;
    }
    EXPECT_EQ(dorvel_batch_run(&columns.batch), 3u);
    for (size_t r = 0; r < 3; ++r) {
      EXPECT_EQ(columns.status[r], DORVEL_STATUS_BAD_ARGUMENTS);
      EXPECT_TRUE(std::isnan(columns.out[0][r]));
    }
  }
  Columns no_status(2, 0);
  no_status.batch.status = nullptr;
  EXPECT_EQ(dorvel_batch_run(&no_status.batch), 2u);
  EXPECT_EQ(no_status.out[0][0], -1.0);  // nothing written
  EXPECT_EQ(dorvel_batch_run(nullptr), 0u);
}

}  // namespace
}  // namespace batch_test
