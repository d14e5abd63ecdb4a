// Reading CSV (RFC 4180) and TSV text row by row.
//
// CSV: fields are separated by commas and rows end with LF or CR LF. A
// field that begins with a double quote is quoted: it runs to the next
// lone quote and may hold commas, line breaks and doubled quotes ("" for
// one). Text after its closing quote, up to the next comma, is taken
// literally, as is a quote anywhere else in an unquoted field. A quote
// that is never closed makes the rest of the input that field.
// TSV: fields are separated by tabs and rows end with LF or CR LF; there
// is no quoting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Dialect { kCsv, kTsv };

inline char Delimiter(Dialect dialect) {
  return dialect == Dialect::kCsv ? ',' : '\t';
}

// Finds where rows end in a stream given block by block: the state
// (inside a quoted field or not) is carried from one block to the next.
class RowEndFinder {
 public:
  explicit RowEndFinder(Dialect dialect) : dialect_(dialect) {}

  // Scans the next `size` bytes of the stream. Returns the offset in them
  // just past the last row end, or npos when no row ends in them.
  std::size_t Scan(const char* data, std::size_t size);

  // As Scan, but stops just past the first row end (the state is then
  // that of the start of a row) and returns its offset.
  std::size_t ScanToFirstEnd(const char* data, std::size_t size);

  // True when the bytes scanned so far end inside a quoted field.
  bool InQuotes() const { return state_ == State::kQuoted || state_ == State::kQuoteInQuoted; }

  // A new stream begins: the next byte starts a row.
  void Reset() { state_ = State::kFieldStart; }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted };
  std::size_t Run(const char* data, std::size_t size, bool first_only);
  Dialect dialect_;
  State state_ = State::kFieldStart;
};

// A field as it stands in the text: quotes included for a quoted one.
struct FieldSpan {
  const char* begin;
  const char* end;
};

struct Row {
  const char* begin;        // first byte of the row
  const char* content_end;  // end of its last field: the line ending excluded
  const char* next;         // where the next row begins
  std::size_t line_breaks;  // line feeds from begin to next, the ending's included
  bool unclosed_quote;      // the last field's quote runs to the end of the text
  std::vector<FieldSpan> fields;
};

// Reads the row that begins at `begin` (before `end`) into *row.
void ReadRow(Dialect dialect, const char* begin, const char* end, Row* row);

// The value of a field: a quoted field without its quotes and with each
// doubled quote made single (written to *scratch when that changes it).
std::string_view FieldText(FieldSpan field, Dialect dialect, std::string* scratch);

// Appends a field, quoted where CSV needs it (a comma, quote or line break).
void AppendField(std::string& out, std::string_view text, Dialect dialect);

}  // namespace cli
