// The four judgements of a hit under normal errors, and their logarithms.
//
// With errors of deviation 1/x, a hit lands within a window w with
// probability erf(z), z = w * x / sqrt(2). Each probability is formed so
// that it keeps its relative precision: differences of erf where the
// arguments are small, of erfc where they are not, and an asymptotic
// series of log erfc where erfc itself underflows (z above about 26.5),
// so that a log-probability is finite wherever the probability is not 0
// in exact arithmetic.
//
// Along t = log x every z moves as dz/dt = z, which is what the slopes
// and curvatures below are taken along.
#pragma once

namespace dorvel_internal::library {

// z for each window at t: exp(t + ScaledLog(w)), which neither overflows
// nor underflows before erf does.
double ScaledLog(double window);

// P(300), P(100), P(50) and P(miss) at the windows' z (z300 <= z100 <= z50).
struct Judgements {
  double p300, p100, p50, pmiss;
};
Judgements JudgementsAt(double z300, double z100, double z50);

// Their logarithms, and that of a hit at all (within the 50 window); a
// band of zero width is -inf.
struct JudgementLogs {
  double log300, log100, log50, logmiss, loghit;
};
JudgementLogs JudgementLogsAt(double z300, double z100, double z50);

// log P(|e| < z), log P(|e| >= z) and log P(inner <= |e| < outer), e
// normal with deviation 1/sqrt(2).
double LogWithin(double z);
double LogBeyond(double z);
double LogBetween(double inner, double outer);

// A log-probability with its first and second derivatives along t.
struct LogSlopes {
  double value, slope, curvature;
};

// The five along t at once, each erf and erfc formed once (the values
// are the same bits as the functions above): 300, 100, 50, miss and a hit
// at all.
struct JudgementsAlong {
  LogSlopes j300, j100, j50, miss, hit;
};
JudgementsAlong AllAlong(double z300, double z100, double z50);

}  // namespace dorvel_internal::library
