// Fuzzes the table reader and the row handling: arbitrary bytes as a table
// with any of the separators, perhaps UTF-16, cut into stretches by the
// streaming reader with short reads, small stretches and a small row
// limit, must give byte for byte the output of the whole text read at
// once; every input row comes out once, in order, as a full row, with a
// status that fits its x.
//
// Input: byte 0 holds the flags (bits 0-1 the separator: , ; tab |; bit 2
// exact numbers; bit 3 decimal comma; bit 4 percent), byte 1 the stretch
// size, byte 2 the length of the reads, byte 3 the row limit; the rest is
// the table.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "../fuzz_check.h"
#include "csv.h"
#include "numbers.h"
#include "short_reads.h"
#include "table_rows.h"
#include "table_source.h"
#include "table_stream.h"

namespace {

class Collect : public dorvel_internal::table::ByteSink {
 public:
  bool Write(const char* data, std::size_t size) override {
    text.append(data, size);
    return true;
  }
  std::string text;
};

// The whole text decoded, as the streaming reader sees it.
std::string Decoded(std::string_view text) {
  dorvel_internal::table::ShortReads raw(text, text.size() + 1);
  dorvel_internal::table::TextSource source(&raw);
  std::string decoded;
  char buffer[4096];
  for (std::ptrdiff_t got; (got = source.Read(buffer, sizeof buffer)) > 0;) {
    decoded.append(buffer, static_cast<std::size_t>(got));
  }
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t flags = data[0];
  const std::size_t stretch_bytes = 1 + data[1];
  const std::size_t read_bytes = 1 + data[2] % 64;
  const std::size_t max_row_bytes = 1 + data[3];
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  constexpr char kSeparators[] = {',', ';', '\t', '|'};
  const dorvel_internal::table::Tokenizer tokenizer(
      dorvel_internal::table::DialectOf(kSeparators[flags & 3]), max_row_bytes);
  dorvel_internal::table::TableLayout layout;
  layout.dialect = tokenizer.dialect();
  layout.exact = (flags & 4) != 0;
  layout.decimal_comma = (flags & 8) != 0;
  layout.percent = (flags & 16) != 0;
  layout.max_row_bytes = max_row_bytes;
  layout.has_header = false;
  layout.columns = {0, 1, 2, 3, 4};
  std::string body = Decoded(text);
  if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
  // Excel's "sep=;" line is not the table's, which then starts on line 2.
  char declared = 0;
  const std::size_t separator_line = dorvel_internal::table::SeparatorLineLength(body, &declared);
  body.erase(0, separator_line);
  dorvel_internal::table::Tokens tokens;
  dorvel_internal::table::TokenizeAll(tokenizer, body, separator_line > 0 ? 2 : 1, &tokens);
  layout.width = tokens.rows.empty() ? 5 : std::max<std::size_t>(tokens.rows[0].field_count, 5);

  // The whole text at once.
  dorvel_internal::table::RowScratch scratch;
  std::string whole;
  const dorvel_internal::table::RowCounts counts =
      dorvel_internal::table::ProcessRows(layout, body, tokens, &scratch, &whole);

  // The same text streamed.
  dorvel_internal::table::ShortReads raw(text, read_bytes);
  dorvel_internal::table::TextSource source(&raw);
  dorvel_internal::table::RowChunker chunker(&source, stretch_bytes);
  chunker.SetTokenizer(tokenizer);
  Collect sink;
  std::uint64_t rows_streamed = 0;
  auto next = [&](dorvel_internal::table::Stretch* stretch) {
    const dorvel_internal::table::RowChunker::Next got =
        chunker.NextRows(&stretch->input, &stretch->first_line, &stretch->too_long);
    FUZZ_CHECK(got == dorvel_internal::table::RowChunker::Next::kRows ||
               got == dorvel_internal::table::RowChunker::Next::kEnd);
    stretch->kind = dorvel_internal::table::Stretch::Kind::kRows;
    stretch->layout = &layout;
    stretch->tokenizer = &tokenizer;
    return got == dorvel_internal::table::RowChunker::Next::kRows;
  };
  const dorvel_internal::table::TableTotals totals = dorvel_internal::table::RunTable(
      next, &sink, 1, [&](const dorvel_internal::table::TableTotals& so_far) {
        rows_streamed = so_far.rows + so_far.blank;
      });
  FUZZ_CHECK(sink.text == whole);
  FUZZ_CHECK(totals.rows == counts.rows);
  FUZZ_CHECK(totals.failed == counts.failed);
  FUZZ_CHECK(totals.blank == counts.blank);
  FUZZ_CHECK(rows_streamed == tokens.rows.size());
  FUZZ_CHECK(counts.rows + counts.blank == tokens.rows.size());

  // Rows in order of their lines; each one written as a row with the four
  // columns added to the full width (or after it, before its extra fields).
  for (std::size_t i = 1; i < tokens.rows.size(); ++i) {
    FUZZ_CHECK(tokens.rows[i].line > tokens.rows[i - 1].line);
  }
  dorvel_internal::table::Tokens written;
  dorvel_internal::table::TokenizeAll(
      dorvel_internal::table::Tokenizer(layout.dialect, whole.size() + 1), whole, 1, &written);
  std::size_t solved_rows = 0;
  std::string scratch_text;
  for (const dorvel_internal::table::RowRecord& row : written.rows) {
    FUZZ_CHECK(row.kind == dorvel_internal::table::RowRecord::Kind::kComplete);
    if (row.field_count == 1 && row.content_end == row.begin) continue;  // a blank line
    ++solved_rows;
    FUZZ_CHECK(row.field_count >= layout.width + 4);
    auto field = [&](std::size_t i) {
      return std::string(dorvel_internal::table::FieldText(
          whole, written.fields[row.first_field + i], &scratch_text));
    };
    const std::size_t added = layout.width;
    const std::string x = field(added);
    const std::string status = field(added + 2);
    double value;
    if (status == "0") {
      // Written with the decimal mark the table is read with.
      FUZZ_CHECK(dorvel_internal::text::ReadNumberText(x, {.decimal_comma = layout.decimal_comma},
                                                       &value) ==
                 dorvel_internal::text::NumberFault::kNone);
      FUZZ_CHECK(field(added + 3).empty());
    } else {
      FUZZ_CHECK(x.empty() && field(added + 1).empty());
      FUZZ_CHECK(!field(added + 3).empty());
      FUZZ_CHECK(status == "30" || status == "21" || status == "22" || status == "23" ||
                 status == "24" || status == "29");
    }
  }
  FUZZ_CHECK(solved_rows == counts.rows);
  return 0;
}
