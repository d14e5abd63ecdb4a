#include "work_team.h"

#include <algorithm>
#include <system_error>

namespace dorvel_internal::table {
namespace {

// Indexes are handed out in blocks, so that a thread's share is more than
// a few estimates for one atomic step.
constexpr std::size_t kBlock = 16;

}  // namespace

WorkTeam::WorkTeam(unsigned threads) {
  try {
    for (unsigned i = 1; i < threads; ++i) helpers_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
    // As many as the system gives: the calling thread does the rest.
  }
}

WorkTeam::~WorkTeam() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkTeam::RunBlocks() {
  for (;;) {
    const std::size_t begin = next_.fetch_add(kBlock);
    if (begin >= n_) return;
    for (std::size_t i = begin; i < std::min(n_, begin + kBlock); ++i) (*work_)(i);
  }
}

void WorkTeam::Help() {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
    if (stopping_) return;
    seen = round_;
    lock.unlock();
    RunBlocks();
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

void WorkTeam::For(std::size_t n, const std::function<void(std::size_t)>& work) {
  {
    const std::lock_guard lock(mutex_);
    work_ = &work;
    n_ = n;
    next_ = 0;
    busy_ = static_cast<unsigned>(helpers_.size());
    ++round_;
  }
  wake_.notify_all();
  RunBlocks();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

}  // namespace dorvel_internal::table
