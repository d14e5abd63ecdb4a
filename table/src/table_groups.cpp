#include "table_groups.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "dorvel/dorvel.h"
#include "numbers.h"
#include "work_team.h"

namespace dorvel_internal::table {

using text::TrimBlanks;

struct GroupTable::Group {
  dorvel_pool* pool = nullptr;
  int32_t status = DORVEL_OK;       // a play the pool could not take, or no pool
  std::vector<std::string> fields;  // the key as its rows have it
  Position first;
  Fault fault;  // the first of its rows that could not be read
};

GroupTable::GroupTable(bool count_misses) : count_misses_(count_misses) {}

GroupTable::~GroupTable() {
  for (Shard& shard : shards_) {
    for (auto& [key, group] : shard.groups) dorvel_pool_free(group->pool);
  }
}

void GroupTable::KeepFirst(Fault* kept, Position at, const std::string& message) {
  if (!(at < kept->at)) return;
  kept->at = at;
  kept->message = message;
}

void GroupTable::Add(const std::string& key, const std::vector<std::string>& fields, Position at,
                     const double* counts, const double* windows, const std::string* fault) {
  Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
  const std::lock_guard lock(shard.mutex);
  std::unique_ptr<Group>& group = shard.groups[key];
  if (!group) {
    group = std::make_unique<Group>();
    group->fields = fields;
    group->status = dorvel_pool_new(count_misses_ ? 1 : 0, &group->pool);
  }
  group->first = std::min(group->first, at);
  if (fault != nullptr) return KeepFirst(&group->fault, at, *fault);
  if (group->pool == nullptr) return;
  const int32_t status = dorvel_pool_add(group->pool, counts[0], counts[1], counts[2], counts[3],
                                         windows[0], windows[1], windows[2]);
  // A play not taken (circles past 2^64, no memory) leaves the group without
  // its estimate: never one of fewer plays than the group has.
  if (status != DORVEL_OK && group->status == DORVEL_OK) group->status = status;
}

void GroupTable::AddStretch(Stretch* stretch, std::uint64_t sequence, RowScratch* scratch) {
  stretch->output.clear();
  stretch->counts = RowCounts{};
  if (stretch->kind == Stretch::Kind::kText) return;  // the mark and the header: written at the end
  ReadStretchRows(*stretch->tokenizer, stretch->input, stretch->first_line, stretch->too_long,
                  &stretch->tokens);
  const TableLayout& layout = *stretch->layout;
  const std::string_view text = stretch->input;
  const Tokens& tokens = stretch->tokens;
  std::vector<std::string> fields(layout.group_columns.size());
  std::string key, message;
  for (std::size_t r = 0; r < tokens.rows.size(); ++r) {
    const RowRecord& row = tokens.rows[r];
    if (IsBlankRow(text, row, layout.dialect.separator)) {
      ++stretch->counts.blank;
      continue;
    }
    ++stretch->counts.rows;
    const Position at{sequence, r};
    double values[kInputCount], counts[kCountCount];
    std::size_t read_fields = 0;
    message.clear();
    const bool read = ReadRowInputs(layout, text, tokens, row, values, counts, &scratch->text,
                                    &message, &read_fields);
    if (!read) ++stretch->counts.failed;
    if (row.kind == RowRecord::Kind::kTooLong) {  // its key is not known either
      const std::lock_guard lock(ungrouped_mutex_);
      ++ungrouped_;
      KeepFirst(&first_ungrouped_, at, message);
      continue;
    }
    key = GroupKey(layout, text, tokens, row, &scratch->text, &fields);
    Add(key, fields, at, counts, values + 2, read ? nullptr : &message);
  }
}

namespace {

// Each group's estimate, made on up to `threads` threads.
void EstimateAll(const std::vector<const dorvel_pool*>& pools, unsigned threads,
                 std::vector<dorvel_pool_result>* results, std::vector<int32_t>* statuses) {
  results->assign(pools.size(), dorvel_pool_result{});
  statuses->assign(pools.size(), DORVEL_STATUS_OUT_OF_MEMORY);
  WorkTeam team(threads);
  team.For(pools.size(), [&](std::size_t i) {
    if (pools[i] != nullptr) (*statuses)[i] = dorvel_pool_estimate(pools[i], &(*results)[i]);
  });
}

void AppendWhole(double value, const TableLayout& layout, std::string* out) {
  out->push_back(layout.dialect.separator);
  if (value >= 0 && value < 18446744073709551616.0) {
    out->append(std::to_string(static_cast<std::uint64_t>(value)));
  }
}

}  // namespace

std::string GroupTable::Rows(const TableLayout& layout, unsigned threads, std::uint64_t* groups,
                             std::uint64_t* failed) const {
  std::vector<const Group*> ordered;
  for (const Shard& shard : shards_) {
    for (const auto& [key, group] : shard.groups) ordered.push_back(group.get());
  }
  std::sort(ordered.begin(), ordered.end(),
            [](const Group* a, const Group* b) { return a->first < b->first; });
  std::vector<const dorvel_pool*> pools;
  for (const Group* group : ordered) pools.push_back(group->pool);
  std::vector<dorvel_pool_result> results;
  std::vector<int32_t> statuses;
  EstimateAll(pools, threads, &results, &statuses);

  std::string out;
  *groups = ordered.size();
  *failed = 0;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const Group& group = *ordered[i];
    const dorvel_pool_result& r = results[i];
    // The first fault wins: a row that could not be read, a play the pool
    // could not take, then the estimate's own status.
    const int32_t status = !group.fault.message.empty() ? kStatusUnreadableRow
                           : group.status != DORVEL_OK  ? group.status
                                                        : statuses[i];
    for (std::size_t f = 0; f < group.fields.size(); ++f) {
      if (f != 0) out.push_back(layout.dialect.separator);
      AppendField(out, group.fields[f], layout.dialect);
    }
    AppendWhole(r.plays, layout, &out);
    AppendWhole(r.circles, layout, &out);
    const bool found = status == DORVEL_OK;
    for (const double figure : {r.deviation, r.low, r.high}) {
      AppendFigure(found ? figure : NAN, layout, &out);
    }
    if (layout.fit) {
      for (const double figure : {r.core, r.core_low, r.core_high}) {
        AppendFigure(found ? figure : NAN, layout, &out);
      }
    }
    out.push_back(layout.dialect.separator);
    out += std::to_string(status);
    out.push_back(layout.dialect.separator);
    if (!found) {
      AppendField(out,
                  status == kStatusUnreadableRow ? group.fault.message
                                                 : std::string(dorvel_status_text(status)),
                  layout.dialect);
      ++*failed;
    }
    out += layout.line_ending;
  }
  return out;
}

