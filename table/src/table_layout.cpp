#include "table_layout.h"

#include <algorithm>

#include "numbers.h"

namespace dorvel_internal::table {

using text::TrimBlanks;
namespace {

constexpr char kSeparators[] = {',', ';', '\t', '|'};

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A position from 1, as written in --columns with --no-header.
bool ReadPosition(std::string_view text, std::size_t* position) {
  *position = 0;
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    *position = *position * 10 + static_cast<std::size_t>(c - '0');
  }
  return *position != 0;
}

bool ParseMapping(std::string_view mapping, bool no_header, ColumnChoice* choice,
                  std::string* error) {
  const std::size_t equals = mapping.find('=');
  const std::string input = Lowercase(TrimBlanks(mapping.substr(0, equals)));
  const auto known = std::find(kInputNames.begin(), kInputNames.end(), input);
  const auto count = std::find(kCountNames.begin(), kCountNames.end(), input);
  if (equals == std::string_view::npos ||
      (known == kInputNames.end() && count == kCountNames.end())) {
    *error = "--columns: \"" + std::string(mapping) +
             "\" is not INPUT=COLUMN with INPUT one of accuracy, circles, w300, w100, w50, n300, "
             "n100, n50, nmiss";
    return false;
  }
  const bool is_count = known == kInputNames.end();
  const auto index = is_count ? static_cast<std::size_t>(count - kCountNames.begin())
                              : static_cast<std::size_t>(known - kInputNames.begin());
  std::string& name = is_count ? choice->count_names[index] : choice->names[index];
  std::size_t& position = is_count ? choice->count_positions[index] : choice->positions[index];
  choice->counts_named = choice->counts_named || is_count;
  const std::string_view column = TrimBlanks(mapping.substr(equals + 1));
  if (no_header) {
    if (!ReadPosition(column, &position)) {
      *error = "--columns: \"" + std::string(mapping) +
               "\": with --no-header a column is a position from 1";
      return false;
    }
  } else if (column.empty()) {
    *error = "--columns: \"" + std::string(mapping) + "\" names no column";
    return false;
  } else {
    name = column;
  }
  return true;
}

// The header's names as compared: trimmed, in lower case.
std::vector<std::string> HeaderNames(std::string_view text, const Tokens& tokens,
                                     std::size_t count) {
  std::vector<std::string> names;
  std::string scratch;
  const RowRecord& row = tokens.rows.front();
  for (std::size_t i = 0; i < count; ++i) {
    names.push_back(
        Lowercase(TrimBlanks(FieldText(text, tokens.fields[row.first_field + i], &scratch))));
  }
  return names;
}

// The header's fields up to its last named one: a trailing separator adds
// no column.
std::size_t HeaderWidth(std::string_view text, const Tokens& tokens) {
  const RowRecord& row = tokens.rows.front();
  std::size_t width = row.field_count;
  while (width > 1 &&
         TrimBlanks(RawField(text, tokens.fields[row.first_field + width - 1])).empty())
    --width;
  return width;
}

// "player;accuracy;…": the start of a long text.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
  return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";
}

std::string MissingColumnsMessage(std::string_view text, const Tokens& tokens,
                                  const std::vector<std::string>& missing, char separator) {
  const RowRecord& row = tokens.rows.front();
  const std::string_view line = text.substr(row.begin, row.content_end - row.begin);
  if (HeaderWidth(text, tokens) == 1) {
    std::size_t fields = 0;
    const char guess = GuessSeparator(line, &fields);
    if (guess != separator && fields > 1) {
      return "the header has one column \"" + Shortened(line) + "\": is the separator " +
             SeparatorName(guess) + "? (--separator)";
    }
  }
  std::string message =
      missing.size() == 1 ? "the header has no column " : "the header has no columns ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    message += (i == 0 ? "\"" : ", \"") + missing[i] + "\"";
  }
  message += " (it has ";
  std::string scratch;
  for (std::size_t i = 0; i < HeaderWidth(text, tokens); ++i) {
    message +=
        (i == 0 ? "\"" : ", \"") +
        Shortened(TrimBlanks(FieldText(text, tokens.fields[row.first_field + i], &scratch))) + "\"";
  }
  return message + "; see --columns and --no-header)";
}

}  // namespace

