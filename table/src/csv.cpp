#include "csv.h"

#include <algorithm>

namespace dorvel_internal::table {

// The state of one row's scan. The scan stops at `bound`, one byte past the
// limit: a row that has not ended there is too long (or its quote unclosed).
struct Tokenizer::Scan {
  std::string_view text;
  bool text_ends;
  Tokens* tokens;
  std::size_t begin;
  std::size_t bound;
  std::size_t p;
  std::size_t first_field;
  std::uint64_t line;
  bool record_fields;
  std::size_t field_count = 0;
  std::uint64_t breaks = 0;  // line breaks inside quoted fields so far
  // The quote of the field being read, while it is open.
  bool in_quote = false;
  std::size_t quote_open = 0;
  std::uint64_t breaks_before_quote = 0;
  std::size_t quote_line_end = std::string_view::npos;  // its line's first break
  // Set when the row ends at a line break.
  std::size_t content_end = 0;
  std::size_t next = 0;
  bool more = false;  // the text ends too soon to decide
};

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The length of the line break at `p` (a CR or LF): 1 or 2, 0 when a CR
// is the last byte and more text may follow.
std::size_t BreakLength(std::string_view text, std::size_t p, bool text_ends) {
  if (text[p] == '\n') return 1;
  if (p + 1 < text.size()) return text[p + 1] == '\n' ? 2 : 1;
  return text_ends ? 1 : 0;
}

}  // namespace

Tokenizer::Tokenizer(Dialect dialect, std::size_t max_row_bytes)
    : dialect_(dialect), max_row_bytes_(std::max<std::size_t>(max_row_bytes, 1)) {
  special_[static_cast<unsigned char>(dialect.separator)] = 1;
  ends_or_quotes_[static_cast<unsigned char>('\r')] = 1;
  ends_or_quotes_[static_cast<unsigned char>('\n')] = 1;
  if (dialect.quoting) ends_or_quotes_[static_cast<unsigned char>('"')] = 1;
  special_[static_cast<unsigned char>('\r')] = 1;
  special_[static_cast<unsigned char>('\n')] = 1;
}

// Reads a quoted field from its opening quote at scan->p. True when the
// quote closed (p just past it); false when the scan stopped in it.
bool Tokenizer::ScanQuoted(Scan* s) const {
  const std::string_view text = s->text;
  s->in_quote = true;
  s->quote_open = s->p;
  s->breaks_before_quote = s->breaks;
  s->quote_line_end = kNone;
  std::size_t p = s->p + 1;
  for (;;) {
    while (p < s->bound && text[p] != '"' && text[p] != '\r' && text[p] != '\n') ++p;
    if (p >= s->bound) break;
    if (text[p] == '"') {
      if (p + 1 == text.size() && !s->text_ends) {
        s->more = true;  // a closing quote, or the first of a doubled one
        break;
      }
      if (p + 1 < text.size() && text[p + 1] == '"') {
        p += 2;
        continue;
      }
      s->in_quote = false;
      s->p = p + 1;
      return true;
    }
    const std::size_t length = BreakLength(text, p, s->text_ends);
    if (length == 0) {
      s->more = true;
      break;
    }
    if (s->quote_line_end == kNone) s->quote_line_end = p;
    ++s->breaks;
    p += length;
  }
  s->p = p;
  return false;
}

// Reads fields up to the row's line break. True when it was found within
// the bound; false when the scan stopped first (or needs more text).
bool Tokenizer::ScanRow(Scan* s) const {
  const std::string_view text = s->text;
  for (;;) {
    const std::size_t field_begin = s->p;
    const bool quoted = dialect_.quoting && s->p < s->bound && text[s->p] == '"';
    const bool closed = !quoted || ScanQuoted(s);
    std::size_t p = s->p;
    if (closed) {
      while (p < s->bound && special_[static_cast<unsigned char>(text[p])] == 0) ++p;
    }
    ++s->field_count;
    if (s->record_fields) s->tokens->fields.push_back({field_begin, std::min(p, s->bound), quoted});
    s->p = p;
    if (!closed || s->more || p >= s->bound) return false;
    if (text[p] == dialect_.separator) {
      ++s->p;
      continue;
    }
    const std::size_t length = BreakLength(text, p, s->text_ends);
    if (length == 0) {
      s->more = true;
      return false;
    }
    s->content_end = p;
    s->next = p + length;
    return true;
  }
}

