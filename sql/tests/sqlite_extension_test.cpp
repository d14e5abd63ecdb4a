// The SQLite extension loaded into a program of this build (so also under
// the sanitizers): its answers against the library called directly, NULLs,
// the errors' messages, and a query over many rows.
#include <dorvel/dorvel.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives each test its own in-memory database with the extension loaded through SQLite's own
// loader, so the calls pass through the real registration and argument reading.
class SqliteExtension : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // SQLite refuses to load extensions on a connection until this is switched on.
    ASSERT_EQ(sqlite3_enable_load_extension(db_, 1), SQLITE_OK);
    char* error = nullptr;
    // The null entry point makes SQLite derive the name from the file name, so this also checks
    // that sqlite3_dorvelsqlite_init is found.
    int rc = sqlite3_load_extension(db_, DORVEL_SQLITE_EXTENSION, nullptr, &error);
    // Copied and freed before the assertion, which returns from SetUp when it fails. Freeing a
    // null error does nothing.
    std::string message = error ? error : "";
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  // Runs after a failed SetUp too; closing a null handle does nothing. The close needs every
  // statement finalised, which Ask sees to.
  void TearDown() override { sqlite3_close(db_); }

  // Runs a query of one row and column with five real parameters; the
  // value's type and, for a real, its double; the error's text otherwise.
  struct Answer {
    int type = SQLITE_NULL;
    double real = 0;
    sqlite3_int64 integer = 0;
    std::string error;
  };
  Answer Ask(const std::string& sql, const std::vector<double>& parameters) {
    sqlite3_stmt* statement = nullptr;
    Answer answer;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    for (size_t i = 0; i < parameters.size(); ++i) {
      // SQLite numbers parameters from 1, the vector from 0.
      sqlite3_bind_double(statement, static_cast<int>(i + 1), parameters[i]);
    }
    if (sqlite3_step(statement) == SQLITE_ROW) {
      // The type is read before the values, because it is undefined once SQLite has converted a
      // column. A NULL reads as 0 in both numbers, so only the type tells it from a real zero.
      answer.type = sqlite3_column_type(statement, 0);
      answer.real = sqlite3_column_double(statement, 0);
      answer.integer = sqlite3_column_int64(statement, 0);
    } else {
      // No SQLite type has the value -1, so an error cannot pass for a NULL.
      answer.type = -1;
      // The text belongs to the connection and a later call may replace it, so it is copied before
      // the statement is finalised.
      answer.error = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return answer;
  }

  sqlite3* db_ = nullptr;
};

TEST_F(SqliteExtension, AnswersAsTheLibrary) {
  // Solvable plays are mixed with ones the solver refuses, such as a target of -0.5 or no circles.
  // The expected values come from the library, so the test checks agreement and not particular
  // numbers.
  const std::vector<std::vector<double>> rows = {
      {0.95, 1000, 30, 80, 130}, {0.9876, 2412, 20, 60, 100}, {-0.5, 1000, 30, 80, 130},
      {1.5, 1000, 10, 20, 30},   {0.95, 0, 30, 80, 130},      {0.95, INFINITY, 30, 80, 130}};
  for (const auto& r : rows) {
    double x = 0;
    const int32_t status = dorvel_solve(r[0], r[1], r[2], r[3], r[4], &x);
    const Answer got_x = Ask("SELECT dorvel_x(?, ?, ?, ?, ?)", r);
    const Answer got_deviation = Ask("SELECT dorvel_deviation(?, ?, ?, ?, ?)", r);
    const Answer got_status = Ask("SELECT dorvel_status(?, ?, ?, ?, ?)", r);
    EXPECT_EQ(got_status.type, SQLITE_INTEGER);
    EXPECT_EQ(got_status.integer, status);
    if (status != DORVEL_OK) {
      EXPECT_EQ(got_x.type, SQLITE_NULL);
      EXPECT_EQ(got_deviation.type, SQLITE_NULL);
      // Without a solution there is no x to put into the model.
      continue;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(got_x.real), std::bit_cast<uint64_t>(x));
    EXPECT_EQ(std::bit_cast<uint64_t>(got_deviation.real), std::bit_cast<uint64_t>(1 / x));
    double accuracy = 0;
    ASSERT_EQ(dorvel_accuracy(x, r[1], r[2], r[3], r[4], &accuracy), DORVEL_OK);
    // x is bound as a double and not written into the SQL text, so no digits are lost on the way.
    const Answer model = Ask("SELECT dorvel_accuracy(?, ?, ?, ?, ?)", {x, r[1], r[2], r[3], r[4]});
    EXPECT_EQ(std::bit_cast<uint64_t>(model.real), std::bit_cast<uint64_t>(accuracy));
  }
}

