#include "table_source.h"

#include <algorithm>
#include <cstring>

namespace dorvel_internal::table {
namespace {

constexpr std::size_t kMinRead = 64 * 1024;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

void AppendUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;  // for a lone surrogate or a last odd byte

}  // namespace

std::ptrdiff_t TextSource::ReadRaw(char* data, std::size_t size) {
  const std::ptrdiff_t got = raw_->Read(data, size);
  if (got > 0) raw_bytes_read_ += static_cast<std::uint64_t>(got);
  return got;
}

bool TextSource::Detect() {
  while (held_.size() < 2) {
    char byte[2];
    const std::ptrdiff_t got = ReadRaw(byte, 2 - held_.size());
    if (got < 0) return false;
    if (got == 0) break;
    held_.append(byte, static_cast<std::size_t>(got));
  }
  encoding_ = held_ == "\xFF\xFE"   ? Encoding::kUtf16Le
              : held_ == "\xFE\xFF" ? Encoding::kUtf16Be
                                    : Encoding::kBytes;
  if (encoding_ != Encoding::kBytes) {
    held_.clear();
    decoded_ = kUtf8Mark;  // the mark, decoded like the rest
  }
  return true;
}

std::ptrdiff_t TextSource::Read(char* data, std::size_t size) {
  if (encoding_ == Encoding::kUnknown && !Detect()) return -1;
  if (encoding_ != Encoding::kBytes) return ReadUtf16(data, size);
  if (held_.empty()) return ReadRaw(data, size);
  const std::size_t n = std::min(size, held_.size());
  std::memcpy(data, held_.data(), n);
  held_.erase(0, n);
  return static_cast<std::ptrdiff_t>(n);
}

void TextSource::Replace() {
  if (replaced_++ == 0) first_replaced_line_ = line_;
  Decoded(kReplacement);
}

void TextSource::Decoded(std::uint32_t code) {
  if (code == '\r' || (code == '\n' && !after_cr_)) ++line_;
  after_cr_ = code == '\r';
  AppendUtf8(code, &decoded_);
}

std::ptrdiff_t TextSource::ReadUtf16(char* data, std::size_t size) {
  const bool little = encoding_ == Encoding::kUtf16Le;
  std::string raw;
  while (decoded_.empty()) {
    raw.resize(held_.size() + std::max<std::size_t>(size, 2));
    std::memcpy(raw.data(), held_.data(), held_.size());
    const std::ptrdiff_t got = ReadRaw(raw.data() + held_.size(), raw.size() - held_.size());
    if (got < 0) return -1;
    raw.resize(held_.size() + static_cast<std::size_t>(got));
    held_.clear();
    if (got == 0) {
      // The end: what is left over cannot be a character.
      if (high_surrogate_ != 0 || !raw.empty()) Replace();
      high_surrogate_ = 0;
      if (decoded_.empty()) return 0;
      break;
    }
    std::size_t i = 0;
    for (; i + 1 < raw.size(); i += 2) {
      const auto b0 = static_cast<unsigned char>(raw[i]);
      const auto b1 = static_cast<unsigned char>(raw[i + 1]);
      const std::uint32_t unit = little ? (b0 | (b1 << 8)) : ((b0 << 8) | b1);
      if (unit >= 0xDC00 && unit <= 0xDFFF && high_surrogate_ != 0) {
        Decoded(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
        high_surrogate_ = 0;
        continue;
      }
      if (high_surrogate_ != 0) Replace();
      high_surrogate_ = 0;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        Replace();
      } else {
        Decoded(unit);
      }
    }
    held_.assign(raw, i, std::string::npos);
  }
  const std::size_t n = std::min(size, decoded_.size());
  std::memcpy(data, decoded_.data(), n);
  decoded_.erase(0, n);
  return static_cast<std::ptrdiff_t>(n);
}

RowChunker::RowChunker(ByteSource* source, std::size_t stretch_bytes)
    : source_(source), stretch_bytes_(std::max<std::size_t>(stretch_bytes, 1)) {}

bool RowChunker::ReadMore(std::size_t size) {
  const std::size_t old_size = pending_.size();
  pending_.resize(old_size + size);
  const std::ptrdiff_t got = source_->Read(pending_.data() + old_size, size);
  pending_.resize(old_size + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
  if (got < 0) return false;
  if (got == 0) end_ = true;
  return true;
}

// The first bytes: a byte-order mark, when there is one, is not text.
bool RowChunker::Start() {
  started_ = true;
  while (!end_ && pending_.size() < 3) {
    if (!ReadMore(3 - pending_.size())) return false;
  }
  if (pending_.compare(0, 3, kUtf8Mark) == 0) {
    pending_.erase(0, 3);
    had_mark_ = true;
  }
  return TakeSeparatorLine();
}

std::size_t SeparatorLineLength(std::string_view text, char* separator) {
  if (text.size() < 5 || text.compare(0, 4, "sep=") != 0) return 0;
  if (text[4] == '\0' || std::strchr(",;\t|", text[4]) == nullptr) return 0;
  std::size_t end = 5;
  if (end < text.size() && text[end] == '\r') ++end;
  if (end < text.size() && text[end] == '\n') ++end;
  if (end == 5 && text.size() > 5) return 0;  // more on the line
  *separator = text[4];
  return end;
}

// Excel's "sep=;" line, when the first line is one, is skipped.
bool RowChunker::TakeSeparatorLine() {
  constexpr std::size_t kLine = 7;  // "sep=;\r\n"
  while (!end_ && pending_.size() < kLine) {
    if (!ReadMore(kLine - pending_.size())) return false;
  }
  if (const std::size_t length = SeparatorLineLength(pending_, &declared_separator_)) {
    pending_.erase(0, length);
    line_ = 2;
  }
  return true;
}

RowChunker::Next RowChunker::FirstLine(std::size_t limit, std::string* line) {
  if (!started_ && !Start()) return Next::kReadError;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t length = std::min(pending_.find_first_of("\r\n", begin), limit) - begin;
    if (begin + length > pending_.size() && !end_) {
      if (!ReadMore(kMinRead)) return Next::kReadError;
      continue;
    }
    line->assign(pending_, begin, length);
    const std::size_t next = begin + length + 1;
    // Lines of separators and blanks alone (an empty row of the sheet)
    // show no separator: the next line does, within the limit.
    const bool filled = line->find_first_not_of(",;\t| \v\f") != std::string::npos;
    if (filled || next >= limit || (end_ && next >= pending_.size())) {
      return pending_.empty() ? Next::kEnd : Next::kRows;
    }
    begin = next;
  }
}

// Hands out pending_'s first `cut` bytes; what follows `resume` stays.
void RowChunker::HandOut(std::size_t cut, std::size_t resume, std::string* text) {
  text->swap(pending_);
  pending_.assign(*text, resume, std::string::npos);
  text->resize(cut);
}

// Drops what is left of a line too long to read, up to its line break,
// which *line_break tells.
bool RowChunker::SkipRestOfLine(bool cr_pending, LineBreak* line_break) {
  for (;;) {
    pending_.clear();
    if (!ReadMore(kMinRead)) return false;
    if (end_) {
      *line_break = cr_pending ? LineBreak::kCr : LineBreak::kNone;
      return true;
    }
    if (cr_pending) {
      *line_break = pending_[0] == '\n' ? LineBreak::kCrLf : LineBreak::kCr;
      if (pending_[0] == '\n') pending_.erase(0, 1);
      return true;
    }
    const std::size_t end = FindLineEnd(pending_, 0, false, &cr_pending);
    if (end != std::string::npos) {
      *line_break = BreakBefore(pending_, end);
      pending_.erase(0, end);
      return true;
    }
  }
}

RowChunker::Next RowChunker::NextRows(std::string* text, std::uint64_t* first_line,
                                      std::optional<RowRecord>* too_long, std::size_t max_rows) {
  if (!started_ && !Start()) return Next::kReadError;
  too_long->reset();
  *first_line = line_;
  std::size_t pos = 0;
  for (std::size_t rows = 0; pos < stretch_bytes_ && rows < max_rows;) {
    if (pos == pending_.size()) {
      if (end_) break;
      if (!ReadMore(std::max(kMinRead, stretch_bytes_ - pos))) return Next::kReadError;
      continue;
    }
    scratch_.clear();
    const Tokenizer::Result result =
        tokenizer_->ReadRow(pending_, pos, end_, line_, &scratch_, false);
    if (result == Tokenizer::Result::kMore) {
      // A long row: read as much again, so that it is scanned only a few times.
      if (!ReadMore(std::max(kMinRead, pending_.size() - pos))) return Next::kReadError;
      continue;
    }
    RowRecord& row = scratch_.rows.back();
    line_ = row.next_line;
    ++rows;
    if (row.kind == RowRecord::Kind::kTooLong) {
      // Its bytes go no further: the stretch ends before them.
      row.begin = row.content_end = pos;
      if (result == Tokenizer::Result::kRow) {
        HandOut(pos, row.next, text);
      } else {
        const bool cr_pending = pending_.back() == '\r';
        HandOut(pos, pending_.size(), text);
        if (!SkipRestOfLine(cr_pending, &row.skipped_break)) return Next::kReadError;
      }
      *too_long = row;
      return Next::kRows;
    }
    pos = row.next;
  }
  if (pos == 0) return Next::kEnd;
  HandOut(pos, pos, text);
  return Next::kRows;
}

void ReadStretchRows(const Tokenizer& tokenizer, std::string_view text, std::uint64_t first_line,
                     const std::optional<RowRecord>& too_long, Tokens* tokens) {
  tokens->clear();
  TokenizeAll(tokenizer, text, first_line, tokens);
  if (too_long) {
    tokens->rows.push_back(*too_long);
    tokens->rows.back().first_field = tokens->fields.size();
  }
}

}  // namespace dorvel_internal::table
