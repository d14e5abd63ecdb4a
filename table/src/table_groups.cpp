#include "table_groups.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <system_error>
#include <thread>

#include "dorvel/dorvel.h"
#include "numbers.h"

namespace cli {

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
    // The key: each field's length, then its text, so that no two keys run
    // together. A field the row lacks is empty.
    key.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::size_t column = layout.group_columns[i];
      fields[i] = column < row.field_count
                      ? std::string(FieldText(text, tokens.fields[row.first_field + column],
                                              &scratch->text))
                      : std::string();
      key += std::to_string(fields[i].size());
      key += ':';
      key += fields[i];
    }
    Add(key, fields, at, counts, values + 2, read ? nullptr : &message);
  }
}

namespace {

// Each group's estimate, made on up to `threads` threads.
void EstimateAll(const std::vector<const dorvel_pool*>& pools, unsigned threads,
                 std::vector<dorvel_pool_result>* results, std::vector<int32_t>* statuses) {
  results->assign(pools.size(), dorvel_pool_result{});
  statuses->assign(pools.size(), DORVEL_STATUS_OUT_OF_MEMORY);
  const auto run = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (pools[i] != nullptr) (*statuses)[i] = dorvel_pool_estimate(pools[i], &(*results)[i]);
    }
  };
  const std::size_t n = pools.size();
  const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, n / 64));
  std::vector<std::thread> team;
  std::size_t begin = 0;
  for (std::size_t p = 0; p + 1 < parts; ++p) {
    const std::size_t end = begin + n / parts;
    try {
      team.emplace_back(run, begin, end);
    } catch (const std::system_error&) {
      run(begin, end);  // as many threads as the system gives
    }
    begin = end;
  }
  run(begin, n);
  for (std::thread& thread : team) thread.join();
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

}  // namespace cli
