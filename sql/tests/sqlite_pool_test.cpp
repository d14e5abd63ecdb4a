// The SQLite extension's pooled estimate against the library's pool: as
// GROUP BY aggregates and as window functions over a 50-play frame, bit
// for bit, whatever order the rows were stored in; NULL rows, refused
// plays and errors. Also the scalar limit and fit functions, and texts
// read as the table reads them.
#include <dorvel/dorvel.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Play {
  int player, played_at;
  double n300, n100, n50, nmiss, w300, w100, w50;
};

// The answers compared: the estimate, its range, the status and the core
// estimate with its range, each as bits or absent (NULL).
using Answers = std::vector<std::optional<uint64_t>>;

constexpr const char* kParts[] = {"estimate", "estimate_low", "estimate_high", "estimate_status",
                                  "core",     "core_low",     "core_high"};

Answers FromLibrary(const std::vector<Play>& plays, bool count_misses) {
  dorvel_pool* pool = nullptr;
  EXPECT_EQ(dorvel_pool_new(count_misses, &pool), DORVEL_OK);
  for (const Play& p : plays) {
    EXPECT_EQ(dorvel_pool_add(pool, p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50),
              DORVEL_OK);
  }
  dorvel_pool_result r;
  const int32_t status = dorvel_pool_estimate(pool, &r);
  dorvel_pool_free(pool);
  const auto value = [&](double v, bool present) -> std::optional<uint64_t> {
    if (!present) return std::nullopt;
    return std::bit_cast<uint64_t>(v);
  };
  const bool ok = status == DORVEL_OK, core = ok && r.core_status == DORVEL_OK;
  return {value(r.deviation, ok),        value(r.low, ok),    value(r.high, ok),
          static_cast<uint64_t>(status), value(r.core, core), value(r.core_low, core),
          value(r.core_high, core)};
}

class SqlitePool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(sqlite3_enable_load_extension(db_, 1), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_load_extension(db_, DORVEL_SQLITE_EXTENSION, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  void TearDown() override { sqlite3_close(db_); }

  void Execute(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }

  // Stores the plays in the order given, one in each `null_every` with a
  // NULL count (a row every aggregate leaves out).
  void Store(const std::vector<Play>& plays) {
    Execute("CREATE TABLE plays(player, played_at, n300, n100, n50, nmiss, w300, w100, w50);");
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO plays VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                                 &insert, nullptr),
              SQLITE_OK);
    for (const Play& p : plays) {
      sqlite3_bind_int(insert, 1, p.player);
      sqlite3_bind_int(insert, 2, p.played_at);
      const double values[] = {p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50};
      for (int i = 0; i < 7; ++i) sqlite3_bind_double(insert, i + 3, values[i]);
      EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }

  // Each row's first column as a key, the rest as answers.
  std::map<int, Answers> Rows(const std::string& sql, std::string* error = nullptr) {
    sqlite3_stmt* statement = nullptr;
    std::map<int, Answers> rows;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db_);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      Answers answers;
      for (int i = 1; i < sqlite3_column_count(statement); ++i) {
        const int type = sqlite3_column_type(statement, i);
        if (type == SQLITE_NULL) {
          answers.push_back(std::nullopt);
        } else if (type == SQLITE_INTEGER) {
          answers.push_back(static_cast<uint64_t>(sqlite3_column_int64(statement, i)));
        } else {
          answers.push_back(std::bit_cast<uint64_t>(sqlite3_column_double(statement, i)));
        }
      }
      rows[sqlite3_column_int(statement, 0)] = answers;
    }
    if (error != nullptr) *error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return rows;
  }

  static std::string Calls(const std::string& arguments, const std::string& over = "") {
    std::string calls;
    for (const char* part : kParts) {
      calls += ", dorvel_pool_" + std::string(part) + "(" + arguments + ")" + over;
    }
    return calls;
  }

  sqlite3* db_ = nullptr;
};

// Five players' plays, their windows from a handful of difficulties, a few
// refused (windows out of order) and one player with no hits at all.
std::vector<Play> RandomPlays(int count) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> player(0, 4), od(0, 4), extra(0, 60), refused(0, 150);
  std::vector<Play> plays;
  for (int i = 0; i < count; ++i) {
    const double d = 6 + od(rng) / 2.0;
    Play p{player(rng),
           i,
           static_cast<double>(400 + 5 * extra(rng)),
           static_cast<double>(extra(rng)),
           static_cast<double>(extra(rng) / 8),
           static_cast<double>(extra(rng) / 10),
           80 - 6 * d,
           140 - 8 * d,
           200 - 10 * d};
    if (refused(rng) == 0) std::swap(p.w300, p.w50);
    plays.push_back(p);
  }
  plays.push_back({7, count, 0, 0, 0, 4, 30, 80, 130});
  return plays;
}

constexpr const char* kCounts = "n300, n100, n50, nmiss, w300, w100, w50";

