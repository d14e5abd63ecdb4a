// The hints that the front ends give beside a number they read: the same
// words and the same ranges everywhere.
#pragma once

#include <string>
#include <string_view>

#include "number_text.h"

namespace dorvel_internal::text {

// A double in the fewest digits that read back as the same value.
std::string ShownNumber(double value);

// An accuracy above 1 and at most 100 was most likely meant as a
// percentage.
bool LooksLikePercentage(double accuracy);

// The fraction that `percent`% is, written as its text with the decimal
// point moved two places left (95.5 gives "0.955"): the number that
// "95.5%" reads as.
std::string PercentAsFraction(double percent);

// For a target accuracy above 1: "the target accuracy is a fraction
// between 0 and 1: 95% is 0.95", or "...: 150 is above 1" beyond 100.
std::string TargetAboveOneHint(double target);

// For an accuracy column read as fractions: "95.5 looks like a percentage:
// 95.5% or --percent".
std::string PercentScaleHint(double accuracy);

// Whether a text that failed on its decimal mark reads, with the other
// mark, as a number above 1 and at most 100 without a "%": "95,5" meant
// as 95.5, which an accuracy then refuses as above 1.
bool MarkFixLooksLikePercentage(NumberFault fault, std::string_view text);

// What a text that failed on its decimal mark should have been: for
// kComma "decimals take a point (0.955)", for kPoint "decimals take a
// comma here (0,955)"; "" for the other faults. Digits grouped by threes
// (1,000) may be a thousand as well: "thousands take no separator (1000),
// decimals take a point (1.000)". For an accuracy (a fraction), a text
// that would then be a percentage is given as the value that works:
// "decimals take a point, and an accuracy is a fraction: 0.955 (or
// 95.5%)".
std::string DecimalMarkHint(NumberFault fault, std::string_view text, bool accuracy = false);

}  // namespace dorvel_internal::text
