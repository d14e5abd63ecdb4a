// Comparison of reals under a tolerance in bits.
//
// The tolerance counts trailing significand bits (out of 53) in which two
// values may differ and still be equal: at or below 0 the comparison is
// exact, at 53 or above any two non-zero values of the same sign are equal,
// and in between two such values are equal when their distance is below
// 2^(t - 53) times the larger magnitude. Values of opposite signs, and a
// zero against a non-zero value, are never equal.
#pragma once

namespace dorvel_internal::runtime {

// -1 when x is below y, 0 when they are equal under tolerance t, 1 when x is
// above y. Any comparison with a NaN is false, so a NaN is neither zero nor
// negative and x == y fails for it.
int TolerantCompare(double t, double x, double y);

// The relative bound 2^(t - 53). NaN for a NaN t; 0 or infinity when the
// bound is too small or too large for a double.
double ToleranceFactor(double t);

}  // namespace dorvel_internal::runtime
