// The module's constants. The non-trivial model constants are given by
// their IEEE 754 bits: B0, KHI and KLO lie one unit in the last place below
// the correctly rounded values of sqrt(pi)/2, 4/(3 sqrt(pi)) and
// 1/(3 sqrt(pi)), and the model's results depend on exactly these doubles.
#include <bit>

#include "module_state.h"

namespace dorvel_internal::solver {
namespace {
constexpr double FromBits(uint64_t bits) {
  return std::bit_cast<double>(bits);
}
}  // namespace

const ModelConstants kModelConstants = {
    .H = -0.5,
    .ONE = 1.0,
    .M1 = -1.0,
    .M3 = -3.0,
    .C16 = 16.0,
    .B1 = FromBits(0x3FC3D70A3D70A3D7),   // 0.155 = 31/200
    .B2 = FromBits(0x3FA5D2F1A9FBE76D),   // 0.042625 = 341/8000
    .B0 = FromBits(0x3FEC5BF891B4EF6A),   // sqrt(pi)/2, one ulp low
    .K2 = FromBits(0x3FF20DD750429B6D),   // 2/sqrt(pi)
    .K4 = FromBits(0x40020DD750429B6D),   // 4/sqrt(pi)
    .K16 = FromBits(0x40220DD750429B6D),  // 16/sqrt(pi)
    .KPI = FromBits(0x3FF45F306DC9C883),  // 4/pi
    .KHI = FromBits(0x3FE812746B0379E6),  // 4/(3 sqrt(pi)), one ulp low
    .KLO = FromBits(0x3FC812746B0379E6),  // 1/(3 sqrt(pi)), one ulp low
    .KZ = FromBits(0x3FD8D07B08415414),   // 0.99 normal quantile / 6
};

const SolverConstants kSolverConstants = {
    .first_trial = 0.5,
    .no_secant_result = 10.0,
    .tolerance_bits = 7.0,
    .min_squared_step = FromBits(0x3CB0000000000000),  // 2^-52
    .zero = 0,
    .two = 2,
    .three = 3,
    .ten = 10,
    .six = 6,
};

}  // namespace dorvel_internal::solver
