#include "table_feed.h"

namespace dorvel_internal::table {

bool StretchFeed::Start(Stretch* stretch) {
  started_ = true;
  Input& first = inputs_.front();
  if (!first.chunker->had_byte_order_mark()) return false;
  stretch->kind = Stretch::Kind::kText;
  stretch->layout = &first.layout;
  stretch->input = "\xEF\xBB\xBF";
  return true;
}

bool StretchFeed::Next(Stretch* stretch) {
  if (!started_ && Start(stretch)) return true;
  while (current_ < inputs_.size()) {
    Input& input = inputs_[current_];
    stretch->kind = Stretch::Kind::kRows;
    stretch->layout = &input.layout;
    stretch->tokenizer = &input.chunker->tokenizer();
    if (leading_ < input.leading.size()) {
      LeadingStretch& leading = input.leading[leading_++];
      stretch->input.swap(leading.text);
      stretch->first_line = leading.first_line;
      stretch->too_long = leading.too_long;
      return true;
    }
    const bool first_row = first_row_pending_;
    first_row_pending_ = false;
    if (input.empty) {
      NextInput();
      continue;
    }
    if (first_row && no_header_) {
      stretch->input.swap(input.first_text);
      stretch->first_line = input.first_tokens.rows.front().line;
      stretch->too_long = input.first_too_long;
      return true;
    }
    if (first_row && current_ == 0) {
      // The header, written once, after the lines before it.
      stretch->kind = Stretch::Kind::kText;
      stretch->input = OutputHeader(input.layout, input.first_text, input.first_tokens);
      return true;
    }
    const RowChunker::Next got =
        input.chunker->NextRows(&stretch->input, &stretch->first_line, &stretch->too_long);
    if (got == RowChunker::Next::kRows) return true;
    if (got == RowChunker::Next::kReadError) {
      read_error_ = input.name + ": read error";
      return false;
    }
    NextInput();
  }
  return false;
}

}  // namespace dorvel_internal::table
