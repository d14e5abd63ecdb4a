// Fuzz target: arbitrary bytes as the standard input of the whole dialogue.
//
// Besides running free of crashes, hangs and sanitizer reports, the
// dialogue must write the prompts in order up to the one whose value could
// not be read, or all five. When all five values are read, the output is
// exactly the five prompts and the two results of a direct solve of those
// values, and the exit status is that result truncated toward zero (or
// -2147483648 when it has no 32-bit integer part). When a value cannot be
// read, no result is printed and the dialogue ends with its status for
// unreadable input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../fuzz_check.h"
#include "dialogue.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"

namespace {

constexpr const char* kPrompts[] = {"input acc% (0~1):", "input number of circles:", "input MS300:",
                                    "input MS100:", "input  MS50:"};
constexpr int kValues = 5;

// A stream over a copy of the input bytes.
struct InputStream {
  std::vector<char> bytes;
  std::FILE* file;
  InputStream(const uint8_t* data, size_t size) : bytes(data, data + size) {
    bytes.push_back('\0');  // room for fmemopen even when the input is empty
    file = fmemopen(bytes.data(), size, "r");
    FUZZ_CHECK(file != nullptr);
  }
  ~InputStream() { std::fclose(file); }
};

// A stream whose text is collected in memory.
struct OutputStream {
  char* text = nullptr;
  size_t length = 0;
  std::FILE* file = open_memstream(&text, &length);
  std::string Close() {
    std::fclose(file);
    std::string s(text, length);
    std::free(text);
    return s;
  }
};

int32_t TruncatedStatus(double r) {
  if (std::isnan(r) || !(std::trunc(r) >= -2147483648.0 && std::trunc(r) <= 2147483647.0)) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(r);
}

// The result a direct call of the solver gives for these values.
double DirectSolve(const double* v) {
  static const RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  FUZZ_CHECK(Initialize_dorvel(context) == kStatusSuccess);
  double result = 0.0;
  dorvel(context, v[0], v[1], v[2], v[3], v[4], &result);
  Uninitialize_dorvel(context);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OutputStream out, err;
  int status;
  {
    InputStream in(data, size);
    status = dorvel_internal::console::RunDialogue(in.file, out.file, err.file);
  }
  const std::string output = out.Close();
  err.Close();

  // The same bytes read as the dialogue must read them.
  double values[kValues];
  int read = 0;
  {
    InputStream again(data, size);
    while (read < kValues && std::fscanf(again.file, " %lf", &values[read]) == 1) ++read;
  }
  std::string prompts;
  for (int i = 0; i < kValues && i <= read; ++i) prompts += kPrompts[i];
  FUZZ_CHECK(output.compare(0, prompts.size(), prompts) == 0);

  if (read < kValues) {
    FUZZ_CHECK(output.find("a:") == std::string::npos);
    FUZZ_CHECK(status == dorvel_internal::console::kExitUnreadableInput);
    return 0;
  }
  const double result = DirectSolve(values);
  char results[1024];  // "%.6f" of the largest double takes 316 characters
  std::snprintf(results, sizeof results, "\na:%.6f\ns:%.6f", result, 1.0 / result);
  FUZZ_CHECK(output == prompts + results);
  FUZZ_CHECK(status == TruncatedStatus(result));
  return 0;
}
