// Fuzzes the table reader and the row handling: arbitrary bytes as a CSV
// or TSV table, cut into stretches by the streaming reader with short reads
// and small stretches, must give byte for byte the output of the whole text
// read at once; every input row comes out once, as a full row, with a
// status that fits its x.
//
// Input: byte 0 holds the flags (bit 0 TSV, bit 1 exact numbers), byte 1
// the stretch size, byte 2 the length of the reads; the rest is the table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "../fuzz_check.h"
#include "csv.h"
#include "numbers.h"
#include "table_rows.h"
#include "table_stream.h"

namespace {

// Hands out the text in reads of at most `step` bytes.
class ShortReads : public cli::ByteSource {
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

class Collect : public cli::ByteSink {
 public:
  bool Write(const char* data, std::size_t size) override {
    text.append(data, size);
    return true;
  }
  std::string text;
};

std::size_t CountRows(cli::Dialect dialect, const std::string& text, cli::Row* row) {
  std::size_t rows = 0;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p != end; p = row->next) {
    cli::ReadRow(dialect, p, end, row);
    ++rows;
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const std::size_t stretch_bytes = 1 + data[1];
  const std::size_t read_bytes = 1 + data[2] % 64;
  std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

  cli::TableLayout layout;
  layout.dialect = (flags & 1) != 0 ? cli::Dialect::kTsv : cli::Dialect::kCsv;
  layout.exact = (flags & 2) != 0;
  layout.has_header = false;
  layout.columns = {0, 1, 2, 3, 4};
  std::string body = text;
  if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
  cli::Row row;
  if (!body.empty()) {
    cli::ReadRow(layout.dialect, body.data(), body.data() + body.size(), &row);
    layout.width = row.fields.size();
  }

  // The whole text at once.
  cli::RowScratch scratch;
  std::string whole;
  const cli::RowCounts counts =
      cli::ProcessRows(layout, body.data(), body.data() + body.size(), 1, &scratch, &whole);

  // The same text streamed.
  ShortReads source(text, read_bytes);
  cli::RowChunker chunker(&source, layout.dialect, stretch_bytes, 1 << 20);
  Collect sink;
  auto next = [&](cli::Stretch* stretch) {
    std::uint64_t line = 0;
    const cli::RowChunker::Next got = chunker.NextRows(&stretch->input, &line);
    FUZZ_CHECK(got == cli::RowChunker::Next::kRows || got == cli::RowChunker::Next::kEnd);
    stretch->kind = cli::Stretch::Kind::kRows;
    stretch->layout = &layout;
    stretch->first_line = line;
    return got == cli::RowChunker::Next::kRows;
  };
  const cli::TableTotals totals = cli::RunTable(next, &sink, 1, nullptr);
  FUZZ_CHECK(sink.text == whole);
  FUZZ_CHECK(totals.rows == counts.rows);
  FUZZ_CHECK(totals.failed == counts.failed);

  // One output row for each input row, each with the four columns added
  // to the full width (or to all of a row's fields, when it has more).
  FUZZ_CHECK(CountRows(layout.dialect, body, &row) == counts.rows);
  FUZZ_CHECK(CountRows(layout.dialect, whole, &row) == counts.rows);
  const char* end = whole.data() + whole.size();
  std::string scratch_text;
  for (const char* p = whole.data(); p != end; p = row.next) {
    cli::ReadRow(layout.dialect, p, end, &row);
    FUZZ_CHECK(!row.unclosed_quote);
    FUZZ_CHECK(row.fields.size() >= layout.width + 4);
    const std::size_t n = row.fields.size();
    auto field = [&](std::size_t i) {
      return std::string(cli::FieldText(row.fields[i], layout.dialect, &scratch_text));
    };
    const std::string status = field(n - 2);
    const std::string x = field(n - 4);
    double value;
    if (status == "0") {
      FUZZ_CHECK(cli::ReadNumber(x, &value));
      FUZZ_CHECK(field(n - 1).empty());
    } else {
      FUZZ_CHECK(x.empty() && field(n - 3).empty());
      FUZZ_CHECK(!field(n - 1).empty());
      FUZZ_CHECK(status == "30" || status == "21" || status == "22" || status == "23");
    }
  }
  return 0;
}
