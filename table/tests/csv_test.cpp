// The tokenizer: fields, quoting, line ends, the row-length limit; and the
// rows the chunker hands out, which agree with the whole text read at once
// however the stream is cut.
#include "csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "short_reads.h"
#include "table_source.h"

namespace dorvel_internal::table {
namespace {

struct ReadRowView {
  RowRecord::Kind kind;
  std::uint64_t line;
  std::vector<std::string> fields;
  bool operator==(const ReadRowView&) const = default;
};

std::vector<ReadRowView> Views(std::string_view text, const Tokens& tokens) {
  std::vector<ReadRowView> views;
  std::string scratch;
  for (const RowRecord& row : tokens.rows) {
    ReadRowView view{row.kind, row.line, {}};
    for (std::size_t i = 0; i < row.field_count; ++i) {
      view.fields.emplace_back(FieldText(text, tokens.fields[row.first_field + i], &scratch));
    }
    views.push_back(view);
  }
  return views;
}

std::vector<ReadRowView> ReadAll(const std::string& text, char separator = ',',
                                 std::size_t limit = 1 << 20) {
  Tokens tokens;
  TokenizeAll(Tokenizer(DialectOf(separator), limit), text, 1, &tokens);
  return Views(text, tokens);
}

using Fields = std::vector<std::string>;
constexpr auto kComplete = RowRecord::Kind::kComplete;
constexpr auto kUnclosed = RowRecord::Kind::kUnclosedQuote;
constexpr auto kTooLong = RowRecord::Kind::kTooLong;

TEST(Tokenizer, SplitsFieldsAndRows) {
  const struct {
    const char* name;
    std::string text;
    char separator;
    std::vector<ReadRowView> rows;
  } cases[] = {
      {"LF", "a,b\n1,2\n", ',', {{kComplete, 1, {"a", "b"}}, {kComplete, 2, {"1", "2"}}}},
      {"CR LF, no final ending",
       "a,b\r\n1,2",
       ',',
       {{kComplete, 1, {"a", "b"}}, {kComplete, 2, {"1", "2"}}}},
      {"lone CR", "a,b\r1,2\r", ',', {{kComplete, 1, {"a", "b"}}, {kComplete, 2, {"1", "2"}}}},
      {"empty fields and an empty line",
       ",x,\n\ny",
       ',',
       {{kComplete, 1, {"", "x", ""}}, {kComplete, 2, {""}}, {kComplete, 3, {"y"}}}},
      {"quoted separator, quote and line breaks",
       "\"a,b\",\"say \"\"hi\"\"\",\"2\r\nl\rx\"\nz",
       ',',
       {{kComplete, 1, {"a,b", "say \"hi\"", "2\r\nl\rx"}}, {kComplete, 4, {"z"}}}},
      {"quote inside an unquoted field, text after a closing quote",
       "5\" disk,\"ab\"c\n",
       ',',
       {{kComplete, 1, {"5\" disk", "abc"}}}},
      {"semicolons, decimal commas quoted or not",
       "a;\"0,5\";0,7\n",
       ';',
       {{kComplete, 1, {"a", "0,5", "0,7"}}}},
      {"bars", "a|\"b|c\"\n", '|', {{kComplete, 1, {"a", "b|c"}}}},
      {"tabs are not quoted",
       "\"a\tb,c\"\r\nd\t\n",
       '\t',
       {{kComplete, 1, {"\"a", "b,c\""}}, {kComplete, 2, {"d", ""}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.text, c.separator), c.rows) << c.name;
}

// A quote open at the end of the text, or at the limit, is unclosed: its
// row ends with the line where it opened, and the next line is a row again.
TEST(Tokenizer, UnclosedQuoteEndsWithItsLine) {
  EXPECT_EQ(ReadAll("a,b\nx,\"op\"\"en\n1,2\r\n3,4\n"),
            (std::vector<ReadRowView>{{kComplete, 1, {"a", "b"}},
                                      {kUnclosed, 2, {"x", "op\"en"}},
                                      {kComplete, 3, {"1", "2"}},
                                      {kComplete, 4, {"3", "4"}}}));
  // Closed only past the limit: unclosed too, and the rows after it come back.
  const std::string text = "x,\"a\nb" + std::string(40, 'c') + "\",d\ne,f\n";
  EXPECT_EQ(ReadAll(text, ',', 30),
            (std::vector<ReadRowView>{
                {kUnclosed, 1, {"x", "a"}}, {kTooLong, 2, {}}, {kComplete, 3, {"e", "f"}}}));
  Tokens tokens;
  TokenizeAll(Tokenizer(Dialect::kCsv, 1 << 20), "\"a\nb\",c,\"x\ry", 1, &tokens);
  ASSERT_EQ(tokens.rows.size(), 2u);
  EXPECT_EQ(tokens.rows[0].kind, kUnclosed);
  EXPECT_EQ(tokens.rows[0].quote_line, 2u);
  EXPECT_EQ(tokens.rows[0].quote_column, 3u);
  EXPECT_EQ(tokens.rows[1].line, 3u);
}

// The limit counts a row's bytes with its line ending: a row of exactly the
// limit is read, one byte more is not, and reading goes on after its line.
TEST(Tokenizer, RowLengthLimitIsExact) {
  const std::string at_limit = std::string(8, 'a') + "\r\n";  // 10 bytes
  const std::string over = std::string(9, 'b') + "\r\n";      // 11
  EXPECT_EQ(ReadAll(at_limit + over + "c\n", ',', 10),
            (std::vector<ReadRowView>{
                {kComplete, 1, {std::string(8, 'a')}}, {kTooLong, 2, {}}, {kComplete, 3, {"c"}}}));
  EXPECT_EQ(ReadAll(std::string(11, 'd'), ',', 10), (std::vector<ReadRowView>{{kTooLong, 1, {}}}));
  EXPECT_EQ(ReadAll(std::string(10, 'd'), ',', 10),
            (std::vector<ReadRowView>{{kComplete, 1, {std::string(10, 'd')}}}));
}

TEST(AppendField, QuotesOnlyWhereTheDialectNeedsIt) {
  std::string out;
  for (const char* text : {"plain", "a,b", "a;b", "say \"hi\"", "two\rlines", ""}) {
    AppendField(out, text, DialectOf(';'));
    out += '|';
  }
  EXPECT_EQ(out, "plain|a,b|\"a;b\"|\"say \"\"hi\"\"\"|\"two\rlines\"||");
  std::string tab;
  AppendField(tab, "a \"b\"", DialectOf('\t'));
  EXPECT_EQ(tab, "a \"b\"");
}

// The chunker's stretches hold the rows of the whole text read at once, in
// order, for every stretch size and read length.
TEST(RowChunker, AgreesWithTheWholeTextAtEveryCut) {
  const std::string texts[] = {
      "a,\"b\nc\",d\n\"\"\"x\"\"\",y\r\n5\" z,\"q\"\"\r\"\r\"ab\"c\rlast",
      "\"\",\"\"\n,\"\n\",\n\"unclosed\nrest,\n" + std::string(30, 'L') + "\r\nafter\r",
      "x,\"" + std::string(25, 'q') + "\nstill open\n" + std::string(40, 'r') + "\nz\n",
  };
  const Tokenizer tokenizer(Dialect::kCsv, 24);
  for (const std::string& text : texts) {
    Tokens whole;
    TokenizeAll(tokenizer, text, 1, &whole);
    const std::vector<ReadRowView> expected = Views(text, whole);
    for (std::size_t stretch = 1; stretch <= 40; stretch += 3) {
      for (std::size_t step = 1; step <= 7; step += 2) {
        ShortReads source(text, step);
        RowChunker chunker(&source, stretch);
        chunker.SetTokenizer(tokenizer);
        std::vector<ReadRowView> streamed;
        std::string part;
        std::uint64_t line = 0;
        std::optional<RowRecord> too_long;
        Tokens tokens;
        while (chunker.NextRows(&part, &line, &too_long) == RowChunker::Next::kRows) {
          ReadStretchRows(tokenizer, part, line, too_long, &tokens);
          for (const ReadRowView& row : Views(part, tokens)) streamed.push_back(row);
        }
        EXPECT_EQ(streamed, expected)
            << "stretch " << stretch << ", reads " << step << ": " << text;
      }
    }
  }
}

std::string Decode(const std::string& bytes, std::size_t step) {
  ShortReads raw(bytes, step);
  TextSource source(&raw);
  std::string text;
  char buffer[3];
  for (std::ptrdiff_t got; (got = source.Read(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST(TextSource, DecodesUtf16WithAByteOrderMark) {
  // "Zoë 𝄞" with its mark, in both byte orders; an odd last byte.
  const std::string le("\xFF\xFEZ\0o\0\xEB\0 \0\x34\xD8\x1E\xDD", 14);
  const std::string be("\xFE\xFF\0Z\0o\0\xEB\0 \xD8\x34\xDD\x1E", 14);
  const std::string utf8 = "\xEF\xBB\xBFZo\xC3\xAB \xF0\x9D\x84\x9E";
  for (const std::size_t step : {1u, 2u, 3u, 64u}) {
    EXPECT_EQ(Decode(le, step), utf8) << step;
    EXPECT_EQ(Decode(be, step), utf8) << step;
    EXPECT_EQ(Decode(le + "x", step), utf8 + "\xEF\xBF\xBD") << step;
    EXPECT_EQ(Decode("a,b\n", step), "a,b\n") << step;  // not UTF-16: as it is
  }
}

}  // namespace
}  // namespace dorvel_internal::table