// A row whose fields are not wanted and that has no quote, the usual one,
// passed over to its line break with no work per field: the chunker runs
// this on one thread for all the workers (1,000,000 rows of 34 MB: 39 ms
// against 68 ms through ScanRow). False when the row needs ScanRow.
bool Tokenizer::PassPlainRow(std::string_view text, std::size_t pos, bool text_ends,
                             std::uint64_t line, Tokens* tokens) const {
  const std::size_t bound = std::min(text.size(), pos + max_row_bytes_ + 1);
  std::size_t p = pos;
  while (p < bound && ends_or_quotes_[static_cast<unsigned char>(text[p])] == 0) ++p;
  if (p == bound || text[p] == '"') return false;
  const std::size_t length = BreakLength(text, p, text_ends);
  if (length == 0 || p + length - pos > max_row_bytes_) return false;
  RowRecord& row = tokens->rows.emplace_back();
  row.begin = pos;
  row.content_end = p;
  row.next = p + length;
  row.line = line;
  row.next_line = line + 1;
  row.first_field = tokens->fields.size();
  return true;
}

Tokenizer::Result Tokenizer::ReadRow(std::string_view text, std::size_t pos, bool text_ends,
                                     std::uint64_t line, Tokens* tokens, bool record_fields) const {
  if (!record_fields && PassPlainRow(text, pos, text_ends, line, tokens)) return Result::kRow;
  Scan scan{.text = text,
            .text_ends = text_ends,
            .tokens = tokens,
            .begin = pos,
            .bound = std::min(text.size(), pos + max_row_bytes_ + 1),
            .p = pos,
            .first_field = tokens->fields.size(),
            .line = line,
            .record_fields = record_fields};
  const bool ended = ScanRow(&scan);
  if (scan.more) {
    tokens->fields.resize(scan.first_field);
    return Result::kMore;
  }
  return Finish(&scan, ended);
}

Tokenizer::Result Tokenizer::Finish(Scan* s, bool ended) const {
  if (ended) {
    if (s->next - s->begin > max_row_bytes_) return AppendTooLong(s, s->next);
    return AppendRow(s, s->content_end, s->next, s->line + s->breaks + 1);
  }
  if (s->text.size() - s->begin > max_row_bytes_) {
    // Past the limit: an unclosed quote when a quote is open and its line
    // ended within the limit, else a row skipped to its line's end.
    if (s->in_quote && s->quote_line_end != kNone) {
      return AppendRow(s, s->text.size(), s->text.size(), s->line + s->breaks);
    }
    bool cr_pending = false;
    return AppendTooLong(s, FindLineEnd(s->text, s->p, s->text_ends, &cr_pending));
  }
  if (!s->text_ends) {
    s->tokens->fields.resize(s->first_field);
    return Result::kMore;
  }
  return AppendRow(s, s->text.size(), s->text.size(), s->line + s->breaks);
}

Tokenizer::Result Tokenizer::AppendRow(Scan* s, std::size_t content_end, std::size_t next,
                                       std::uint64_t next_line) const {
  RowRecord row;
  row.begin = s->begin;
  row.content_end = content_end;
  row.next = next;
  row.line = s->line;
  row.next_line = next_line;
  row.first_field = s->first_field;
  if (s->in_quote) {
    // Cut at the end of the line where the quote opened.
    row.kind = RowRecord::Kind::kUnclosedQuote;
    row.quote_line = s->line + s->breaks_before_quote;
    row.quote_column = s->field_count;
    if (s->quote_line_end != kNone) {
      row.content_end = s->quote_line_end;
      row.next = s->quote_line_end + BreakLength(s->text, s->quote_line_end, true);
      row.next_line = row.quote_line + 1;
    }
    if (s->record_fields) s->tokens->fields.back().end = row.content_end;
  }
  row.field_count = s->field_count;
  s->tokens->rows.push_back(row);
  return Result::kRow;
}

