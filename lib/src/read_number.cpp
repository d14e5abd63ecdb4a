// The C entry of the one number reader (text/src/number_text.h), so that
// Python and SQL read a text cell as dorvel-cli table reads its field.
#include "dorvel/dorvel.h"
#include "float_state.h"
#include "number_text.h"

extern "C" DORVEL_API int32_t dorvel_read_number(const char* text, size_t length, unsigned flags,
                                                 double* value) {
  constexpr unsigned kKnownFlags =
      DORVEL_READ_PERCENT_SIGN | DORVEL_READ_PERCENT_SCALE | DORVEL_READ_DECIMAL_COMMA;
  if (value == nullptr || (text == nullptr && length != 0) || (flags & ~kKnownFlags) != 0) {
    return DORVEL_STATUS_BAD_ARGUMENTS;
  }
  dorvel_internal::text::NumberOptions options;
  options.percent_sign = (flags & DORVEL_READ_PERCENT_SIGN) != 0;
  options.percent_scale = (flags & DORVEL_READ_PERCENT_SCALE) != 0;
  options.decimal_comma = (flags & DORVEL_READ_DECIMAL_COMMA) != 0;
  // strtod rounds in the caller's mode: the text reads to the same double
  // whatever mode the host has set.
  const dorvel_internal::library::ConsoleFloatState float_state;
  const std::string_view view = length == 0 ? std::string_view() : std::string_view(text, length);
  double read = 0.0;
  if (dorvel_internal::text::ReadNumberText(view, options, &read) !=
      dorvel_internal::text::NumberFault::kNone) {
    return DORVEL_STATUS_UNREADABLE_FIELD;
  }
  *value = read;
  return DORVEL_OK;
}
