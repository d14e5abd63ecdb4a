#include "table_stream.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "sync.h"

namespace cli {
namespace {

constexpr std::size_t kMinRead = 64 * 1024;

std::uint64_t CountLineFeeds(const char* begin, const char* end) {
  return static_cast<std::uint64_t>(std::count(begin, end, '\n'));
}

}  // namespace

RowChunker::RowChunker(ByteSource* source, Dialect dialect, std::size_t stretch_bytes,
                       std::size_t max_row_bytes)
    : source_(source),
      dialect_(dialect),
      finder_(dialect),
      stretch_bytes_(std::max<std::size_t>(stretch_bytes, 1)),
      max_row_bytes_(std::max<std::size_t>(max_row_bytes, 1)) {}

bool RowChunker::ReadMore(std::size_t size) {
  const std::size_t old_size = pending_.size();
  pending_.resize(old_size + size);
  const std::ptrdiff_t got = source_->Read(pending_.data() + old_size, size);
  pending_.resize(old_size + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
  if (got < 0) return false;
  if (got == 0) {
    end_ = true;
    return true;
  }
  bytes_read_ += static_cast<std::uint64_t>(got);
  const std::size_t found = finder_.Scan(pending_.data() + scanned_, pending_.size() - scanned_);
  if (found != std::string::npos) last_row_end_ = scanned_ + found;
  scanned_ = pending_.size();
  return true;
}

// The first bytes: a byte-order mark, when there is one, is not text.
bool RowChunker::Start() {
  started_ = true;
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  while (!end_ && pending_.size() < 3) {
    const std::size_t old_size = pending_.size();
    pending_.resize(3);
    const std::ptrdiff_t got = source_->Read(pending_.data() + old_size, 3 - old_size);
    pending_.resize(old_size + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
    if (got < 0) return false;
    if (got == 0) end_ = true;
    bytes_read_ += static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(got, 0));
  }
  if (pending_.compare(0, 3, kMark) == 0) pending_.erase(0, 3);
  const std::size_t found = finder_.Scan(pending_.data(), pending_.size());
  if (found != std::string::npos) last_row_end_ = found;
  scanned_ = pending_.size();
  return true;
}

RowChunker::Next RowChunker::FirstRow(std::string* text, std::string* ending) {
  if (!started_ && !Start()) return Next::kReadError;
  while (last_row_end_ == 0 && !end_ && pending_.size() <= max_row_bytes_) {
    if (!ReadMore(kMinRead)) return Next::kReadError;
  }
  if (pending_.empty()) return Next::kEnd;
  if (last_row_end_ == 0 && !end_) return Next::kTooLong;
  Row row;
  const char* data = pending_.data();
  ReadRow(dialect_, data, data + (last_row_end_ != 0 ? last_row_end_ : pending_.size()), &row);
  text->assign(row.begin, row.content_end);
  ending->assign(row.content_end, row.next);
  const std::size_t taken = static_cast<std::size_t>(row.next - data);
  line_ += row.line_breaks;
  pending_.erase(0, taken);
  scanned_ -= taken;
  // The last row end found stays one when it lies past the first row.
  last_row_end_ = last_row_end_ > taken ? last_row_end_ - taken : 0;
  return Next::kRows;
}

RowChunker::Next RowChunker::SkipTooLongRow(std::uint64_t* first_line) {
  // All of pending_ belongs to the long row (no row end was found in it):
  // its bytes are dropped as they come until the row's end.
  *first_line = line_;
  for (;;) {
    line_ += CountLineFeeds(pending_.data(), pending_.data() + pending_.size());
    pending_.resize(kMinRead);
    const std::ptrdiff_t got = source_->Read(pending_.data(), pending_.size());
    pending_.resize(static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
    scanned_ = 0;
    last_row_end_ = 0;
    if (got < 0) return Next::kReadError;
    if (got == 0) {
      end_ = true;
      return Next::kTooLong;
    }
    bytes_read_ += static_cast<std::uint64_t>(got);
    const std::size_t row_end = finder_.ScanToFirstEnd(pending_.data(), pending_.size());
    if (row_end == std::string::npos) continue;
    line_ += CountLineFeeds(pending_.data(), pending_.data() + row_end);
    pending_.erase(0, row_end);
    const std::size_t found = finder_.Scan(pending_.data(), pending_.size());
    last_row_end_ = found == std::string::npos ? 0 : found;
    scanned_ = pending_.size();
    return Next::kTooLong;
  }
}

RowChunker::Next RowChunker::NextRows(std::string* rows, std::uint64_t* first_line) {
  if (!started_ && !Start()) return Next::kReadError;
  while (!end_ && last_row_end_ < stretch_bytes_) {
    if (pending_.size() - last_row_end_ > max_row_bytes_) {
      if (last_row_end_ != 0) break;  // hand out the rows before the long one first
      return SkipTooLongRow(first_line);
    }
    const std::size_t want =
        pending_.size() < stretch_bytes_ ? stretch_bytes_ - pending_.size() : 0;
    if (!ReadMore(std::max(want, kMinRead))) return Next::kReadError;
  }
  if (pending_.empty()) return Next::kEnd;
  // The loop ends before the end of the input only with a row end in
  // hand; at the end, the last row may lack its ending.
  const std::size_t cut = last_row_end_ != 0 ? last_row_end_ : pending_.size();

  rows->swap(pending_);
  pending_.assign(rows->data() + cut, rows->size() - cut);
  rows->resize(cut);
  scanned_ = pending_.size();
  last_row_end_ = 0;
  *first_line = line_;
  line_ += CountLineFeeds(rows->data(), rows->data() + rows->size());
  return Next::kRows;
}

void ProcessStretch(Stretch* stretch, RowScratch* scratch) {
  stretch->output.clear();
  stretch->counts = RowCounts{};
  switch (stretch->kind) {
    case Stretch::Kind::kText:
      stretch->output.swap(stretch->input);
      break;
    case Stretch::Kind::kTooLong:
      AppendTooLongRow(*stretch->layout, stretch->first_line, stretch->row_limit, &stretch->output);
      stretch->counts.rows = 1;
      stretch->counts.failed = 1;
      break;
    case Stretch::Kind::kRows:
      stretch->counts = ProcessRows(*stretch->layout, stretch->input.data(),
                                    stretch->input.data() + stretch->input.size(),
                                    stretch->first_line, scratch, &stretch->output);
      break;
  }
}

namespace {

void Account(const Stretch& stretch, TableTotals* totals) {
  totals->rows += stretch.counts.rows;
  totals->failed += stretch.counts.failed;
}

TableTotals RunOnOneThread(const StretchSource& next, ByteSink* sink,
                           const std::function<void(const TableTotals&)>& written) {
  TableTotals totals;
  Stretch stretch;
  RowScratch scratch;
  while (next(&stretch)) {
    ProcessStretch(&stretch, &scratch);
    // Counted before the write, so the totals include the stretch whose write fails.
    Account(stretch, &totals);
    if (!sink->Write(stretch.output.data(), stretch.output.size())) {
      totals.write_failed = true;
      break;
    }
    if (written) written(totals);
  }
  return totals;
}

// The workers take stretches from `todo`; the calling thread fills them,
// and writes the finished ones in the order it filled them.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
      workers_.emplace_back([this] { Work(); });
      if (!workers_.back().started()) {
        workers_.pop_back();
        break;
      }
    }
  }
  ~WorkerPool() {
    {
      Lock lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (Thread& worker : workers_) worker.join();
  }
  std::size_t size() const { return workers_.size(); }

  void Submit(Stretch* stretch) {
    {
      Lock lock(mutex_);
      todo_.push_back(stretch);
    }
    work_ready_.notify_one();
  }
  bool IsDone(const Stretch* stretch) {
    Lock lock(mutex_);
    return stretch->done;
  }
  void WaitUntilDone(const Stretch* stretch) {
    Lock lock(mutex_);
    while (!stretch->done) finished_.wait(mutex_);
  }

 private:
  void Work() {
    RowScratch scratch;
    mutex_.lock();
    for (;;) {
      while (todo_.empty() && !stopping_) work_ready_.wait(mutex_);
      if (todo_.empty()) break;
      Stretch* stretch = todo_.front();
      todo_.pop_front();
      mutex_.unlock();
      ProcessStretch(stretch, &scratch);
      mutex_.lock();
      stretch->done = true;
      finished_.notify_all();
    }
    mutex_.unlock();
  }

  Mutex mutex_;
  CondVar work_ready_;
  CondVar finished_;
  std::deque<Stretch*> todo_;
  bool stopping_ = false;
  std::vector<Thread> workers_;
};

}  // namespace

TableTotals RunTable(const StretchSource& next, ByteSink* sink, unsigned threads,
                     const std::function<void(const TableTotals&)>& written) {
  if (threads <= 1) return RunOnOneThread(next, sink, written);
  WorkerPool pool(threads);
  // The system may have given fewer threads than asked for. With one or none the calling thread
  // does the work itself, and the pool stays idle until the return.
  if (pool.size() <= 1) return RunOnOneThread(next, sink, written);

  // Two stretches per worker keep every worker busy while the finished
  // ones wait for their turn to be written.
  std::vector<std::unique_ptr<Stretch>> all;
  std::vector<Stretch*> free;
  // With 4 workers that makes 9 stretches, however long the input is.
  for (std::size_t i = 0; i < 2 * pool.size() + 1; ++i) {
    all.push_back(std::make_unique<Stretch>());
    free.push_back(all.back().get());
  }
  std::deque<Stretch*> in_order;
  TableTotals totals;
  bool input_ended = false;
  for (;;) {
    // Fill stretches while there are free ones, but write first whenever
    // the oldest one is finished, so that output flows.
    while (!input_ended && !free.empty()) {
      Stretch* stretch = free.back();
      // Cleared before Submit, or the flag of the last use would pass for a finished stretch. The
      // stretch leaves `free` only once `next` has filled it.
      stretch->done = false;
      if (!next(stretch)) {
        input_ended = true;
        break;
      }
      free.pop_back();
      in_order.push_back(stretch);
      pool.Submit(stretch);
      if (pool.IsDone(in_order.front())) break;
    }
    // Nothing is in flight and the fill loop added nothing, so the input has ended.
    if (in_order.empty()) break;
    Stretch* oldest = in_order.front();
    pool.WaitUntilDone(oldest);
    in_order.pop_front();
    free.push_back(oldest);
    // The loop still waits for each submitted stretch: `all` is destroyed before the pool, and
    // workers hold pointers into it.
    if (totals.write_failed) continue;  // nothing more can be written: only drain
    Account(*oldest, &totals);
    if (!sink->Write(oldest->output.data(), oldest->output.size())) {
      totals.write_failed = true;
      input_ended = true;
    } else if (written) {
      written(totals);
    }
  }
  return totals;
}

}  // namespace cli