bool ParseColumns(const std::vector<std::string>& values, bool no_header, ColumnChoice* choice,
                  std::string* error) {
  // Positions not given stay 0 until the mode is known.
  for (int i = 0; i < kInputCount; ++i) {
    choice->names[i] = kInputNames[static_cast<std::size_t>(i)];
    choice->positions[i] = 0;
  }
  for (int k = 0; k < kCountCount; ++k) {
    choice->count_names[k] = kCountNames[static_cast<std::size_t>(k)];
    choice->count_positions[k] = 0;
  }
  for (const std::string& value : values) {
    std::string_view rest = value;
    for (;;) {
      const std::size_t comma = rest.find(',');
      if (!ParseMapping(rest.substr(0, comma), no_header, choice, error)) return false;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  // By default the columns in order: accuracy circles w300 w100 w50, or
  // with counts n300 n100 n50 nmiss w300 w100 w50.
  const std::size_t window_offset = choice->counts_named ? 3 : 1;
  for (int i = 0; i < kInputCount; ++i) {
    if (choice->positions[i] == 0) {
      choice->positions[i] = static_cast<std::size_t>(i) + (i < 2 ? 1 : window_offset);
    }
  }
  for (int k = 0; k < kCountCount; ++k) {
    if (choice->count_positions[k] == 0)
      choice->count_positions[k] = static_cast<std::size_t>(k) + 1;
  }
  return true;
}

char GuessSeparator(std::string_view line, std::size_t* fields_found) {
  char best = ',';
  std::size_t most = 0;
  for (const char separator : kSeparators) {
    Tokens tokens;
    TokenizeAll(Tokenizer(DialectOf(separator), line.size() + 1), line, 1, &tokens);
    const std::size_t fields = tokens.rows.empty() ? 0 : tokens.rows.front().field_count;
    if (fields > most) {
      most = fields;
      best = separator;
    }
  }
  if (fields_found != nullptr) *fields_found = most;
  return best;
}

std::string SeparatorName(char separator) {
  return separator == '\t' ? "tab" : std::string("'") + separator + "'";
}

bool LayoutFromHeader(std::string_view text, const Tokens& tokens, const ColumnChoice& choice,
                      TableLayout* layout, std::string* error) {
  const RowRecord& row = tokens.rows.front();
  if (row.kind == RowRecord::Kind::kUnclosedQuote) {
    *error = "the header has a quote that is never closed (line 1, column " +
             std::to_string(row.quote_column) + ")";
    return false;
  }
  layout->width = HeaderWidth(text, tokens);
  const std::vector<std::string> names = HeaderNames(text, tokens, layout->width);
  const auto find = [&](const std::string& name, std::vector<std::string>* missing) {
    const auto found = std::find(names.begin(), names.end(), Lowercase(name));
    if (found == names.end()) missing->push_back(name);
    return static_cast<std::size_t>(found - names.begin());
  };
  std::vector<std::string> missing, missing_counts;
  for (int i = 0; i < kInputCount; ++i) {
    layout->columns[static_cast<std::size_t>(i)] = find(choice.names[i], &missing);
  }
  for (int k = 0; k < kCountCount; ++k) {
    layout->count_columns[static_cast<std::size_t>(k)] =
        find(choice.count_names[k], &missing_counts);
  }
  // Counts when --columns names one, or when the header lacks accuracy or
  // circles and has a count's column (the others, if missing, are named).
  const bool lacks_accuracy =
      layout->columns[0] == names.size() || layout->columns[1] == names.size();
  layout->counts =
      choice.counts_named || (lacks_accuracy && missing_counts.size() < kCountNames.size());
  if (layout->counts) {
    missing.erase(std::remove_if(missing.begin(), missing.end(),
                                 [&](const std::string& name) {
                                   return name == choice.names[0] || name == choice.names[1];
                                 }),
                  missing.end());
    missing.insert(missing.begin(), missing_counts.begin(), missing_counts.end());
  }
  if (missing.empty()) return true;
  *error = MissingColumnsMessage(text, tokens, missing, layout->dialect.separator);
  return false;
}

void LayoutByPosition(std::size_t first_width, const ColumnChoice& choice, TableLayout* layout) {
  layout->width = first_width;
  layout->counts = choice.counts_named;
  for (int i = 0; i < kInputCount; ++i) {
    layout->columns[static_cast<std::size_t>(i)] = choice.positions[i] - 1;
    // An input with no row to read still gives the inputs their places.
    if (first_width == 0 && (i >= 2 || !layout->counts)) {
      layout->width = std::max(layout->width, choice.positions[i]);
    }
  }
  for (int k = 0; layout->counts && k < kCountCount; ++k) {
    layout->count_columns[static_cast<std::size_t>(k)] = choice.count_positions[k] - 1;
    if (first_width == 0) layout->width = std::max(layout->width, choice.count_positions[k]);
  }
}

bool FindGroupColumns(const std::vector<std::string>& names, std::string_view text,
                      const Tokens* header, TableLayout* layout, std::string* error) {
  layout->group_columns.clear();
  const std::vector<std::string> header_names =
      header != nullptr ? HeaderNames(text, *header, layout->width) : std::vector<std::string>();
  for (const std::string& name : names) {
    std::size_t column = 0;
    if (header == nullptr) {
      if (!ReadPosition(TrimBlanks(name), &column)) {
        *error = "--group-by: \"" + name + "\": with --no-header a column is a position from 1";
        return false;
      }
      --column;
    } else {
      const auto found =
          std::find(header_names.begin(), header_names.end(), Lowercase(TrimBlanks(name)));
      if (found == header_names.end()) {
        *error = "--group-by: the header has no column \"" + name + "\"";
        return false;
      }
      column = static_cast<std::size_t>(found - header_names.begin());
    }
    layout->group_columns.push_back(column);
  }
  return true;
}

std::string SharedColumn(const TableLayout& layout, std::string_view text, const Tokens* header) {
  struct Read {
    const char* input;
    std::size_t column;  // from 0
  };
  std::vector<Read> read;
  for (int k = 0; layout.counts && k < kCountCount; ++k) {
    const auto at = static_cast<std::size_t>(k);
    read.push_back({kCountNames[at], layout.count_columns[at]});
  }
  for (int i = layout.counts ? 2 : 0; i < kInputCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    read.push_back({kInputNames[at], layout.columns[at]});
  }
  for (std::size_t a = 0; a < read.size(); ++a) {
    for (std::size_t b = a + 1; b < read.size(); ++b) {
      if (read[a].column != read[b].column) continue;
      std::string column = std::to_string(read[a].column + 1);
      if (header != nullptr) {
        std::string scratch;
        const Field& field = header->fields[header->rows.front().first_field + read[a].column];
        column = "\"" + std::string(TrimBlanks(FieldText(text, field, &scratch))) + "\"";
      }
      return std::string("--columns: ") + read[a].input + " and " + read[b].input +
             " would both be read from column " + column;
    }
  }
  return "";
}

std::vector<std::string> AddedNames(const TableLayout& layout) {
  std::vector<std::string> added = {"x", "deviation"};
  if (layout.bound) added.push_back("bound");
  if (layout.limit) added.push_back("limit");
  if (layout.estimate) added.insert(added.end(), {"estimate", "low", "high"});
  if (layout.fit) added.insert(added.end(), {"core", "core_low", "core_high", "fit_p"});
  added.insert(added.end(), {"status", "message"});
  if (layout.rolling != 0) {
    added.insert(added.end(), {"rolling_plays", "rolling_estimate", "rolling_low", "rolling_high",
                               "rolling_status"});
  }
  return added;
}

std::string OutputHeader(const TableLayout& layout, std::string_view text, const Tokens& tokens) {
  const RowRecord& row = tokens.rows.front();
  const std::vector<std::string> names = HeaderNames(text, tokens, layout.width);
  const std::size_t end = tokens.fields[row.first_field + layout.width - 1].end;
  std::string header(text.substr(row.begin, end - row.begin));
  for (const std::string& added : AddedNames(layout)) {
    header.push_back(layout.dialect.separator);
    // dorvel_x, or dorvel_dorvel_x where that is taken too (an output read
    // again twice): no two columns of the output share a name.
    std::string name = added;
    while (std::find(names.begin(), names.end(), name) != names.end()) name = "dorvel_" + name;
    header += name;
  }
  return header + layout.line_ending;
}

}  // namespace dorvel_internal::table
