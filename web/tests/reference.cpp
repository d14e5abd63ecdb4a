// The native side of the page's exactness test.
//
//   web_reference cases   the console program's end-to-end table as JSON
//   web_reference solve   for each line "accuracy circles w300 w100 w50" on
//                         standard input, "status bits" on standard output:
//                         dorvel_solve's status and, when it is 0, the 64
//                         bits of x in hexadecimal ("-" otherwise)
//   web_reference numbers the shared table of number texts that the page's
//                         fields read (those without a 0-100 scale or
//                         decimal commas), with the bits each must give
//   web_reference counts  for each line "n300 n100 n50 nmiss w300 w100 w50
//                         count_misses" on standard input, one line of what
//                         the page's counts mode shows: see Counts below
//   web_reference limit   for each line "accuracy circles w300 w100 w50",
//                         "status limit averaging": dorvel_limit's status,
//                         its figure and that with unlimited circles (%.2f,
//                         "-" where there is none)
//   web_reference pool    for each line "count_misses" and then plays of
//                         seven numbers (counts and windows), the pooled
//                         estimate: "status deviation low high core plays
//                         circles" (%.2f)
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dorvel/dorvel.h"
#include "e2e_cases.h"
#include "number_cases.h"

namespace {

void PrintJsonString(std::string_view text) {
  std::putchar('"');
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      std::printf("\\%c", byte);
    } else if (byte < 0x20) {
      std::printf("\\u%04x", byte);
    } else {
      std::putchar(byte);
    }
  }
  std::putchar('"');
}

void PrintCases() {
  std::putchar('[');
  bool first = true;
  for (const dorvel_internal::e2e::Case& c : dorvel_internal::e2e::kCases) {
    std::printf("%s\n{\"name\":", first ? "" : ",");
    first = false;
    PrintJsonString(c.name);
    std::printf(",\"input\":");
    PrintJsonString(c.input);
    std::printf(",\"out\":");
    PrintJsonString(c.out);
    std::printf(",\"errPiece\":");
    PrintJsonString(c.err_piece);
    std::printf(",\"status\":%d}", c.status);
  }
  std::printf("\n]\n");
}

void PrintNumberCases() {
  std::putchar('[');
  bool first = true;
  for (const number_cases::Case& c : number_cases::kCases) {
    if (c.percent_scale || c.decimal_comma) continue;
    std::printf("%s\n{\"text\":", first ? "" : ",");
    first = false;
    PrintJsonString(c.text);
    std::printf(",\"percent\":%s,\"bits\":", c.percent_sign ? "true" : "false");
    if (c.fault != number_cases::kNone) {
      std::printf("null}");
      continue;
    }
    const double value = std::strtod(c.same_as, nullptr);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // NaN's payload is not the page's to keep: JavaScript may change it.
    if (std::isnan(value)) {
      std::printf("\"nan\"}");
    } else {
      std::printf("\"%016" PRIx64 "\"}", bits);
    }
  }
  std::printf("\n]\n");
}

// The line's first n numbers into v, or false with a message.
bool ReadNumbers(const char* line, double* v, int n) {
  const char* at = line;
  for (int i = 0; i < n; ++i) {
    char* stop = nullptr;
    v[i] = std::strtod(at, &stop);
    if (stop == at) {
      std::fprintf(stderr, "web_reference: not %d numbers: %s", n, line);
      return false;
    }
    at = stop;
  }
  return true;
}

int Solve() {
  char line[1024];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    double v[5];
    if (!ReadNumbers(line, v, 5)) return 2;
    double x = 0.0;
    const int32_t status = dorvel_solve(v[0], v[1], v[2], v[3], v[4], &x);
    if (status != DORVEL_OK) {
      std::printf("%" PRId32 " -\n", status);
      continue;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    std::printf("%" PRId32 " %016" PRIx64 "\n", status, bits);
  }
  return 0;
}

// A figure as the page shows its main ones (%.2f), or "-" without one.
void PrintFigure(bool have, double value) {
  if (have) {
    std::printf(" %.2f", value);
  } else {
    std::printf(" -");
  }
}

