/*
 * Checks formula texts against numbers. Formula::Parse turns a text such as "S = P + M * n" into
 * an optional Formula, whose Evaluate reads its inputs from a CalcState; the first tests use
 * handwritten texts to pin down reading order, error bound and refusals. The table tests run the
 * same calls over the rows of ValueCases and the payback texts, comparing targets with
 * ExpectedResults and closed forms with their limit forms.
 */
#include "core/Formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "ExpectedResults.h"
#include "core/FormulaTable.h"

namespace orvanta::core {
namespace {

CalcState Sample()
{
    CalcState s;
    s.P = 2.0f;
    s.M = 3.0f;
    s.i = 0.5f;
    s.n = 4.0f;
    s.C = 8.0f;
    s.R = 1.0f;
    return s;
}

TEST(Formula, FollowsTheReadingRules)
{
    struct Row {
        const char* text;
        double expected;
    };
    // P 2, M 3, i 0.5, n 4, C 8, R 1
    const Row rows[] = {
        {"S = P + M * n", 14.0},         // * before +
        {"S = P - M - n", -5.0},         // left to right
        {"S = M / P * n", 6.0},          // left to right, not M / (P * n)
        {"S = P * M ^ P", 18.0},         // ^ before *
        {"S = P ^ -P", 0.25},            // ^ -n
        {"S = (P + 1) ^ (n - P)", 9.0},  // parenthesised exponent
        {"S = M * (1 - (1 + i) ^ -n) / i", 3.0 * (1 - std::pow(1.5, -4.0)) / 0.5},
        {"n = LOG(R / (R - i * C)) / LOG(1 + i)", std::log(1.0 / (1.0 - 4.0)) / std::log(1.5)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto f = Formula::Parse(row.text);
        ASSERT_TRUE(f.has_value());
        const double got = f->Evaluate(Sample());
        // The last row expects NaN: R - i * C is 1 - 0.5 * 8 = -3, so the first LOG gets -1/3. NaN
        // is unequal even to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(row.expected)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            // No tolerance is allowed, so expected values written as expressions follow the
            // formula's own order of operations; another order could differ in the last bit.
            EXPECT_EQ(got, row.expected);
        }
    }
}

// The bound holds where the formula's magnitudes leave the middle of the double
// range: the exact values from the inputs at 2000 bits, computed apart.
TEST(Formula, TheBoundCoversTheErrorAtExtremeMagnitudes)
{
    struct Row {
        const char* text;
        float A, h, i, n;
        double exact;
    };
    const Row rows[] = {
        // (1 + h)^n and (1 + i)^n near 2^471 cancel to 2^428; the divisor passes 2^512.
        {"P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) - (1 + i)) * (1 + i) ^ n)",
         0x1.47ae14p-4f, -0x1.147a98p+47f, 0x1.147a98p+47f, 10, 3.4627918502478758262e-29},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CalcState s;
        s.A = row.A;
        s.h = row.h;
        s.i = row.i;
        s.n = row.n;
        const auto f = Formula::Parse(row.text);
        ASSERT_TRUE(f.has_value());
        const Formula::Bounded b = f->EvaluateBounded(s);
        // The value may miss the exact one, but by no more than the bound reported with it. A NaN
        // in either makes the comparison false and fails the row.
        EXPECT_LE(std::fabs(b.value - row.exact), b.bound) << b.value << " within " << b.bound;
    }
}

TEST(Formula, RefusesMalformedTexts)
{
    for (const char* text : {"", "P", "P =", "= P", "x = P", "P = (M", "P = M)", "P = M +",
                             "P = M $ i", "P = LOG M", "P = M M"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Formula::Parse(text).has_value());
    }
}

TEST(FormulaTable, EveryCaseComputesTheMissingValuesInOrder)
{
    std::set<std::tuple<int, int, int>> seen;
    for (const ValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.step[0]);
        // Comparing addresses shows that the lookup returns this very row; two rows with the same
        // key could not both pass.
        EXPECT_EQ(&FindValueCase(c.cat, c.pay, c.val), &c);
        seen.insert({int(c.cat), int(c.pay), int(c.val)});
        // Timing is not passed on: rows that differ only in pay must solve for the same two
        // quantities, in the same order.
        const std::vector<CaseResult> expected = test::ExpectedResults(c.cat, c.val);
        for (int s = 0; s < 2; ++s) {
            const auto closed = Formula::Parse(c.step[s]);
            const auto limit = Formula::Parse(c.limit[s]);
            ASSERT_TRUE(closed && limit);
            EXPECT_EQ(closed->Target(), expected.at(s).quantity);
            EXPECT_EQ(limit->Target(), closed->Target());
        }
    }
    EXPECT_EQ(seen.size(), 18u);
    for (auto pay : {PayTiming::End, PayTiming::Beg}) {
        const auto f = Formula::Parse(PaybackFormula(pay));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Target(), Quantity::n);
    }
    ASSERT_TRUE(Formula::Parse(PaybackLimitFormula()));
}

// The limit forms must be what the closed forms tend to as the rate (or, for
// 等比, the difference of h and i) goes to zero.
TEST(FormulaTable, LimitFormsAreTheLimitsOfTheClosedForms)
{
    for (const ValueCase& c : ValueCases()) {
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(c.step[s]);
            CalcState at;
            at.P = 100.0f;
            at.S = 150.0f;
            at.M = 7.0f;
            at.U = 2.0f;
            at.A = 9.0f;
            at.n = 7.5f;
            CalcState near = at;
            if (c.cat == SeriesKind::Rat) {
                // Both rates stay at 0.04 so that only their difference vanishes, the quantity
                // that such closed forms divide by.
                at.i = at.h = 0.04f;
                near.i = 0.04f;
                near.h = 0.04f + 1e-5f;
            } else {
                at.i = 0.0f;
                near.i = 1e-5f;
            }
            const double limit = Formula::Parse(c.limit[s])->Evaluate(at);
            const double closed = Formula::Parse(c.step[s])->Evaluate(near);
            // The ratio makes the tolerance relative, whatever the size of the result. A step of
            // 1e-5 moves (1 + i)^7.5 from 1 to about 1.000075, well inside 1e-3.
            EXPECT_NEAR(closed / limit, 1.0, 1e-3) << closed << " vs " << limit;
        }
    }
    CalcState at;
    at.i = 0.0f;
    CalcState near = at;
    near.i = 1e-6f;
    // The limit text takes no timing, so the End and Beg forms must both approach this one value.
    const double limit = Formula::Parse(PaybackLimitFormula())->Evaluate(at);
    for (auto pay : {PayTiming::End, PayTiming::Beg}) {
        EXPECT_NEAR(Formula::Parse(PaybackFormula(pay))->Evaluate(near) / limit, 1.0, 1e-3);
    }
}

}  // namespace
}  // namespace orvanta::core
