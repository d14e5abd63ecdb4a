// The stretches of a table's inputs in the order they are written.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "table_inputs.h"
#include "table_stream.h"

namespace dorvel_internal::table {

// Hands out the stretches: a byte-order mark when the input had one, then
// each input's rows in turn, the first one's header among them (after the
// blank lines before it).
class StretchFeed {
 public:
  StretchFeed(bool no_header, std::deque<Input>* inputs)
      : no_header_(no_header), inputs_(*inputs) {}

  bool Next(Stretch* stretch);
  bool read_failed() const { return !read_error_.empty(); }
  const std::string& read_error() const { return read_error_; }  // "NAME: read error"
  std::uint64_t bytes_read() const {
    std::uint64_t bytes = 0;
    for (const Input& input : inputs_) {
      bytes += input.text_source ? input.text_source->raw_bytes_read() : 0;
    }
    return bytes;
  }

 private:
  bool Start(Stretch* stretch);
  void NextInput() {
    ++current_;
    first_row_pending_ = true;
    leading_ = 0;
  }

  bool no_header_;
  std::deque<Input>& inputs_;
  std::size_t current_ = 0;
  std::size_t leading_ = 0;  // the current input's leading stretches handed out
  bool started_ = false;
  bool first_row_pending_ = true;
  std::string read_error_;
};

}  // namespace dorvel_internal::table
