// std::bit_cast for a standard library that lacks it (the libc++ that
// comes with Debian's emscripten). Forced into every C++ file of the web
// build, so the shared sources stay as the native build compiles them.
#ifndef DORVEL_WEB_STD_BIT_CAST_H
#define DORVEL_WEB_STD_BIT_CAST_H

#include <bit>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#endif  // DORVEL_WEB_STD_BIT_CAST_H
