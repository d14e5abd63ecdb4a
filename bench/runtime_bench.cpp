// Benchmarks of the runtime services that one secant step calls, reached as
// compiled code reaches them: through the context's CompiledServices table
// and, for the named functions, through LookupFunction.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_context.h"
#include "dorvel/runtime.h"

namespace bench {
namespace {

// A working set of three cells lent by the runtime for one benchmark, and
// given back (with every tensor freed) at its end.
class Cells {
 public:
  Cells() : context_(Context()), services_(context_->services) {
    set_ = services_->GetWorkingTensors(context_, 3);
  }
  ~Cells() {
    services_->ReleaseWorkingTensors(set_);
    services_->ReleaseTemporaries(context_, 1);
  }
  Cells(const Cells&) = delete;
  Cells& operator=(const Cells&) = delete;

  MTensorCell* cell(int i) { return &set_->slots[i]; }
  const CompiledServices* services() const { return services_; }
  RuntimeContext context() const { return context_; }

  // Gives cell i a tensor of three elements of this type; aborts the
  // benchmark run when the runtime cannot.
  template <typename T>
  T* List(int i, int32_t type, benchmark::State& state) {
    int64_t extents[1] = {3};
    if (services_->AllocateTensor(cell(i), type, 1, extents) != kStatusSuccess) {
      state.SkipWithError("AllocateTensor failed");
      return nullptr;
    }
    return static_cast<T*>((*cell(i))->data);
  }

 private:
  RuntimeContext context_;
  const CompiledServices* services_;
  WorkingTensors* set_;
};

void BM_AllocateTensorThatFits(benchmark::State& state) {
  Cells cells;
  if (cells.List<double>(0, kTypeReal, state) == nullptr) return;
  for (auto _ : state) {
    int64_t extents[1] = {3};
    benchmark::DoNotOptimize(
        cells.services()->AllocateTensor(cells.cell(0), kTypeReal, 1, extents));
  }
}

void BM_OrderingThreeReals(benchmark::State& state) {
  Cells cells;
  double* values = cells.List<double>(0, kTypeReal, state);
  if (values == nullptr) return;
  values[0] = 3.0;  // ranks as (2, 3, 1): both merges move positions
  values[1] = 1.0;
  values[2] = 2.0;
  const NamedFunction ordering = cells.services()->LookupFunction("Ordering");
  void* args[2] = {cells.cell(0), cells.cell(2)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ordering(cells.context(), 1, args, cells.cell(2)));
    benchmark::ClobberMemory();
  }
}

void BM_CopyTensor(benchmark::State& state) {
  Cells cells;
  int64_t* order = cells.List<int64_t>(2, kTypeInteger, state);
  if (order == nullptr) return;
  order[0] = 2;
  order[1] = 3;
  order[2] = 1;
  const NamedFunction copy = cells.services()->LookupFunction("CopyTensor");
  void* args[2] = {cells.cell(2), cells.cell(1)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(copy(cells.context(), 1, args, cells.cell(1)));
    benchmark::ClobberMemory();
  }
}

void BM_ExtractParts(benchmark::State& state) {
  Cells cells;
  int64_t* order = cells.List<int64_t>(1, kTypeInteger, state);
  double* points = cells.List<double>(2, kTypeReal, state);
  if (order == nullptr || points == nullptr) return;
  order[0] = 2;
  order[1] = 3;
  order[2] = 1;
  points[0] = 0.03;
  points[1] = 0.031;
  points[2] = 0.032;
  const int32_t kinds[1] = {1};
  void* selectors[1] = {cells.cell(1)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        cells.services()->ExtractParts(cells.cell(0), *cells.cell(2), 1, kinds, selectors));
    benchmark::ClobberMemory();
  }
}

// The secant test: is the squared step at least 2^-52 under 7 bits?
void BM_CompareReals(benchmark::State& state) {
  const CompiledServices* services = Context()->services;
  double values[2] = {1e-9, 0x1p-52};
  benchmark::DoNotOptimize(values);
  for (auto _ : state) {
    benchmark::DoNotOptimize(services->CompareReals(6, 7.0, 2, values));
  }
}

// Every service call of one secant step in the solver's order, on cells
// that already hold their tensors: what the runtime adds to each step.
void BM_SecantStepServices(benchmark::State& state) {
  Cells cells;
  const CompiledServices* s = cells.services();
  const NamedFunction ordering = s->LookupFunction("Ordering");
  const NamedFunction copy = s->LookupFunction("CopyTensor");
  int64_t* order = cells.List<int64_t>(1, kTypeInteger, state);
  if (order == nullptr) return;
  order[0] = 1;
  order[1] = 2;
  order[2] = 3;
  const int32_t kinds[1] = {1};
  void* selectors[1] = {cells.cell(1)};
  void* order_args[2] = {cells.cell(0), cells.cell(2)};
  void* copy_args[2] = {cells.cell(2), cells.cell(1)};
  double values[2] = {1e-9, 0x1p-52};
  benchmark::DoNotOptimize(values);
  int64_t extents[1] = {3};
  for (auto _ : state) {
    int32_t status = s->AllocateTensor(cells.cell(0), kTypeReal, 1, extents);
    double* residuals = static_cast<double*>((*cells.cell(0))->data);
    residuals[0] = 3e-6;
    residuals[1] = 1e-6;
    residuals[2] = 2e-6;
    status |= ordering(cells.context(), 1, order_args, cells.cell(2));
    status |= copy(cells.context(), 1, copy_args, cells.cell(1));
    status |= s->AllocateTensor(cells.cell(2), kTypeReal, 1, extents);
    double* points = static_cast<double*>((*cells.cell(2))->data);
    points[0] = 0.03;
    points[1] = 0.031;
    points[2] = 0.032;
    status |= s->ExtractParts(cells.cell(0), *cells.cell(2), 1, kinds, selectors);
    status |= s->AllocateTensor(cells.cell(0), kTypeReal, 1, extents);
    status |= s->ExtractParts(cells.cell(2), *cells.cell(0), 1, kinds, selectors);
    status |= s->CompareReals(6, 7.0, 2, values);
    benchmark::DoNotOptimize(status);
    benchmark::ClobberMemory();
  }
}

// A baseline, not dorvel: the eight calls of a secant step with nothing
// behind them, each through a pointer to a function that only returns 0.
// What BM_SecantStepServices costs beyond it is the services' own work.
[[gnu::noinline]] int32_t ReturnZero(MTensorCell*, int64_t) {
  return kStatusSuccess;
}

void BM_Baseline_EightEmptyCalls(benchmark::State& state) {
  int32_t (*call)(MTensorCell*, int64_t) = ReturnZero;
  benchmark::DoNotOptimize(call);
  MTensorCell cell = nullptr;
  for (auto _ : state) {
    int32_t status = kStatusSuccess;
    for (int64_t i = 0; i < 8; ++i) status |= call(&cell, i);
    benchmark::DoNotOptimize(status);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_AllocateTensorThatFits);
BENCHMARK(BM_OrderingThreeReals);
BENCHMARK(BM_CopyTensor);
BENCHMARK(BM_ExtractParts);
BENCHMARK(BM_CompareReals);
BENCHMARK(BM_SecantStepServices);
BENCHMARK(BM_Baseline_EightEmptyCalls);

}  // namespace
}  // namespace bench
