// A team of threads for the groups' and rolling windows' estimates: runs
// work(i) for every i below n, the calling thread taking part, and returns
// when all are done. The threads are made once and kept: made afresh for
// every stretch of rolling windows, each new thread's allocations went to
// the C library's arenas of their own, and 1,000,000 rows took 277 MB.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dorvel_internal::table {

class WorkTeam {
 public:
  explicit WorkTeam(unsigned threads);  // the calling thread and threads - 1 more
  ~WorkTeam();
  WorkTeam(const WorkTeam&) = delete;
  WorkTeam& operator=(const WorkTeam&) = delete;

  void For(std::size_t n, const std::function<void(std::size_t)>& work);

 private:
  void Help();
  void RunBlocks();

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t n_ = 0;
  std::atomic<std::size_t> next_{0};
  unsigned busy_ = 0;  // helpers still at the current round
  std::uint64_t round_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace dorvel_internal::table
