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
  for (const e2e::Case& c : e2e::kCases) {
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

int Solve() {
  char line[1024];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    double v[5];
    char* at = line;
    for (double& value : v) {
      char* stop = nullptr;
      value = std::strtod(at, &stop);
      if (stop == at) {
        std::fprintf(stderr, "web_reference: not five numbers: %s", line);
        return 2;
      }
      at = stop;
    }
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "cases") == 0) {
    PrintCases();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "solve") == 0) return Solve();
  if (argc == 2 && std::strcmp(argv[1], "numbers") == 0) {
    PrintNumberCases();
    return 0;
  }
  std::fputs("usage: web_reference cases | solve | numbers\n", stderr);
  return 2;
}
