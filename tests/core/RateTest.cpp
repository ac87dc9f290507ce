#include "core/Rate.h"
#include "tests/core/RateInputs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/Formula.h"
#include "core/FormulaTable.h"

namespace orvanta::core {
namespace {

using Inputs = test::RateInputs;
using test::StateOf;

struct Recorder : CalcTarget {
    std::map<ResultField, std::string> fields;
    std::vector<std::string> messages;
    std::vector<std::string> notes;
    void SetFieldText(ResultField field, std::string_view text) override
    {
        fields[field] = std::string(text);
    }
    void ReportNoValue(std::string_view message) override { messages.emplace_back(message); }
    void ReportNote(std::string_view message) override { notes.emplace_back(message); }
};

constexpr auto Equ = SeriesKind::Equ;
constexpr auto Def = SeriesKind::Def;
constexpr auto Rat = SeriesKind::Rat;
constexpr auto End = PayTiming::End;
constexpr auto Beg = PayTiming::Beg;
constexpr auto PM = KnownPair::PM;
constexpr auto PS = KnownPair::PS;
constexpr auto MS = KnownPair::MS;

// --- Rates with one value ----------------------------------------------------------------------

struct RateRow {
    const char* name;
    Inputs in;
    float rate;  // the root rounded to single precision, computed independently
};

// The expected rates come from bisection at 80 digits on the closed forms, or
// from the exact root where there is one.
const RateRow kRates[] = {
    // The two spreadsheet examples: one has no answer there, the other a wrong one.
    {"Spreadsheet200PeriodsNegativeRate",
     {Equ, End, PM, 200000, 500, 0, 200, 0},
     -0.006236652843654156f},
    {"Spreadsheet360PeriodsHalfPercent",
     {Equ, End, PM, 93550, 570.3f, 0, 360, 0},
     0.005130049306899309f},
    {"Invest100Receive15For10", {Equ, End, PM, 100, 15, 0, 10, 0}, 0.08144165575504303f},
    {"DoubleIn10Periods", {Equ, End, PS, 1000000, 0, 2000000, 10, 0}, 0.071773461997509f},
    // The root exactly on the midpoint -0.75 + 2^-25: ties to even, -0.75.
    {"ExactMidpointTiesToEven", {Equ, End, PM, 1, 0.25000003f, 0, 1, 0}, -0.75f},
    // P = M n: the root is exactly the zero rate of the limit rows.
    {"RootAtZeroRate", {Equ, End, PM, 10, 1, 0, 10, 0}, 0.0f},
    {"RootAtZeroRateBeg", {Equ, Beg, MS, 0, 1, 10, 10, 0}, 0.0f},
    {"RootAtZeroRateDef", {Def, End, MS, 0, 2, 90, 10, 0}, 0.0f},
    // 等比 with P = A n / (1 + i) at i = h = 0.5: exactly on the h = i row.
    {"RootAtRateEqualToGrowth", {Rat, End, PM, 2, 1.5f, 0, 2, 0.5f}, 0.5f},
    // One period compounding: S = P (1 + i), i = 1.5 exactly.
    {"OnePeriod", {Equ, End, PS, 2, 0, 5, 1, 0}, 1.5f},
    // A tangent root: 4 (y - 1) / y^2 has its maximum 1 at y = 2.
    {"TangentRootCountsOnce", {Rat, End, PM, 1, 4, 0, 2, -2}, 1.0f},
    // S = 6.75, A = 1, n = 3, 1 + h = -3: tangent where y*^2 = S / 3, y* = 1.5.
    {"TangentRootAtASquareRoot", {Rat, End, MS, 0, 1, 6.75f, 3, -4}, 0.5f},
    // 期首 with n below 2^-52: the exponents n, n + 1 compare exactly, not in double.
    {"BeginningTinyPeriods", {Equ, Beg, PM, 2E-20f, 1, 0, 1E-20f, 0}, 3.921553611755371f},
    // 1 + h = 0: (1 + h)^n vanishes and the relation is P = A / (1 + i), for
    // any n, whole, fractional or beyond every exponent range.
    {"ZeroBaseHugePeriods", {Rat, End, PM, 180, 90, 0, 1E+22f, -1}, -0.5f},
    {"ZeroBaseFractionalPeriods", {Rat, End, PM, 100, 110, 0, 2.5f, -1}, 0.1f},
    {"ZeroBaseWholePeriods", {Rat, End, PM, 100, 110, 0, 5, -1}, 0.1f},
    // ... there with the root exactly on the midpoint 2^24 + 1: ties to even.
    {"ZeroBaseMidpointTiesToEven", {Rat, End, PM, 1, 16777218, 0, 2.5f, -1}, 16777216.0f},
    // Beyond every floating-point exponent range: 2^(1/n) - 1 for 10^20 and
    // 10^30 periods, and (1 + h)^n with n log2(1 + h) > 2^62, where
    // P = A (1 - ((1 + h) / (1 + i))^n) / (i - h) leaves i a hair below 0.75.
    {"DoubleOver1E20Periods", {Equ, End, PS, 1, 0, 2, 1E+20f, 0}, 6.931471418400334e-21f},
    {"DoubleOver1E30Periods", {Equ, End, PS, 1, 0, 2, 1E+30f, 0}, 6.931471710810137e-31f},
    {"GrowthBeyondEveryExponentRange", {Rat, End, PM, 4, 1, 0, 1E+19f, 0.5f}, 0.75f},
};

class RateRowTest : public ::testing::TestWithParam<RateRow> {};

TEST_P(RateRowTest, FindsTheCorrectlyRoundedRoot)
{
    const RateRow& row = GetParam();
    const RateRoots roots = SolveRate(StateOf(row.in));
    ASSERT_EQ(roots.status, RateStatus::One);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(roots.i), std::bit_cast<std::uint32_t>(row.rate))
        << roots.i << " expected " << row.rate;
}

INSTANTIATE_TEST_SUITE_P(Rate, RateRowTest, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Every rate of a case with more than one -------------------------------------------------

struct ListedRow {
    const char* name;
    Inputs in;
    std::vector<float> rates;  // ascending, each correctly rounded; empty: every rate fits
};

const ListedRow kListed[] = {
    // (y - 2) / y^2 = 0.1: y = 5 -+ 5 sqrt(0.2) for the float 0.1.
    {"NegativeBaseTwoRates",
     {Rat, End, PM, 0.1f, 1, 0, 2, -3},
     {1.7639319896697998f, 6.236067771911621f}},
    {"NegativeBaseTwoRootsOfTwo",
     {Rat, End, PM, 0.5f, 4, 0, 2, -2},
     {0.17157287895679474f, 5.828427314758301f}},
    // n a hair below 1/2: the minimum next to i = 0, the rates far apart.
    {"GradientBeginningNearHalf", {Def, Beg, PM, 0.1125f, -1, 0, 0.49999997f, 0},
     {-0.730126142501831f, 2.7054359912872314f}},
    {"BothZeroEveryRate", {Def, Beg, PM, 0, 0, 0, 7, 0}, {}},
};

class ListedRateTest : public ::testing::TestWithParam<ListedRow> {};

TEST_P(ListedRateTest, ListsEveryRateRounded)
{
    const ListedRow& row = GetParam();
    const RateRoots roots = SolveRate(StateOf(row.in));
    ASSERT_EQ(roots.status, RateStatus::NotUnique);
    EXPECT_EQ(roots.every, row.rates.empty());
    ASSERT_EQ(roots.rates.size(), row.rates.size());
    for (std::size_t k = 0; k < row.rates.size(); ++k)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(roots.rates[k]),
                  std::bit_cast<std::uint32_t>(row.rates[k]))
            << roots.rates[k] << " expected " << row.rates[k];
}

INSTANTIATE_TEST_SUITE_P(Rate, ListedRateTest, ::testing::ValuesIn(kListed),
                         [](const auto& info) { return std::string(info.param.name); });

// --- None and not unique -----------------------------------------------------------------------

struct StatusRow {
    const char* name;
    Inputs in;
    RateStatus status;
};

const StatusRow kStatuses[] = {
    {"CompoundNoPeriodsEqual", {Equ, End, PS, 3, 0, 3, 0, 0}, RateStatus::NotUnique},
    {"CompoundNoPeriodsDiffer", {Rat, Beg, PS, 3, 0, 4, 0, 0}, RateStatus::None},
    {"BothZeroPM", {Def, Beg, PM, 0, 0, 0, 7, 0}, RateStatus::NotUnique},
    {"BothZeroMS", {Rat, End, MS, 0, 0, 0, 7, 0.1f}, RateStatus::NotUnique},
    {"BothZeroPS", {Equ, Beg, PS, 0, 0, 0, 7, 0}, RateStatus::NotUnique},
    {"GradientOnePeriodZeroP", {Def, End, PM, 0, 5, 0, 1, 0}, RateStatus::NotUnique},
    {"GradientOnePeriodZeroPBeg", {Def, Beg, PM, 0, 5, 0, 1, 0}, RateStatus::NotUnique},
    {"GradientOnePeriodZeroS", {Def, End, MS, 0, 5, 0, 1, 0}, RateStatus::NotUnique},
    {"GradientOnePeriodZeroSBeg", {Def, Beg, MS, 0, 5, 0, 1, 0}, RateStatus::NotUnique},
    {"GradientOnePeriodP", {Def, End, PM, 2, 5, 0, 1, 0}, RateStatus::None},
    {"GradientOnePeriodPBeg", {Def, Beg, PM, 2, 5, 0, 1, 0}, RateStatus::None},
    {"GradientOnePeriodS", {Def, End, MS, 0, 5, 2, 1, 0}, RateStatus::None},
    {"GradientOnePeriodSBeg", {Def, Beg, MS, 0, 5, 2, 1, 0}, RateStatus::None},
    {"NegativeBaseFractionalPeriods", {Rat, End, PM, 1, 1, 0, 2.5f, -2}, RateStatus::None},
    {"NegativeBaseFractionalPeriodsMS", {Rat, Beg, MS, 0, 1, 5, 2.5f, -3}, RateStatus::None},
    // 4 (y - 1) / y^2 = 1/2 at y = 4 -+ 2 sqrt 2: two rates.
    {"NegativeBaseTwoRoots", {Rat, End, PM, 0.5f, 4, 0, 2, -2}, RateStatus::NotUnique},
    {"NegativeBaseAboveTheMaximum", {Rat, End, PM, 2, 4, 0, 2, -2}, RateStatus::None},
    // 等差 期首 below one period: the series falls to a minimum and rises back
    // to 0, so a known P between the minimum and 0 (times U) has two rates.
    {"GradientBeginningFractionalTwoRoots",
     {Def, Beg, PM, 0.05f, -1, 0, 0.5f, 0},
     RateStatus::NotUnique},
    {"GradientBeginningFractionalTwoRootsQuarter",
     {Def, Beg, PM, 0.1f, -2, 0, 0.25f, 0},
     RateStatus::NotUnique},
    {"GradientBeginningFractionalBelowMinimum",
     {Def, Beg, PM, 0.2f, -1, 0, 0.5f, 0},
     RateStatus::None},
    // One float above 1/2 the minimum lies a hair from y = 1, where the cleared relation vanishes.
    {"GradientBeginningMinimumNextToZeroRate",
     {Def, Beg, PM, 0.05f, -1, 0, 0.50000006f, 0},
     RateStatus::NotUnique},
    {"GradientBeginningMinimumNextToZeroRateNone",
     {Def, Beg, PM, 0.2f, -1, 0, 0.49999997f, 0},
     RateStatus::None},
    // Payments that add up to less than nothing, or a sum that cannot grow.
    {"NegativePaymentsPositiveP", {Equ, End, PM, 100, -1, 0, 10, 0}, RateStatus::None},
    {"NoPaymentsPositiveP", {Equ, Beg, PM, 100, 0, 0, 10, 0}, RateStatus::None},
    {"NoPeriodsPositiveS", {Def, End, MS, 0, 1, 5, 0, 0}, RateStatus::None},
    // S = 2 P needs 2^(1/10) - 1 ~ 7 %; 1E+38 times in 1 period lies beyond the range.
    {"RootBeyondSingleRange", {Equ, End, PS, 1e-38f, 0, 3e38f, 1, 0}, RateStatus::None},
    // S just above 0 for P = 1: the rate rounds to -1.
    {"RootRoundsToMinusOne", {Equ, End, PS, 1, 0, 1e-30f, 1, 0}, RateStatus::None},
};

class RateStatusTest : public ::testing::TestWithParam<StatusRow> {};

TEST_P(RateStatusTest, ReportsTheCount)
{
    const StatusRow& row = GetParam();
    EXPECT_EQ(SolveRate(StateOf(row.in)).status, row.status);
}

INSTANTIATE_TEST_SUITE_P(Rate, RateStatusTest, ::testing::ValuesIn(kStatuses),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The clearing against the formula table ----------------------------------------------------

// The cleared relation over its divisor is the relation's formula minus the
// known value: a wrong sign or term in the clearing shows here.
TEST(RateClearing, AgreesWithTheFormulaRows)
{
    std::mt19937 rng(20);
    std::uniform_real_distribution<float> value(0.1f, 10.0f), rate(-0.5f, 0.5f), n(0.2f, 30.0f);
    for (const RateCase& rc : RateCases()) {
        const Formula relation = *Formula::Parse(rc.relation);
        for (int k = 0; k < 200; ++k) {
            Inputs in{rc.cat,     rc.pay,     rc.known, value(rng),
                      value(rng), value(rng), n(rng),   rate(rng)};
            CalcState s = StateOf(in);
            s.i = rate(rng);
            if (std::fabs(s.i) < 1e-3f || std::fabs(s.i - s.h) < 1e-3f) continue;
            const float known = rc.known == KnownPair::MS   ? s.S
                                : rc.known == KnownPair::PM ? s.P
                                                            : s.S;
            const double expected = relation.Evaluate(s) - known;
            const double got = ClearedRelation(s, s.i);
            EXPECT_NEAR(got, expected, 1e-9 * (std::fabs(expected) + std::fabs(known) + 1))
                << rc.relation << " i=" << s.i << " n=" << s.n << " h=" << s.h;
        }
    }
}

// --- CalculateRate -----------------------------------------------------------------------------

TEST(CalculateRate, StoresTheRateAndTheThirdValue)
{
    CalcState s = StateOf({Equ, End, PM, 100, 15, 0, 10, 0});
    Recorder r;
    EXPECT_EQ(CalculateRate(s, r), CalcOutcome::Written);
    EXPECT_EQ(s.i, 0.08144165575504303f);
    // S = 15 ((1 + i)^10 - 1) / i at the stored rate, rounded once.
    EXPECT_EQ(s.S, 218.791748046875f);
    EXPECT_EQ(r.fields.at(ResultField::RateI), "0.08144166");
    EXPECT_EQ(r.fields.at(ResultField::RateS), "218.7917");
    EXPECT_EQ(r.fields.size(), 2u);
    EXPECT_TRUE(r.messages.empty());
}

TEST(CalculateRate, ThirdValueOfEachPair)
{
    {
        // 100 万円 doubles in 10 years: M = P i / (1 - (1 + i)^-n) at the stored i.
        CalcState s = StateOf({Equ, End, PS, 1000000, 0, 2000000, 10, 0});
        Recorder r;
        EXPECT_EQ(CalculateRate(s, r, ","), CalcOutcome::Written);
        EXPECT_EQ(s.M, 143546.921875f);
        EXPECT_EQ(r.fields.at(ResultField::RateI), "0,07177346");
        EXPECT_EQ(r.fields.at(ResultField::RateM), "143546,9");
    }
    {
        // Growth equal to the rate found: P from the h = i row, A n / (1 + i).
        CalcState s = StateOf({Rat, End, MS, 0, 1, 0, 2, 0.5f});
        s.S = 3;  // A n (1 + i)^(n - 1) = 3 at i = 0.5
        Recorder r;
        EXPECT_EQ(CalculateRate(s, r), CalcOutcome::Written);
        EXPECT_EQ(s.i, 0.5f);
        EXPECT_EQ(s.P, 2.0f / 1.5f);
        EXPECT_EQ(r.fields.count(ResultField::RateP), 1u);
    }
    // 1 + h = 0: S = A (1 + i)^(n - 1), at the stored i.
    const struct {
        Inputs in;
        const char *i, *S;
    } zeroBase[] = {
        {{Rat, End, PM, 100, 110, 0, 2.5f, -1}, "0.1", "126.9059"},
        {{Rat, End, PM, 100, 110, 0, 5, -1}, "0.1", "161.051"},
        {{Rat, End, PM, 180, 90, 0, 1E+22f, -1}, "-0.5", "0"},
    };
    for (const auto& row : zeroBase) {
        CalcState s = StateOf(row.in);
        Recorder r;
        EXPECT_EQ(CalculateRate(s, r), CalcOutcome::Written) << row.S;
        EXPECT_EQ(r.fields[ResultField::RateI], row.i);
        EXPECT_EQ(r.fields[ResultField::RateS], row.S);
    }
}

TEST(CalculateRate, RefusalsClearStoreNothingAndSayWhy)
{
    const std::string every = "利率が一つに定まりません。\nどの利率でも成り立ちます。";
    struct Case {
        Inputs in;
        CalcOutcome outcome;
        std::string message;
        ResultField third;
    };
    const Case cases[] = {
        // P = S with no periods, and a series of nothing towards nothing.
        {{Equ, End, PS, 3, 0, 3, 0, 0}, CalcOutcome::NotUnique, every, ResultField::RateM},
        {{Rat, End, MS, 0, 0, 0, 7, 0.1f}, CalcOutcome::NotUnique, every, ResultField::RateP},
        {{Equ, End, PM, 100, -1, 0, 10, 0},
         CalcOutcome::NoValue,
         std::string(kNoValueMessage),
         ResultField::RateS},
        // A rate that rounds to -1, and one beyond the single-precision range.
        {{Equ, End, PS, 1, 0, 1e-30f, 1, 0},
         CalcOutcome::NoValue,
         std::string(kNoValueMessage),
         ResultField::RateM},
        {{Equ, End, PS, 1e-38f, 0, 3e38f, 1, 0},
         CalcOutcome::NoValue,
         std::string(kNoValueMessage),
         ResultField::RateM},
    };
    for (const Case& c : cases) {
        CalcState s = StateOf(c.in);
        const CalcState before = s;
        Recorder r;
        r.fields[ResultField::RateI] = "old";
        r.fields[c.third] = "old";
        EXPECT_EQ(CalculateRate(s, r), c.outcome);
        EXPECT_EQ(s, before);
        EXPECT_EQ(r.fields.at(ResultField::RateI), "");
        EXPECT_EQ(r.fields.at(c.third), "");
        EXPECT_EQ(r.fields.size(), 2u);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], c.message);
        EXPECT_TRUE(r.notes.empty());
    }
}