RollingWindows::~RollingWindows() {
  for (auto& [key, window] : windows_) dorvel_pool_free(window.pool);
}

RollingWindows::Snapshot RollingWindows::Step(const RowPlay& row) {
  Window& window = windows_[row.key];
  Snapshot snapshot;
  if (window.pool == nullptr &&
      (snapshot.status = dorvel_pool_new(count_misses_ ? 1 : 0, &window.pool)) != DORVEL_OK) {
    return snapshot;
  }
  Play play{};
  play.fault = kStatusUnreadableRow;
  if (row.readable) {
    std::copy(row.counts, row.counts + kCountCount, play.counts);
    std::copy(row.windows, row.windows + 3, play.windows);
    play.fault = dorvel_pool_add(window.pool, play.counts[0], play.counts[1], play.counts[2],
                                 play.counts[3], play.windows[0], play.windows[1], play.windows[2]);
  }
  window.plays.push_back(play);
  if (play.fault != DORVEL_OK) ++window.faults;
  if (window.plays.size() > plays_) {
    const Play& gone = window.plays.front();
    if (gone.fault != DORVEL_OK) {
      --window.faults;
    } else {
      dorvel_pool_remove(window.pool, gone.counts[0], gone.counts[1], gone.counts[2],
                         gone.counts[3], gone.windows[0], gone.windows[1], gone.windows[2]);
    }
    window.plays.pop_front();
  }
  snapshot.plays = window.plays.size();
  if (window.faults != 0) {
    // The window's first play that is not in the pool says why.
    for (const Play& held : window.plays) {
      if (held.fault != DORVEL_OK) {
        snapshot.status = held.fault;
        break;
      }
    }
    return snapshot;
  }
  std::size_t size = 0;
  dorvel_pool_save(window.pool, nullptr, 0, &size);
  snapshot.state.resize(size);
  snapshot.status = dorvel_pool_save(window.pool, snapshot.state.data(), size, &size);
  return snapshot;
}

void RollingWindows::Finish(Stretch* stretch) {
  if (stretch->kind != Stretch::Kind::kRows || stretch->plays.empty()) return;
  const std::vector<RowPlay>& rows = stretch->plays;
  std::vector<Snapshot> snapshots;
  snapshots.reserve(rows.size());
  for (const RowPlay& row : rows) snapshots.push_back(Step(row));
  std::vector<dorvel_pool_result> results(rows.size());
  team_.For(rows.size(), [&](std::size_t i) {
    Snapshot& snapshot = snapshots[i];
    if (snapshot.status != DORVEL_OK) return;
    dorvel_pool* pool = nullptr;
    snapshot.status = dorvel_pool_load(snapshot.state.data(), snapshot.state.size(), &pool);
    if (snapshot.status == DORVEL_OK) snapshot.status = dorvel_pool_estimate(pool, &results[i]);
    dorvel_pool_free(pool);
  });
  const TableLayout& layout = *stretch->layout;
  std::string out;
  out.reserve(stretch->output.size() + rows.size() * 64);
  std::size_t copied = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.append(stretch->output, copied, rows[i].end - copied);
    copied = rows[i].end;
    out.push_back(layout.dialect.separator);
    out += std::to_string(snapshots[i].plays);
    const bool found = snapshots[i].status == DORVEL_OK;
    for (const double figure : {results[i].deviation, results[i].low, results[i].high}) {
      AppendFigure(found ? figure : NAN, layout, &out);
    }
    out.push_back(layout.dialect.separator);
    out += std::to_string(snapshots[i].status);
  }
  out.append(stretch->output, copied, std::string::npos);
  stretch->output.swap(out);
}

std::string GroupHeader(const TableLayout& layout, std::string_view text, const Tokens& header) {
  std::vector<std::string> names;
  std::string line;
  for (std::size_t f = 0; f < layout.group_columns.size(); ++f) {
    const Field& field = header.fields[header.rows.front().first_field + layout.group_columns[f]];
    if (f != 0) line.push_back(layout.dialect.separator);
    line.append(RawField(text, field));
    std::string scratch;
    names.emplace_back(TrimBlanks(FieldText(text, field, &scratch)));
  }
  std::vector<std::string> added = {"plays", "circles", "estimate", "low", "high"};
  if (layout.fit) added.insert(added.end(), {"core", "core_low", "core_high"});
  added.insert(added.end(), {"status", "message"});
  for (std::string name : added) {
    // As the table's added columns: dorvel_plays where a key is "plays".
    while (std::find(names.begin(), names.end(), name) != names.end()) name = "dorvel_" + name;
    line.push_back(layout.dialect.separator);
    line += name;
  }
  return line + layout.line_ending;
}

}  // namespace dorvel_internal::table
