// The accuracy model: for a trial value x (the reciprocal of the standard
// deviation of the hit error), the one-sided 99% upper limit of the average
// score over N circles.
//
// Each window's hit probability is a Buermann-series approximation of
// erf(x w / sqrt 2), evaluated without its sign factor. Every line below is
// one rounded double operation in exactly the written order; the build
// forbids contraction into fused multiply-adds, and nothing is regrouped,
// since the printed digits of the solver depend on these exact roundings.
#include <cmath>

#include "module_state.h"

namespace dorvel_internal::solver {
namespace {

struct WindowTerms {
  double u;  // 1 - exp(-x^2 w^2 / 2)
  double r;  // sqrt(u)
  double s;  // series factor
  double p;  // hit probability
};

inline WindowTerms Window(const ModelConstants& k, double h, double m, double w) {
  WindowTerms t;
  const double a = w * w;
  const double e = std::exp(h * a);
  const double f = std::exp(m * a);
  t.u = k.ONE - e;
  t.r = std::sqrt(t.u);
  t.s = (k.B0 - f * k.B2) + k.B1 * e;
  t.p = (t.r * k.K2) * t.s;
  return t;
}

}  // namespace

int32_t AccuracyModel(RuntimeContext /*context*/, double x, double circles, double window300,
                      double window100, double window50, double* result) {
  const ModelConstants& k = module.model;
  const double q = x * x;
  const double h = k.H * q;
  const double m = k.M1 * q;
  const WindowTerms w300 = Window(k, h, m, window300);
  const WindowTerms w100 = Window(k, h, m, window100);
  const WindowTerms w50 = Window(k, h, m, window50);

  const double mean =
      ((w300.r * k.KHI) * w300.s + (w100.r * k.KLO) * w100.s) + (w50.r * k.KLO) * w50.s;

  // W is -36 times the score variance, built from p100^2, 8 p300 and 2 p50.
  const double t = (w100.s * w100.s) * (k.KPI * w100.u);
  const double g = (w300.r * k.K16) * w300.s;
  const double d = (w50.r * k.K4) * w50.s;
  const double y = ((g + k.M1) + w50.p) * w50.p;
  const double c = (d + (g + k.M3)) * w100.p;
  const double v = k.ONE - w300.p;
  const double kk = ((v * v) + k.M1) * k.C16;
  const double W = ((t + y) + c) + kk;
  const double V = W * (-(k.ONE / circles));  // not W / N: the reciprocal is negated first
  const double sigma = std::sqrt(V);

  *result = sigma * k.KZ + mean;
  return kStatusSuccess;
}

}  // namespace dorvel_internal::solver
