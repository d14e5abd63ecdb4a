#include "table_stream.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace dorvel_internal::table {

void ProcessStretch(Stretch* stretch, RowScratch* scratch) {
  stretch->output.clear();
  stretch->counts = RowCounts{};
  switch (stretch->kind) {
    case Stretch::Kind::kText:
      stretch->output.swap(stretch->input);
      break;
    case Stretch::Kind::kRows:
      ReadStretchRows(*stretch->tokenizer, stretch->input, stretch->first_line, stretch->too_long,
                      &stretch->tokens);
      stretch->plays.clear();
      stretch->counts = ProcessRows(*stretch->layout, stretch->input, stretch->tokens, scratch,
                                    &stretch->output, &stretch->plays);
      break;
  }
}

namespace {

void Account(const Stretch& stretch, TableTotals* totals) {
  totals->rows += stretch.counts.rows;
  totals->failed += stretch.counts.failed;
  totals->blank += stretch.counts.blank;
}

TableTotals RunOnOneThread(const StretchSource& next, ByteSink* sink,
                           const std::function<void(const TableTotals&)>& written,
                           const StretchProcessor& process, const StretchFinisher& finish) {
  TableTotals totals;
  Stretch stretch;
  RowScratch scratch;
  while (next(&stretch)) {
    process(&stretch, &scratch);
    if (finish) finish(&stretch);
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
  WorkerPool(unsigned threads, const StretchProcessor& process) : process_(process) {
    // As many as the system gives, when it gives fewer.
    try {
      for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  ~WorkerPool() {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  std::size_t size() const { return workers_.size(); }

  void Submit(Stretch* stretch) {
    {
      std::unique_lock lock(mutex_);
      todo_.push_back(stretch);
    }
    work_ready_.notify_one();
  }
  bool IsDone(const Stretch* stretch) {
    std::unique_lock lock(mutex_);
    return stretch->done;
  }
  void WaitUntilDone(const Stretch* stretch) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [stretch] { return stretch->done; });
  }

 private:
  void Work() {
    RowScratch scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return !todo_.empty() || stopping_; });
      if (todo_.empty()) break;
      Stretch* stretch = todo_.front();
      todo_.pop_front();
      lock.unlock();
      process_(stretch, &scratch);
      lock.lock();
      stretch->done = true;
      finished_.notify_all();
    }
  }

  const StretchProcessor& process_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable finished_;
  std::deque<Stretch*> todo_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace

TableTotals RunTable(const StretchSource& next, ByteSink* sink, unsigned threads,
                     const std::function<void(const TableTotals&)>& written,
                     const StretchProcessor& given, const StretchFinisher& finish) {
  const StretchProcessor process = given ? given : StretchProcessor(ProcessStretch);
  if (threads <= 1) return RunOnOneThread(next, sink, written, process, finish);
  WorkerPool pool(threads, process);
  if (pool.size() <= 1) return RunOnOneThread(next, sink, written, process, finish);

  // Two stretches per worker keep every worker busy while the finished
  // ones wait for their turn to be written.
  std::vector<std::unique_ptr<Stretch>> all;
  std::vector<Stretch*> free;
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
    if (in_order.empty()) break;
    Stretch* oldest = in_order.front();
    pool.WaitUntilDone(oldest);
    in_order.pop_front();
    free.push_back(oldest);
    if (totals.write_failed) continue;  // nothing more can be written: only drain
    if (finish) finish(oldest);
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

}  // namespace dorvel_internal::table
