#include "csv.h"

#include <algorithm>
#include <cstring>

namespace cli {
namespace {

const char* FindByte(const char* begin, const char* end, char byte) {
  return static_cast<const char*>(std::memchr(begin, byte, static_cast<std::size_t>(end - begin)));
}

const char* FindLastByte(const char* begin, const char* end, char byte) {
  for (const char* p = end; p != begin;) {
    if (*--p == byte) return p;
  }
  return nullptr;
}

// The end of an unquoted stretch: the next delimiter or line feed.
const char* EndOfUnquoted(const char* p, const char* end, char delimiter) {
  while (p != end && *p != delimiter && *p != '\n') ++p;
  return p;
}

}  // namespace

std::size_t RowEndFinder::Scan(const char* data, std::size_t size) {
  return Run(data, size, false);
}

std::size_t RowEndFinder::ScanToFirstEnd(const char* data, std::size_t size) {
  return Run(data, size, true);
}

std::size_t RowEndFinder::Run(const char* data, std::size_t size, bool first_only) {
  const char* const end = data + size;
  const char* last_end = nullptr;
  if (dialect_ == Dialect::kTsv) {
    const char* feed = first_only ? FindByte(data, end, '\n') : FindLastByte(data, end, '\n');
    if (feed != nullptr) last_end = feed + 1;
    return last_end == nullptr ? std::string_view::npos : static_cast<std::size_t>(last_end - data);
  }

  // Outside quotes only a quote at the start of a field changes the state,
  // so the scan jumps from quote to quote and looks for line feeds only in
  // the stretches between quoted fields.
  const char* p = data;
  while (p != end) {
    switch (state_) {
      case State::kQuoted: {
        const char* quote = FindByte(p, end, '"');
        if (quote == nullptr) {
          p = end;
        } else {
          p = quote + 1;
          state_ = State::kQuoteInQuoted;
        }
        break;
      }
      case State::kQuoteInQuoted:
        if (*p == '"') {
          state_ = State::kQuoted;  // a doubled quote
          ++p;
        } else {
          state_ = State::kUnquoted;
        }
        break;
      case State::kFieldStart:
      case State::kUnquoted: {
        const char* quote = FindByte(p, end, '"');
        const char* stretch_end = quote == nullptr ? end : quote;
        if (first_only) {
          if (const char* feed = FindByte(p, stretch_end, '\n')) {
            state_ = State::kFieldStart;
            return static_cast<std::size_t>(feed + 1 - data);
          }
        } else if (const char* feed = FindLastByte(p, stretch_end, '\n')) {
          last_end = feed + 1;
        }
        if (quote == nullptr) {
          if (stretch_end != p) {
            const char last = stretch_end[-1];
            state_ = last == ',' || last == '\n' ? State::kFieldStart : State::kUnquoted;
          }
          p = end;
          break;
        }
        const bool opens =
            quote == p ? state_ == State::kFieldStart : quote[-1] == ',' || quote[-1] == '\n';
        state_ = opens ? State::kQuoted : State::kUnquoted;
        p = quote + 1;
        break;
      }
    }
  }
  return last_end == nullptr ? std::string_view::npos : static_cast<std::size_t>(last_end - data);
}

void ReadRow(Dialect dialect, const char* begin, const char* end, Row* row) {
  const char delimiter = Delimiter(dialect);
  row->begin = begin;
  row->fields.clear();
  row->line_breaks = 0;
  row->unclosed_quote = false;

  const char* p = begin;
  for (;;) {
    const char* field_begin = p;
    if (dialect == Dialect::kCsv && p != end && *p == '"') {
      const char* after_open = ++p;
      for (;;) {
        const char* quote = FindByte(p, end, '"');
        if (quote == nullptr) {
          p = end;
          row->unclosed_quote = true;
          break;
        }
        if (quote + 1 != end && quote[1] == '"') {
          p = quote + 2;
          continue;
        }
        p = quote + 1;
        break;
      }
      row->line_breaks += static_cast<std::size_t>(std::count(after_open, p, '\n'));
    }
    p = EndOfUnquoted(p, end, delimiter);
    row->fields.push_back({field_begin, p});
    if (p == end) {
      row->content_end = end;
      row->next = end;
      return;
    }
    if (*p == delimiter) {
      ++p;
      continue;
    }
    // A line feed: the row ends, and a CR before it belongs to the ending.
    row->line_breaks += 1;
    row->next = p + 1;
    FieldSpan& last = row->fields.back();
    if (last.end != last.begin && last.end[-1] == '\r') --last.end;
    row->content_end = last.end;
    return;
  }
}

std::string_view FieldText(FieldSpan field, Dialect dialect, std::string* scratch) {
  const std::string_view raw(field.begin, static_cast<std::size_t>(field.end - field.begin));
  if (dialect == Dialect::kTsv || raw.empty() || raw.front() != '"') return raw;
  // The quoted part, and any text after its closing quote.
  std::size_t close = 1;
  for (;;) {
    close = raw.find('"', close);
    if (close == std::string_view::npos) return raw.substr(1);  // never closed
    if (close + 1 < raw.size() && raw[close + 1] == '"') {
      close += 2;
      continue;
    }
    break;
  }
  const std::string_view quoted = raw.substr(1, close - 1);
  const std::string_view after = raw.substr(close + 1);
  if (quoted.find('"') == std::string_view::npos && after.empty()) return quoted;
  scratch->clear();
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    scratch->push_back(quoted[i]);
    if (quoted[i] == '"') ++i;  // the second of a doubled quote
  }
  scratch->append(after);
  return *scratch;
}

void AppendField(std::string& out, std::string_view text, Dialect dialect) {
  if (dialect == Dialect::kTsv || text.find_first_of(",\"\r\n") == std::string_view::npos) {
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

}  // namespace cli