// `next`: where the skip ends, npos when past the text.
Tokenizer::Result Tokenizer::AppendTooLong(Scan* s, std::size_t next) const {
  s->tokens->fields.resize(s->first_field);
  RowRecord row;
  row.kind = RowRecord::Kind::kTooLong;
  row.field_count = 0;
  row.begin = row.content_end = s->begin;
  row.next = next;
  row.line = s->line;
  row.next_line = s->line + s->breaks + 1;
  row.first_field = s->first_field;
  if (next != kNone && next > s->p) row.skipped_break = BreakBefore(s->text, next);
  s->tokens->rows.push_back(row);
  return next == kNone ? Result::kSkip : Result::kRow;
}

const char* LineBreakText(LineBreak line_break) {
  switch (line_break) {
    case LineBreak::kLf:
      return "\n";
    case LineBreak::kCrLf:
      return "\r\n";
    case LineBreak::kCr:
      return "\r";
    case LineBreak::kNone:
      break;
  }
  return "";
}

LineBreak BreakBefore(std::string_view text, std::size_t end) {
  if (end == 0) return LineBreak::kNone;
  if (text[end - 1] == '\r') return LineBreak::kCr;
  if (text[end - 1] != '\n') return LineBreak::kNone;
  return end >= 2 && text[end - 2] == '\r' ? LineBreak::kCrLf : LineBreak::kLf;
}

void TokenizeAll(const Tokenizer& tokenizer, std::string_view text, std::uint64_t first_line,
                 Tokens* tokens) {
  std::size_t pos = 0;
  std::uint64_t line = first_line;
  while (pos < text.size()) {
    tokenizer.ReadRow(text, pos, true, line, tokens);
    pos = tokens->rows.back().next;
    line = tokens->rows.back().next_line;
  }
}

std::size_t FindLineEnd(std::string_view text, std::size_t pos, bool text_ends, bool* cr_pending) {
  *cr_pending = false;
  for (std::size_t p = pos; p < text.size(); ++p) {
    if (text[p] != '\r' && text[p] != '\n') continue;
    const std::size_t length = BreakLength(text, p, text_ends);
    if (length == 0) {
      *cr_pending = true;
      return kNone;
    }
    return p + length;
  }
  return text_ends ? text.size() : kNone;
}

std::string_view QuotedFieldText(std::string_view text, Field field, std::string* scratch) {
  const std::string_view raw = RawField(text, field);
  // The quoted part, doubled quotes made single, and any text after the
  // closing quote as it stands.
  const std::size_t first_quote = raw.find('"', 1);
  if (first_quote == kNone) return raw.substr(1);  // never closed, no quote inside
  if (first_quote + 1 == raw.size()) return raw.substr(1, first_quote - 1);
  scratch->assign(raw.substr(1, first_quote - 1));
  std::size_t p = first_quote;
  while (p < raw.size()) {
    if (raw[p] == '"' && p + 1 < raw.size() && raw[p + 1] == '"') {
      scratch->push_back('"');
      p += 2;
    } else if (raw[p] == '"') {
      scratch->append(raw.substr(p + 1));
      break;
    } else {
      scratch->push_back(raw[p++]);
    }
  }
  return *scratch;
}

void AppendField(std::string& out, std::string_view text, Dialect dialect) {
  const char needs_quotes[] = {dialect.separator, '"', '\r', '\n'};
  if (!dialect.quoting ||
      text.find_first_of(std::string_view(needs_quotes, 4)) == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
}

}  // namespace dorvel_internal::table
