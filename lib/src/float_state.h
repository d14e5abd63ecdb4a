// The floating-point state that the console program solves in, set for
// the length of a library call and the caller's own given back after it.
//
// The answers depend on it. The SSE control word (rounding, flushing of
// subnormals to zero) acts on every double operation, and a host may have
// changed it. On Windows the C library's exp works in the x87 unit, whose
// precision control is 64 bits on the main thread, where the C runtime's
// start-up sets it, but 53 bits on every other thread, the system's
// default: a solve on another thread would round otherwise.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define DORVEL_SSE_STATE 1
#if defined(_WIN32)
#define DORVEL_X87_STATE 1
#endif
#endif

namespace dorvel_internal::library {

class ConsoleFloatState {
 public:
  ConsoleFloatState() {
#ifdef DORVEL_SSE_STATE
    sse_ = _mm_getcsr();
    if ((sse_ & ~kSseFlags) != kSseControl) _mm_setcsr(kSseControl | (sse_ & kSseFlags));
#endif
#ifdef DORVEL_X87_STATE
    __asm__ volatile("fnstcw %0" : "=m"(x87_));
    if (x87_ != kX87Control) {
      const uint16_t control = kX87Control;
      __asm__ volatile("fldcw %0" : : "m"(control));
    }
#endif
  }

  // The caller's control bits come back; the exception flags that the
  // solve raised stay raised.
  ~ConsoleFloatState() {
#ifdef DORVEL_SSE_STATE
    if ((sse_ & ~kSseFlags) != kSseControl) {
      _mm_setcsr((sse_ & ~kSseFlags) | (_mm_getcsr() & kSseFlags));
    }
#endif
#ifdef DORVEL_X87_STATE
    if (x87_ != kX87Control) __asm__ volatile("fldcw %0" : : "m"(x87_));
#endif
  }

  ConsoleFloatState(const ConsoleFloatState&) = delete;
  ConsoleFloatState& operator=(const ConsoleFloatState&) = delete;

 private:
#ifdef DORVEL_SSE_STATE
  // Every exception masked, round to nearest, no flushing: the state a
  // program starts in. The low six bits are the sticky exception flags.
  static constexpr uint32_t kSseControl = 0x1F80;
  static constexpr uint32_t kSseFlags = 0x3F;
  uint32_t sse_;
#endif
#ifdef DORVEL_X87_STATE
  // Every exception masked, round to nearest, 64-bit precision: what the
  // C runtime's start-up leaves on the main thread.
  static constexpr uint16_t kX87Control = 0x37F;
  uint16_t x87_;
#endif
};

}  // namespace dorvel_internal::library