// The fields of one line of "counts": the counts' status, accuracy (%.17g)
// and circles; the estimate's status, deviation, low and high (%.2f, as the
// page's main figure and range); the solve's status, deviation and x
// (%.6f); the averaging deviation and the limit of the counts' accuracy
// (%.2f); the core estimate's status and figure (%.2f), the fit check's
// p-value (%.17g), and the core and overall figures with one decimal. A field that its status
// leaves without a value is "-".
void PrintCountsLine(const double v[8]) {
  double accuracy = 0.0, circles = 0.0;
  const int32_t counted = dorvel_counts_accuracy(v[0], v[1], v[2], v[3], &accuracy, &circles);
  std::printf("%" PRId32, counted);
  if (counted != DORVEL_OK) {
    std::printf(" - - - - - - - - - - - - - - - - -\n");
    return;
  }
  std::printf(" %.17g %.17g", accuracy, circles);
  dorvel_estimate_result fit{};
  const int32_t estimated =
      dorvel_estimate_fit(v[0], v[1], v[2], v[3], v[4], v[5], v[6], static_cast<int>(v[7]), &fit);
  std::printf(" %" PRId32, estimated);
  for (const double figure : {fit.deviation, fit.low, fit.high}) {
    PrintFigure(estimated == DORVEL_OK, figure);
  }
  double x = 0.0;
  const int32_t solved = dorvel_solve(accuracy, circles, v[4], v[5], v[6], &x);
  if (solved == DORVEL_OK) {
    std::printf(" %" PRId32 " %.6f %.6f", solved, 1.0 / x, x);
  } else {
    std::printf(" %" PRId32 " - -", solved);
  }
  double averaging = 0.0, limit = 0.0;
  const bool averaged =
      dorvel_limit(accuracy, INFINITY, v[4], v[5], v[6], &averaging) == DORVEL_OK &&
      averaging > 0 && std::isfinite(averaging);
  const bool limited = dorvel_limit(accuracy, circles, v[4], v[5], v[6], &limit) == DORVEL_OK;
  PrintFigure(averaged, averaging);
  PrintFigure(limited, limit);
  const bool core = estimated == DORVEL_OK && fit.core_status == DORVEL_OK;
  std::printf(" %" PRId32, core ? fit.core_status : -1);
  PrintFigure(core, fit.core);
  if (estimated == DORVEL_OK && fit.fit_df > 0) {
    std::printf(" %.17g", fit.fit_p);
  } else {
    std::printf(" -");
  }
  // The core and the overall figure as the fit check's finding words them.
  if (core) {
    std::printf(" %.1f %.1f\n", fit.core, fit.deviation);
  } else {
    std::printf(" - -\n");
  }
}

int Limit() {
  char line[1024];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    double v[5];
    if (!ReadNumbers(line, v, 5)) return 2;
    double limit = 0.0, averaging = 0.0;
    const int32_t status = dorvel_limit(v[0], v[1], v[2], v[3], v[4], &limit);
    const bool averaged = dorvel_limit(v[0], INFINITY, v[2], v[3], v[4], &averaging) == DORVEL_OK;
    std::printf("%" PRId32, status);
    PrintFigure(status == DORVEL_OK, limit);
    PrintFigure(averaged, averaging);
    std::printf("\n");
  }
  return 0;
}

int Pool() {
  char line[4096];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    const char* at = line;
    char* stop = nullptr;
    const int count_misses = static_cast<int>(std::strtol(at, &stop, 10));
    at = stop;
    dorvel_pool* pool = nullptr;
    if (dorvel_pool_new(count_misses, &pool) != DORVEL_OK) return 2;
    double v[7];
    for (;;) {
      int read = 0;
      for (; read < 7; ++read) {
        v[read] = std::strtod(at, &stop);
        if (stop == at) break;
        at = stop;
      }
      if (read == 0) break;
      if (read != 7 || dorvel_pool_add(pool, v[0], v[1], v[2], v[3], v[4], v[5], v[6]) != 0) {
        std::fprintf(stderr, "web_reference: not a pool's line: %s", line);
        return 2;
      }
    }
    dorvel_pool_result pooled{};
    const int32_t status = dorvel_pool_estimate(pool, &pooled);
    std::printf("%" PRId32, status);
    for (const double figure : {pooled.deviation, pooled.low, pooled.high, pooled.core}) {
      PrintFigure(status == DORVEL_OK, figure);
    }
    std::printf(" %.17g %.17g\n", pooled.plays, pooled.circles);
    dorvel_pool_free(pool);
  }
  return 0;
}

int Counts() {
  char line[1024];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    double v[8];
    if (!ReadNumbers(line, v, 8)) return 2;
    PrintCountsLine(v);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "cases") == 0) {
    PrintCases();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "solve") == 0) return Solve();
  if (argc == 2 && std::strcmp(argv[1], "counts") == 0) return Counts();
  if (argc == 2 && std::strcmp(argv[1], "limit") == 0) return Limit();
  if (argc == 2 && std::strcmp(argv[1], "pool") == 0) return Pool();
  if (argc == 2 && std::strcmp(argv[1], "numbers") == 0) {
    PrintNumberCases();
    return 0;
  }
  std::fputs("usage: web_reference cases | solve | counts | limit | pool | numbers\n", stderr);
  return 2;
}
