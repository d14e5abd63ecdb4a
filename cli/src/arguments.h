// The command line's numbers, read as the dialogue reads them, and the
// messages about the command line itself.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "layers.h"

namespace dorvel_internal::cli {

// Reads `text` (the argument `name`) into *value, as a percentage too when
// `accuracy`; on failure writes the usage message and returns false.
bool ReadArgument(const std::string& text, const char* name, bool accuracy, double* value,
                  std::FILE* err);

// A play's judgement counts and windows, the seven texts N300 N100 N50
// NMISS W300 W100 W50 in that order, into values[0..6]: false, with the
// message written, for a text that is not a number.
bool ReadCountsAndWindows(const std::vector<std::string>& texts, double values[7], std::FILE* err);

// The name nearest to `typed` by edits (a letter added, dropped, changed
// or two swapped), or "" when none is near enough to be what was meant.
std::string NearestName(std::string_view typed, const std::vector<std::string>& names);

// "unknown subcommand "solv": did you mean "solve"? (the subcommands: solve,
// table, curve)", the typed text escaped.
std::string UnknownSubcommandMessage(std::string_view typed, const std::vector<std::string>& names);

// A message of the argument parser with the control bytes of the user's
// text in it escaped, as every message shows user text.
std::string ShownParserMessage(std::string_view message);

// Writes the text and flushes it: false, with the message that every
// failed write of standard output gets, when it cannot be written.
bool WriteStandardOutput(const std::string& text, std::FILE* out, std::FILE* err);

}  // namespace dorvel_internal::cli
