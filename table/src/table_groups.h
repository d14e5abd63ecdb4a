// The table's groups (--group-by): every play of a group pooled into one
// estimate, one row a group in order of first appearance. Workers add the
// rows of their stretches at once; a group's state is a pool, a small map
// from windows to summed counts, so memory grows with the groups and their
// distinct windows, not with the rows, and the answer's bits do not depend
// on which worker took which rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dorvel/dorvel.h"
#include "table_stream.h"
#include "work_team.h"

namespace dorvel_internal::table {

class GroupTable {
 public:
  explicit GroupTable(bool count_misses);
  ~GroupTable();
  GroupTable(const GroupTable&) = delete;
  GroupTable& operator=(const GroupTable&) = delete;

  // Adds the rows of a stretch (layout->group_columns name the key); safe
  // from several threads at once. `sequence` orders the stretches as the
  // input has them. The stretch's counts are its rows, failed rows and
  // blank lines, as the table counts them.
  void AddStretch(Stretch* stretch, std::uint64_t sequence, RowScratch* scratch);

  // The groups' rows, in order of first appearance, with the estimates
  // made on `threads` threads: each group's key fields, plays, circles,
  // estimate, low, high (with `fit` core, core_low, core_high), status and
  // message. *failed counts the groups whose status is not 0.
  std::string Rows(const TableLayout& layout, unsigned threads, std::uint64_t* groups,
                   std::uint64_t* failed) const;

  // Rows that belong to no group (too long to read): how many, and the
  // message of the first.
  std::uint64_t ungrouped() const { return ungrouped_; }
  const std::string& first_ungrouped() const { return first_ungrouped_.message; }

 private:
  struct Position {  // where a row stands in the input
    std::uint64_t stretch = UINT64_MAX;
    std::uint64_t row = 0;
    bool operator<(const Position& other) const {
      return stretch != other.stretch ? stretch < other.stretch : row < other.row;
    }
  };
  struct Fault {  // the first row of a group, or of none, that could not be read
    Position at;
    std::string message;
  };
  struct Group;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<Group>> groups;
  };
  // 1,024 locks: with 64, 15 threads took 2.35 s for 10,000,000 rows of
  // 100,000 groups, with 1,024 1.68 s (one thread: 4.9 s).
  static constexpr std::size_t kShards = 1024;

  void Add(const std::string& key, const std::vector<std::string>& fields, Position at,
           const double* counts, const double* windows, const std::string* fault);
  static void KeepFirst(Fault* kept, Position at, const std::string& message);

  bool count_misses_;
  Shard shards_[kShards];
  std::mutex ungrouped_mutex_;
  std::uint64_t ungrouped_ = 0;
  Fault first_ungrouped_;
};

// --rolling N: each row's group's last N plays up to and including it, in
// input order, kept on the calling thread: a pool a group, a play added as
// a row comes and taken out again N rows of its group later. Memory grows
// with the groups times N, not with the rows. The estimates of a stretch's
// rows are made on several threads, from each row's copy of its pool.
class RollingWindows {
 public:
  RollingWindows(std::size_t plays, bool count_misses, unsigned threads)
      : plays_(plays), count_misses_(count_misses), team_(plays != 0 ? threads : 1) {}
  ~RollingWindows();
  RollingWindows(const RollingWindows&) = delete;
  RollingWindows& operator=(const RollingWindows&) = delete;

  // Puts the rolling columns into a processed stretch's output, after each
  // row's message: rolling_plays, rolling_estimate, rolling_low,
  // rolling_high and rolling_status (30 while the window holds a row that
  // could not be read).
  void Finish(Stretch* stretch);

 private:
  struct Play {
    double counts[kCountCount];
    double windows[3];
    int32_t fault;  // 0 for a play in the pool, else why it is not
  };
  struct Window {
    dorvel_pool* pool = nullptr;
    std::deque<Play> plays;
    std::size_t faults = 0;  // plays of the window not in the pool
  };
  // A row's window: its plays and the pool's state as bytes, or its fault.
  struct Snapshot {
    std::size_t plays = 0;
    int32_t status = 0;
    std::vector<unsigned char> state;
  };
  Snapshot Step(const RowPlay& row);

  std::size_t plays_;
  bool count_misses_;
  WorkTeam team_;
  std::unordered_map<std::string, Window> windows_;
};

// The header of the groups' output: the key columns' names as the header
// has them, then plays, circles, estimate, low, high (core, core_low,
// core_high with fit), status, message.
std::string GroupHeader(const TableLayout& layout, std::string_view text, const Tokens& header);

}  // namespace dorvel_internal::table
