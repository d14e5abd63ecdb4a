// The CSV and TSV rows: fields, quoting, line endings, and row ends found
// block by block that agree with the rows however the stream is cut.
#include "csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

// Each row's field values, read the way the table reads them.
std::vector<std::vector<std::string>> ReadAll(Dialect dialect, const std::string& text,
                                              std::vector<bool>* unclosed = nullptr) {
  std::vector<std::vector<std::string>> rows;
  Row row;
  std::string scratch;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p != end; p = row.next) {
    ReadRow(dialect, p, end, &row);
    std::vector<std::string> fields;
    for (const FieldSpan& field : row.fields) {
      fields.emplace_back(FieldText(field, dialect, &scratch));
    }
    rows.push_back(fields);
    if (unclosed) unclosed->push_back(row.unclosed_quote);
  }
  return rows;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(ReadRow, SplitsCsvFields) {
  const struct {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"plain, LF", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"CR LF, and no final ending", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"empty fields", ",x,\n", {{"", "x", ""}}},
      {"quoted comma, quote, line break",
       "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n",
       {{"a,b", "say \"hi\"", "two\nlines"}}},
      {"quoted CR LF kept, ending CR LF dropped", "\"a\r\nb\"\r\n", {{"a\r\nb"}}},
      {"a quote inside an unquoted field is text", "5\" disk,x\n", {{"5\" disk", "x"}}},
      {"text after the closing quote is kept", "\"ab\"c,d\n", {{"abc", "d"}}},
      {"a blank line is a row", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"a lone CR is text", "a\rb,c\n", {{"a\rb", "c"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(Dialect::kCsv, c.text), c.rows) << c.name;
  }
}

TEST(ReadRow, UnclosedQuoteTakesTheRestOfTheText) {
  std::vector<bool> unclosed;
  const Rows rows = ReadAll(Dialect::kCsv, "a,b\nx,\"open\n1,2\n", &unclosed);
  EXPECT_EQ(rows, (Rows{{"a", "b"}, {"x", "open\n1,2\n"}}));
  EXPECT_EQ(unclosed, (std::vector<bool>{false, true}));
}

TEST(ReadRow, TsvHasNoQuoting) {
  EXPECT_EQ(ReadAll(Dialect::kTsv, "\"a\tb,c\"\r\nd\t\n"), (Rows{{"\"a", "b,c\""}, {"d", ""}}));
}

TEST(AppendField, QuotesOnlyWhereCsvNeedsIt) {
  std::string out;
  for (const char* text : {"plain", "a,b", "say \"hi\"", "two\nlines", ""}) {
    AppendField(out, text, Dialect::kCsv);
    out += '|';
  }
  EXPECT_EQ(out, "plain|\"a,b\"|\"say \"\"hi\"\"\"|\"two\nlines\"||");
}

// The row ends found block by block are exactly the ends of the rows that
// ReadRow reads, for every way of cutting the text into two blocks.
TEST(RowEndFinder, AgreesWithReadRowAtEveryCut) {
  const std::string texts[] = {
      "a,\"b\nc\",d\n\"\"\"x\"\"\",y\r\n5\" z,\"q\"\"\n\"\n\"ab\"c\nlast",
      "\"\",\"\"\n,\"\n\",\n\"unclosed\nrest,\n",
  };
  for (const std::string& text : texts) {
    std::vector<std::size_t> ends;
    Row row;
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); p != end; p = row.next) {
      ReadRow(Dialect::kCsv, p, end, &row);
      if (!row.unclosed_quote && row.next[-1] == '\n') {
        ends.push_back(static_cast<std::size_t>(row.next - text.data()));
      }
    }
    RowEndFinder first_end(Dialect::kCsv);
    EXPECT_EQ(first_end.ScanToFirstEnd(text.data(), text.size()), ends.front());
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      RowEndFinder finder(Dialect::kCsv);
      const std::size_t first = finder.Scan(text.data(), cut);
      const std::size_t second = finder.Scan(text.data() + cut, text.size() - cut);
      const std::size_t last =
          second != std::string::npos ? cut + second : first;  // the last end seen
      std::size_t expected = std::string::npos;
      for (const std::size_t e : ends) expected = e;
      EXPECT_EQ(last, expected) << "cut at " << cut << " of: " << text;
      // And the last end within the first block.
      std::size_t expected_first = std::string::npos;
      for (const std::size_t e : ends) {
        if (e <= cut) expected_first = e;
      }
      EXPECT_EQ(first, expected_first) << "cut at " << cut << " of: " << text;
    }
  }
}

}  // namespace
}  // namespace cli