TEST_F(SqliteExtension, CountsEstimateAndBound) {
  double accuracy = 0, circles = 0, estimate[3] = {0, 0, 0}, bound = 0;
  ASSERT_EQ(dorvel_counts_accuracy(950, 40, 5, 5, &accuracy, &circles), DORVEL_OK);
  ASSERT_EQ(
      dorvel_estimate(950, 40, 5, 5, 30, 80, 130, 1, &estimate[0], &estimate[1], &estimate[2]),
      DORVEL_OK);
  ASSERT_EQ(dorvel_bound(0.95, 1000, 30, 80, 130, &bound), DORVEL_OK);
  const std::vector<std::pair<std::string, double>> cases = {
      {"dorvel_counts_accuracy(950, 40, 5, 5)", accuracy},
      {"dorvel_estimate(950, 40, 5, 5, 30, 80, 130, 1)", estimate[0]},
      {"dorvel_estimate_low(950, 40, 5, 5, 30, 80, 130, 1)", estimate[1]},
      {"dorvel_estimate_high(950, 40, 5, 5, 30, 80, 130, 1)", estimate[2]},
      {"dorvel_bound(0.95, 1000, 30, 80, 130)", bound},
  };
  for (const auto& [call, want] : cases) {
    // The numbers are literals here: SQLite parses 0.95 itself and must arrive at the compiler's
    // double for the bits to agree, and the whole counts arrive as integers that the extension
    // converts.
    const Answer got = Ask("SELECT " + call, {});
    EXPECT_EQ(got.type, SQLITE_FLOAT) << call;
    EXPECT_EQ(std::bit_cast<uint64_t>(got.real), std::bit_cast<uint64_t>(want)) << call;
  }
  // Counts that give no estimate (no hits, misses not counted): NULL.
  EXPECT_EQ(Ask("SELECT dorvel_estimate(0, 0, 0, 5, 30, 80, 130)", {}).type, SQLITE_NULL);
  // The seventh argument has index 6 in the extension, and the message counts from 1.
  EXPECT_EQ(Ask("SELECT dorvel_estimate_high(950, 40, 5, 5, 30, 80, 'x', 1)", {}).error,
            "dorvel_estimate_high: argument 7 (w50) is not a number");
}

TEST_F(SqliteExtension, NullsAndErrors) {
  EXPECT_EQ(Ask("SELECT dorvel_x(0.95, NULL, 30, 80, 130)", {}).type, SQLITE_NULL);
  // Even the status is NULL here, since a missing argument is answered before the solver is
  // called.
  EXPECT_EQ(Ask("SELECT dorvel_status(0.95, 1000, 30, 80, NULL)", {}).type, SQLITE_NULL);
  // Numeric text must give the same answer as numbers. Were either side NULL, the comparison would
  // be NULL and read as 0, so the 1 also shows that both were solved.
  EXPECT_EQ(
      Ask("SELECT dorvel_x('0.95', '1000', 30, 80, 130) = dorvel_x(0.95, 1000, 30, 80, 130)", {})
          .integer,
      1);
  EXPECT_EQ(Ask("SELECT dorvel_deviation(0.95, 1000, 30, 'eighty', 130)", {}).error,
            "dorvel_deviation: argument 4 (w100) is not a number");
  EXPECT_EQ(Ask("SELECT dorvel_accuracy(x'00', 1000, 30, 80, NULL)", {}).error,
            "dorvel_accuracy: argument 1 (x) is not a number");
  // A real is refused rather than cut down to status 2.
  EXPECT_EQ(Ask("SELECT dorvel_status_text(2.5)", {}).error,
            "dorvel_status_text: argument 1 (status) is not an integer");
}

TEST_F(SqliteExtension, ARecursiveQueryOfManyRows) {
  // 20,000 plays made by the query itself; the largest deviation found in
  // the database and here (a maximum, unlike a sum, whatever the order).
  const std::string sql =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
      "SELECT max(dorvel_deviation(0.85 + (i % 1500) / 10000.0, 150 + i % 2851, 20 + i % 31, "
      "60 + i % 31, 100 + i % 31)) FROM n";
  // The recursion stops after i = 19999, so i runs from 0 as in the loop below. Both must keep the
  // same formulas: at i = 1499 the accuracy is 0.85 + 0.1499 = 0.9999, its highest, and at i =
  // 1500 it is back at 0.85.
  const Answer got = Ask(sql, {});
  double largest = 0;
  for (int i = 0; i < 20000; ++i) {
    double x = 0;
    // Each play has to be solvable: SQL's max skips NULLs, so a failed row would otherwise go
    // unnoticed in the query.
    ASSERT_EQ(dorvel_solve(0.85 + (i % 1500) / 10000.0, 150 + i % 2851, 20 + i % 31, 60 + i % 31,
                           100 + i % 31, &x),
              DORVEL_OK);
    largest = std::fmax(largest, 1 / x);
  }
  EXPECT_EQ(got.type, SQLITE_FLOAT);
  EXPECT_EQ(std::bit_cast<uint64_t>(got.real), std::bit_cast<uint64_t>(largest));
}

}  // namespace
