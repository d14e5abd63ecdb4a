// A ByteSource for tests and the fuzzer: hands out a text in reads of at
// most `step` bytes, as a pipe or a slow disk may.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "table_source.h"

namespace dorvel_internal::table {

class ShortReads : public ByteSource {
 public:
  ShortReads(std::string_view text, std::size_t step) : text_(text), step_(step) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, step_, text_.size()});
    std::memcpy(data, text_.data(), n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view text_;
  std::size_t step_;
};

}  // namespace dorvel_internal::table
