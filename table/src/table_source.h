// Where the table's rows come from: input bytes, decoded to UTF-8 where
// they are UTF-16, cut into stretches of whole rows that are read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "byte_io.h"
#include "csv.h"

namespace dorvel_internal::table {

// Text with a byte-order mark, as UTF-8: UTF-16 (LE or BE) is decoded
// (its mark becoming UTF-8's), anything else handed on as it is.
class TextSource : public ByteSource {
 public:
  explicit TextSource(ByteSource* raw) : raw_(raw) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override;
  // The bytes read from the raw source (before decoding), for the progress.
  std::uint64_t raw_bytes_read() const { return raw_bytes_read_; }
  // UTF-16 that is no character (a lone surrogate, an odd last byte),
  // read as U+FFFD: how many, and the line of the first (from 1).
  std::uint64_t replaced() const { return replaced_; }
  std::uint64_t first_replaced_line() const { return first_replaced_line_; }

 private:
  enum class Encoding { kUnknown, kBytes, kUtf16Le, kUtf16Be };
  bool Detect();  // false on a read error
  std::ptrdiff_t ReadUtf16(char* data, std::size_t size);

  std::ptrdiff_t ReadRaw(char* data, std::size_t size);
  void Decoded(std::uint32_t code);  // appends it, counting lines
  void Replace();                    // a U+FFFD for what is no character

  ByteSource* raw_;
  std::uint64_t raw_bytes_read_ = 0;
  Encoding encoding_ = Encoding::kUnknown;
  std::string held_;  // read, not yet handed on (the first bytes; an odd byte)
  std::uint32_t high_surrogate_ = 0;
  std::string decoded_;     // decoded, not yet handed on
  std::uint64_t line_ = 1;  // of the next character decoded
  bool after_cr_ = false;   // a \n after a \r ends no line of its own
  std::uint64_t replaced_ = 0;
  std::uint64_t first_replaced_line_ = 0;
};

// The length of Excel's first line "sep=;" (with its line break) at the
// start of a table's text, which names the separator (one of , ; tab |)
// in *separator and is not the header; 0 where the text starts otherwise.
// Decided by the first 7 bytes, or by the whole text where it is shorter.
std::size_t SeparatorLineLength(std::string_view text, char* separator);

// Cuts one input into stretches of whole rows of about `stretch_bytes`,
// with each stretch's rows read by the tokenizer.
class RowChunker {
 public:
  RowChunker(ByteSource* source, std::size_t stretch_bytes);

  enum class Next { kRows, kEnd, kReadError };

  // The first line's text (up to its line break, at most `limit` bytes),
  // without a UTF-8 byte-order mark, to choose the separator by: the first
  // that holds more than separators and blanks, within `limit` bytes.
  // Reads no further than it needs.
  Next FirstLine(std::size_t limit, std::string* line);
  bool had_byte_order_mark() const { return had_mark_; }
  // The separator that a first line "sep=;" (Excel's) names, or 0; that
  // line is then skipped, and the table starts on line 2. Known once the
  // first line or rows are read.
  char declared_separator() const { return declared_separator_; }

  void SetTokenizer(const Tokenizer& tokenizer) { tokenizer_.emplace(tokenizer); }
  const Tokenizer& tokenizer() const { return *tokenizer_; }

  // The next stretch of whole rows into *text (about stretch_bytes of
  // them, or at most `max_rows`), the line of its first row, and the row
  // too long to read that ended it, if one did (its bytes are not in
  // *text). The rows are found by the tokenizer without their fields: the
  // stretch's reader reads them (ReadStretchRows).
  Next NextRows(std::string* text, std::uint64_t* first_line, std::optional<RowRecord>* too_long,
                std::size_t max_rows = SIZE_MAX);

 private:
  bool ReadMore(std::size_t size);  // false on a read error
  bool Start();
  bool TakeSeparatorLine();                                     // false on a read error
  bool SkipRestOfLine(bool cr_pending, LineBreak* line_break);  // false on a read error
  void HandOut(std::size_t cut, std::size_t resume, std::string* text);

  ByteSource* source_;
  std::optional<Tokenizer> tokenizer_;
  Tokens scratch_;  // the row being found
  std::size_t stretch_bytes_;
  std::string pending_;     // read, not handed out; begins a row
  std::uint64_t line_ = 1;  // line number of pending_'s first byte
  bool started_ = false;
  bool had_mark_ = false;
  char declared_separator_ = 0;
  bool end_ = false;
};

// The rows of a stretch that NextRows handed out, with their fields: those
// of its text, then the row too long to read that ended it.
void ReadStretchRows(const Tokenizer& tokenizer, std::string_view text, std::uint64_t first_line,
                     const std::optional<RowRecord>& too_long, Tokens* tokens);

}  // namespace dorvel_internal::table