// One rate whose third value has none: the rate is stored and shown, the
// third field emptied, and the note names that value. Rates computed apart.
TEST(CalculateRate, ARateWithoutItsThirdValueStandsAlone)
{
    struct Case {
        const char* what;
        Inputs in;
        float rate;
        std::string_view text;
        ResultField third;
        std::string_view note;
    };
    const Case cases[] = {
        // S = P (1 + i) for any kind; U of a one-period 等差 series has no value.
        {"Gradient one period",
         {Def, End, PS, 100, 0, 121, 1, 0},
         0.21f,
         "0.21",
         ResultField::RateM,
         kNoPeriodicMessage},
        {"Gradient one period, beginning",
         {Def, Beg, PS, 1, 0, 2, 1, 0},
         1.0f,
         "1",
         ResultField::RateM,
         kNoPeriodicMessage},
        // P (1 + i)^5 = (1 - (1 + i)^-5) / i: i near 1 / P, and S near i^4 overflows.
        {"Rate near 1E+20",
         {Equ, End, PM, 1e-20f, 1, 0, 5, 0},
         1.0000000200408773e+20f,
         "1E+20",
         ResultField::RateS,
         kNoFutureMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalcState s = StateOf(c.in);
        CalcState expected = s;
        expected.i = c.rate;
        Recorder r;
        r.fields[c.third] = "old";
        EXPECT_EQ(CalculateRate(s, r), CalcOutcome::RateOnly);
        EXPECT_EQ(s, expected);  // the rate stored, nothing else
        EXPECT_EQ(r.fields.at(ResultField::RateI), c.text);
        EXPECT_EQ(r.fields.at(c.third), "");
        EXPECT_EQ(r.fields.size(), 2u);
        EXPECT_TRUE(r.messages.empty());
        ASSERT_EQ(r.notes.size(), 1u);
        EXPECT_EQ(r.notes[0], c.note);
    }
}

// The box's second line, from the rates as the solver gives them.
TEST(CalculateRate, TheNotUniqueMessageListsTheRates)
{
    const auto roots = [](std::vector<float> rates, bool every = false) {
        RateRoots r{RateStatus::NotUnique};
        r.rates = std::move(rates);
        r.every = every;
        return r;
    };
    struct Case {
        RateRoots roots;
        std::string_view separator;
        std::string_view message;
    };
    const Case cases[] = {
        {roots({1.7639319896697998f, 6.236067771911621f}), ".",
         "利率が一つに定まりません。\n当てはまる利率は 1.763932 と 6.236068 です。"},
        {roots({-0.5f, 0.25f, 3e10f}), ".",
         "利率が一つに定まりません。\n当てはまる利率は -0.5、0.25 と 3E+10 です。"},
        {roots({-0.25f, 1.5f}), ",",
         "利率が一つに定まりません。\n当てはまる利率は -0,25 と 1,5 です。"},
        {roots({}, true), ".", "利率が一つに定まりません。\nどの利率でも成り立ちます。"},
        // Rates that could not each be rounded: only the first line.
        {roots({}), ".", "利率が一つに定まりません。"},
    };
    for (const Case& c : cases) EXPECT_EQ(NotUniqueMessage(c.roots, c.separator), c.message);
}

// 等比 期末 現価と年価 with P = 0.1, A = 1, n = 2, h = -3: P = (y - 2) / y^2
// at y = 1 + i, so y = 5 -+ sqrt(25 - 10 / P') for the stored P' (computed
// apart at 60 digits).
TEST(CalculateRate, TwoRatesAreListedAndNothingStored)
{
    CalcState s = StateOf({Rat, End, PM, 0.1f, 1, 0, 2, -3});
    const CalcState before = s;
    Recorder r;
    EXPECT_EQ(CalculateRate(s, r), CalcOutcome::NotUnique);
    EXPECT_EQ(s, before);
    EXPECT_EQ(r.fields.at(ResultField::RateI), "");
    EXPECT_EQ(r.fields.at(ResultField::RateS), "");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0],
              "利率が一つに定まりません。\n当てはまる利率は 1.763932 と 6.236068 です。");
}

}  // namespace
}  // namespace orvanta::core
