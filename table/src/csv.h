// Reading delimited text (CSV as RFC 4180 writes it, and its cousins with
// ';', '|' or tab between fields) row by row, in one pass.
//
// Rows end at LF, CR LF or a lone CR. With quoting (every separator but
// tab), a field that begins with a double quote runs to the next lone
// quote and may hold separators, line breaks and doubled quotes ("" for
// one); text after its closing quote, up to the next separator, is taken
// literally, as is a quote anywhere else in an unquoted field. Tab-separated
// text has no quoting.
//
// A row is read whole only up to a length limit, its line ending included.
// A quote still open at the limit, or at the end of the text, is an
// unclosed quote: the row then ends at the end of the line where the quote
// opened, and reading goes on at the next line. A longer row without one is
// skipped unread up to the end of the line where it passes the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvel_internal::table {

struct Dialect {
  char separator = ',';
  bool quoting = true;
  static const Dialect kCsv;  // RFC 4180's
};
inline const Dialect Dialect::kCsv{',', true};

// The dialect of a separator: tab-separated text is not quoted.
inline Dialect DialectOf(char separator) {
  return {separator, separator != '\t'};
}

// A field as it stands in the text, as offsets: quotes included for a
// quoted one.
struct Field {
  std::size_t begin;
  std::size_t end;
  bool quoted;
};

enum class LineBreak : std::uint8_t { kNone, kLf, kCrLf, kCr };

// "\n", "\r\n", "\r" or "".
const char* LineBreakText(LineBreak line_break);

// The break that ends just before `end` of `text`, if any.
LineBreak BreakBefore(std::string_view text, std::size_t end);

struct RowRecord {
  enum class Kind : std::uint8_t {
    kComplete,       // every field read
    kUnclosedQuote,  // the last field's quote never closes: cut at its line's end
    kTooLong,        // over the limit and not read: no text, no fields
  };
  Kind kind = Kind::kComplete;
  std::size_t begin = 0;        // offset of its first byte
  std::size_t content_end = 0;  // its line ending excluded
  std::size_t next = 0;         // where the next row begins
  std::size_t first_field = 0;  // in Tokens::fields
  std::size_t field_count = 0;
  std::uint64_t line = 0;                      // line number of its first line
  std::uint64_t next_line = 0;                 // that of the next row
  std::uint64_t quote_line = 0;                // kUnclosedQuote: where the quote opened
  std::size_t quote_column = 0;                // kUnclosedQuote: its field, from 1
  LineBreak skipped_break = LineBreak::kNone;  // kTooLong: how its line ended
};

// Rows and their fields, as the tokenizer appends them.
struct Tokens {
  std::vector<RowRecord> rows;
  std::vector<Field> fields;
  void clear() {
    rows.clear();
    fields.clear();
  }
};

class Tokenizer {
 public:
  Tokenizer(Dialect dialect, std::size_t max_row_bytes);

  enum class Result {
    kRow,   // a row was appended; its `next` is known
    kMore,  // the row goes past the end of `text`: nothing was appended
    kSkip,  // a kTooLong row was appended whose line ends past `text`:
            // the text up to that end (FindLineEnd) is to be dropped unread
  };

  // Reads the row at `pos` of `text` (whose first line is `line`) and
  // appends it to *tokens, with its fields unless `record_fields` is false
  // (where only the rows' ends matter). `text_ends`: nothing follows `text`.
  Result ReadRow(std::string_view text, std::size_t pos, bool text_ends, std::uint64_t line,
                 Tokens* tokens, bool record_fields = true) const;

  Dialect dialect() const { return dialect_; }
  std::size_t max_row_bytes() const { return max_row_bytes_; }

 private:
  struct Scan;
  bool ScanRow(Scan* scan) const;
  bool PassPlainRow(std::string_view text, std::size_t pos, bool text_ends, std::uint64_t line,
                    Tokens* tokens) const;
  bool ScanQuoted(Scan* scan) const;
  Result Finish(Scan* scan, bool ended) const;
  Result AppendRow(Scan* scan, std::size_t content_end, std::size_t next,
                   std::uint64_t next_line) const;
  Result AppendTooLong(Scan* scan, std::size_t next) const;

  Dialect dialect_;
  std::size_t max_row_bytes_;
  unsigned char special_[256] = {};         // in a field: separator, CR and LF
  unsigned char ends_or_quotes_[256] = {};  // CR, LF and (when quoting) the quote
};

// Every row of a whole text.
void TokenizeAll(const Tokenizer& tokenizer, std::string_view text, std::uint64_t first_line,
                 Tokens* tokens);

// The end of the first line that ends at or after `pos`: just past its LF,
// CR LF or lone CR; npos when it ends past `text`. A CR as the last byte,
// with more text to come, may be the first half of CR LF: *cr_pending.
std::size_t FindLineEnd(std::string_view text, std::size_t pos, bool text_ends, bool* cr_pending);

// The field's bytes as they stand in the text.
inline std::string_view RawField(std::string_view text, Field field) {
  return text.substr(field.begin, field.end - field.begin);
}

// The value of a quoted field: without its quotes and with each doubled
// quote made single (written to *scratch when that changes it).
std::string_view QuotedFieldText(std::string_view text, Field field, std::string* scratch);

// The value of a field.
inline std::string_view FieldText(std::string_view text, Field field, std::string* scratch) {
  return field.quoted ? QuotedFieldText(text, field, scratch) : RawField(text, field);
}

// Appends a field, quoted where the dialect needs it (a separator, quote
// or line break in it).
void AppendField(std::string& out, std::string_view text, Dialect dialect);

}  // namespace dorvel_internal::table
