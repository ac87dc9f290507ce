#include "core/exact/Exact.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace orvanta::core::exact {
namespace {

// A rational (sum of m 2^e) / d, given to the rounding as balls of the
// working precision: rounded to it, or also widened by 2^-precision of the
// value so that no precision ever gives a point (as a transcendental step
// would), with or without its exact comparison.
struct Term {
    std::int64_t m;
    slong e;
};
struct RoundRow {
    const char* name;
    std::vector<Term> terms;
    std::int64_t d;
    bool widen, compare;
    Decided kind;
    float want;  // for Value, compared bit for bit (a zero with its sign)
};

constexpr float kMax = FLT_MAX;

// clang-format off
const RoundRow kRows[] = {
    // Ties to even at 1: the lower neighbour even, then the upper.
    {"TieBelowEvenOne", {{1, 0}, {1, -24}}, 1, true, true, Decided::Value, 1.0f},
    {"TieAboveEvenUpper", {{1, 0}, {3, -24}}, 1, true, true, Decided::Value, 1.0f + 0x1p-22f},
    {"JustAboveTie", {{1, 0}, {1, -24}, {1, -300}}, 1, true, false, Decided::Value, 1.0f + 0x1p-23f},
    {"JustBelowTie", {{1, 0}, {1, -24}, {-1, -300}}, 1, true, false, Decided::Value, 1.0f},
    {"PointOnTieNeedsNoComparison", {{1, 0}, {1, -24}}, 1, false, false, Decided::Value, 1.0f},
    {"WideTieWithoutComparisonClaimsNothing", {{1, 0}, {1, -24}}, 1, true, false, Decided::Unsettled, 0},
    {"NearestThird", {{1, 0}}, 3, true, false, Decided::Value, 1.0f / 3.0f},
    // Subnormals on the float grid: its ties, and 2^-150 between 0 and the least.
    {"SubnormalThirds", {{1, -146}}, 3, true, false, Decided::Value, 3 * 0x1p-149f},
    {"SubnormalTieToEven", {{3, -150}}, 1, true, true, Decided::Value, 0x1p-148f},
    {"HalfLeastSubnormalToZero", {{1, -150}}, 1, true, true, Decided::Value, 0.0f},
    {"AboveHalfLeastSubnormal", {{1, -150}, {1, -400}}, 1, true, false, Decided::Value, 0x1p-149f},
    {"NegativeHalfLeastSubnormalToMinusZero", {{-1, -150}}, 1, true, true, Decided::Value, -0.0f},
    {"NegativeTinyToMinusZero", {{-1, -2000}}, 1, true, false, Decided::Value, -0.0f},
    {"ExactZeroIsPositive", {{0, 0}}, 1, false, false, Decided::Value, 0.0f},
    {"LargeExponentBeyondDouble", {{1, -5000}}, 1, true, false, Decided::Value, 0.0f},
    // The overflow edge: FLT_MAX + 2^103 is the tie with 2^128, which is odd's other side.
    {"BelowOverflowEdge", {{(1 << 24) - 1, 104}, {1, 103}, {-1, 0}}, 1, true, false, Decided::Value, kMax},
    {"OnOverflowEdge", {{(1 << 24) - 1, 104}, {1, 103}}, 1, true, true, Decided::NoValue, 0},
    {"NegativeOnOverflowEdge", {{-((1 << 24) - 1), 104}, {-1, 103}}, 1, true, true, Decided::NoValue, 0},
    {"FarBeyondTheRange", {{1, 100000}}, 1, true, false, Decided::NoValue, 0},
};
// clang-format on

class RoundToSingleTest : public ::testing::TestWithParam<RoundRow> {};

TEST_P(RoundToSingleTest, RoundsTheExactValue)
{
    const RoundRow& row = GetParam();
    Rational value, term;
    for (const Term& t : row.terms) {
        fmpq_set_si(term, t.m, 1);
        if (t.e >= 0)
            fmpq_mul_2exp(term, term, static_cast<flint_bitcnt_t>(t.e));
        else
            fmpq_div_2exp(term, term, static_cast<flint_bitcnt_t>(-t.e));
        fmpq_add(value, value, term);
    }
    fmpq_set_si(term, row.d, 1);
    fmpq_div(value, value, term);
    Ball scale;
    arb_set_fmpq(scale, value, 64);
    const slong order = arf_abs_bound_lt_2exp_si(arb_midref(scale.get()));  // |value| < 2^order
    const BallFunction ball = [&](slong precision, arb_t out) {
        arb_set_fmpq(out, value, precision);
        if (row.widen) arb_add_error_2exp_si(out, order - precision);
        return true;
    };
    ExactCompare compare;
    if (row.compare)
        compare = [&](const fmpq_t q) -> std::optional<int> { return fmpq_cmp(value, q); };
    const SingleResult got = RoundToSingle(ball, compare);
    ASSERT_EQ(static_cast<int>(got.kind), static_cast<int>(row.kind));
    if (row.kind == Decided::Value) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(row.want))
            << got.value << " against " << row.want;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundToSingleTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoundToSingle, NoValueFromTheQuantityStands)
{
    const BallFunction none = [](slong, arb_t) { return false; };
    EXPECT_EQ(static_cast<int>(RoundToSingle(none).kind), static_cast<int>(Decided::NoValue));
}

}  // namespace
}  // namespace orvanta::core::exact

namespace orvanta::core::exact {
namespace {

// 1 + 2^-24 + 2^-1500, given as balls that always keep a radius: only some
// 1500 bits show which side of the tie it lies on.
TEST(RoundToSingle, ClaimsNothingBeyondItsPrecisionBound)
{
    Rational value, t;
    fmpq_set_si(value, 1, 1);
    fmpq_set_si(t, 1, 1);
    fmpq_div_2exp(t, t, 24);
    fmpq_add(value, value, t);
    fmpq_set_si(t, 1, 1);
    fmpq_div_2exp(t, t, 1500);
    fmpq_add(value, value, t);
    const BallFunction ball = [&](slong precision, arb_t out) {
        arb_set_fmpq(out, value, precision);
        arb_add_error_2exp_si(out, -precision);
        return true;
    };
    const SingleResult far = RoundToSingle(ball);
    ASSERT_EQ(static_cast<int>(far.kind), static_cast<int>(Decided::Value));
    EXPECT_EQ(far.value, 1.0f + 0x1p-23f);
    EXPECT_EQ(static_cast<int>(RoundToSingle(ball, {}, 1024).kind),
              static_cast<int>(Decided::Unsettled));
    // An exact comparison that cannot tell leaves it unsettled too, never guessed.
    const ExactCompare unknown = [](const fmpq_t) { return std::optional<int>(); };
    EXPECT_EQ(static_cast<int>(RoundToSingle(ball, unknown, 1024).kind),
              static_cast<int>(Decided::Unsettled));
}

}  // namespace
}  // namespace orvanta::core::exact
