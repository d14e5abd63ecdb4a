// User text shown in a message: every byte that a terminal would act on
// or hide is written out, so that the message shows what was typed.
#pragma once

#include <string>
#include <string_view>

namespace dorvel_internal::text {

// Appends the text with the backslash and `quote` escaped, a tab, line
// feed and carriage return as \t, \n and \r, other control bytes and DEL
// as \xNN, and with `ascii_only` every byte above 127 as \xNN too (for a
// text cut at a byte count, where a character may be split). A `quote` of
// '\0' is for text that stands between no quotes: its backslashes stay.
void AppendEscaped(std::string* out, std::string_view text, char quote, bool ascii_only);

// The text between double quotes, escaped, its UTF-8 kept: "0,95\r".
std::string Quoted(std::string_view text);

// The text as it stands in a message without quotes (a file name, a
// message that quotes its own): control bytes escaped, UTF-8 and
// backslashes kept.
std::string Shown(std::string_view text);

}  // namespace dorvel_internal::text
