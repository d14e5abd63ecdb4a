// The reader of number texts on the fields of a typical table row, against
// strtod over the same texts: what the from_chars path buys per field.
#include <benchmark/benchmark.h>

#include <string_view>

#include "decimal_conversion.h"
#include "number_text.h"

namespace bench {
namespace {

// Times two number readers over the same ten texts, so the rates of the first two benchmarks
// compare field for field. A third benchmark runs the first reader with its percent option on over
// texts of its own, and its time stands apart from the other two.
constexpr std::string_view kFields[] = {"0.955",      "1000", "30",   "80",   "130",
                                        "0.98765432", "512",  "24.5", "71.5", "118.5"};

void BM_ReadNumberTextFields(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string_view field : kFields) {
      double value = 0.0;
      benchmark::DoNotOptimize(dorvel_internal::text::ReadNumberText(field, {}, &value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kFields));
}

void BM_StrtodFields(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string_view field : kFields) {
      double value = 0.0;
      benchmark::DoNotOptimize(dorvel_internal::text::ConvertWithStrtod(field, &value));
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kFields));
}

void BM_ReadNumberTextPercentages(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string_view field : {"95.5%", "98.765432 %", "100%"}) {
      double value = 0.0;
      benchmark::DoNotOptimize(
          dorvel_internal::text::ReadNumberText(field, {.percent_sign = true}, &value));
      benchmark::DoNotOptimize(value);
    }
  }
}

}  // namespace

BENCHMARK(BM_ReadNumberTextFields);
BENCHMARK(BM_StrtodFields);
BENCHMARK(BM_ReadNumberTextPercentages);

}  // namespace bench