TEST_F(SqlitePool, GroupByPlayerIsTheLibrarysPoolInAnyOrder) {
  std::vector<Play> plays = RandomPlays(600);
  std::shuffle(plays.begin(), plays.end(), std::mt19937(9));
  Store(plays);
  Execute("INSERT INTO plays VALUES (1, 9999, NULL, 0, 0, 0, 30, 80, 130)");
  for (const bool misses : {false, true}) {
    const std::string arguments = std::string(kCounts) + (misses ? ", 1" : "");
    const auto rows = Rows("SELECT player" + Calls(arguments) + " FROM plays GROUP BY player");
    std::map<int, std::vector<Play>> by_player;
    for (const Play& p : plays) by_player[p.player].push_back(p);
    ASSERT_EQ(rows.size(), by_player.size());
    for (const auto& [player, own] : by_player) {
      EXPECT_EQ(rows.at(player), FromLibrary(own, misses)) << "player " << player;
    }
  }
}

TEST_F(SqlitePool, ARollingWindowIsTheLibrarysPoolOfTheLast50Plays) {
  const std::vector<Play> plays = RandomPlays(400);
  std::vector<Play> stored = plays;
  std::shuffle(stored.begin(), stored.end(), std::mt19937(2));
  Store(stored);
  for (const bool misses : {false, true}) {
    const std::string arguments = std::string(kCounts) + (misses ? ", 1" : "");
    const auto rows = Rows("SELECT played_at" +
                           Calls(arguments,
                                 " OVER (PARTITION BY player ORDER BY played_at ROWS "
                                 "49 PRECEDING)") +
                           " FROM plays");
    ASSERT_EQ(rows.size(), plays.size());
    std::map<int, std::vector<Play>> seen;
    for (const Play& p : plays) {
      std::vector<Play>& last = seen[p.player];
      last.push_back(p);
      if (last.size() > 50) last.erase(last.begin());
      EXPECT_EQ(rows.at(p.played_at), FromLibrary(last, misses)) << "play " << p.played_at;
    }
  }
}

TEST_F(SqlitePool, EmptyGroupsNullsAndErrors) {
  Store({{1, 1, 950, 40, 5, 5, 30, 80, 130}, {1, 2, 900, 80, 15, 5, 30, 80, 130}});
  // No rows at all: status 26 and NULL, as the library's empty pool.
  EXPECT_EQ(Rows("SELECT 0" + Calls(kCounts) + " FROM plays WHERE player = 2").at(0),
            FromLibrary({}, false));
  std::string error;
  Rows("SELECT 0, dorvel_pool_estimate(n300, 'many', n50, nmiss, w300, w100, w50) FROM plays",
       &error);
  EXPECT_EQ(error, "dorvel_pool_estimate: argument 2 (n100) is not a number");
  Rows(
      "SELECT 0, dorvel_pool_estimate_high(n300, n100, n50, nmiss, w300, w100, w50, played_at "
      "= 1) FROM plays",
      &error);
  EXPECT_EQ(error,
            "dorvel_pool_estimate_high: count_misses must be the same for every row of a group");
  // Numeric texts count as their numbers.
  EXPECT_EQ(Rows("SELECT 0, dorvel_pool_estimate(' 950', '40', 5, 5, '30', 80, '1.3e2')").at(0),
            Rows("SELECT 0, dorvel_pool_estimate(950, 40, 5, 5, 30, 80, 130)").at(0));
}

TEST_F(SqlitePool, LimitFitAndTextsAsTheLibrary) {
  double limit = 0, x = 0;
  const int32_t limit_status = dorvel_limit(0.955, 1000, 30, 80, 130, &limit);
  ASSERT_EQ(dorvel_solve(0.955, 1000, 30, 80, 130, &x), DORVEL_OK);
  dorvel_estimate_result fit{};
  const int32_t fit_status = dorvel_estimate_fit(950, 40, 5, 5, 30, 80, 130, 0, &fit);
  const auto bits = [](double v) -> std::optional<uint64_t> { return std::bit_cast<uint64_t>(v); };
  const bool core = fit_status == DORVEL_OK && fit.core_status == DORVEL_OK;
  const Answers want = {
      limit_status == DORVEL_OK ? bits(limit) : std::nullopt,
      static_cast<uint64_t>(limit_status),
      bits(x),
      core ? bits(fit.core) : std::nullopt,
      core ? bits(fit.core_low) : std::nullopt,
      core ? bits(fit.core_high) : std::nullopt,
      static_cast<uint64_t>(fit_status != DORVEL_OK ? fit_status : fit.core_status),
      fit_status == DORVEL_OK && fit.fit_df != 0 ? bits(fit.fit_p) : std::nullopt,
  };
  const std::string counts = "950, 40, 5, 5, 30, 80, 130";
  // '95.5%' is an accuracy as the table reads it, and only an accuracy.
  EXPECT_EQ(Rows("SELECT 0, dorvel_limit('95.5%', 1000, 30, 80, 130),"
                 " dorvel_limit_status(0.955, 1000, 30, 80, 130),"
                 " dorvel_x(' 95.5 %', '1000', 30, 80, 130), dorvel_core(" +
                 counts +
                 "),"
                 " dorvel_core_low(" +
                 counts + "), dorvel_core_high(" + counts +
                 ", 0),"
                 " dorvel_core_status(" +
                 counts + "), dorvel_fit_p(" + counts + ")")
                .at(0),
            want);
  std::string error;
  Rows("SELECT 0, dorvel_core('95%', 40, 5, 5, 30, 80, 130)", &error);
  EXPECT_EQ(error, "dorvel_core: argument 1 (n300) is not a number");
}

}  // namespace
