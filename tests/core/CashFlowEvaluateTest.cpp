// The cash-flow results against a reference of exact rationals of its own:
// NPV and the worths summed period by period from their definitions, the
// paybacks from the running sums, and the rates of return checked by a Sturm
// sequence (or, for one sign change of the amounts, Descartes' rule and the
// exact signs at the rounding midpoints) — a route that shares nothing with
// the piece search it checks.
#include <gtest/gtest.h>
#include <gmp.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/cashflow/Definitions.h"
#include "core/cashflow/Evaluate.h"
#include "core/cashflow/ResultText.h"
#include "tests/reference/ExactRational.h"

namespace {

using namespace orvanta::core::cashflow;
using orvanta::test::Q;

// By its digits: GMP's long is 32 bits on Windows, an amount's digits are up to 15 places.
Q FromInt(std::int64_t n)
{
    Q q;
    mpq_set_str(q.get(), std::to_string(n).c_str(), 10);
    return q;
}

Q Pow10(long e)
{
    Q q;
    mpz_t p;
    mpz_init(p);
    mpz_ui_pow_ui(p, 10, static_cast<unsigned long>(e < 0 ? -e : e));
    if (e >= 0) {
        mpq_set_z(q.get(), p);
    } else {
        mpq_set_ui(q.get(), 1, 1);
        mpz_set(mpq_denref(q.get()), p);
    }
    mpz_clear(p);
    return q;
}

Q Of(const Decimal& d) { return FromInt(d.digits) * Pow10(d.exponent); }

int Cmp(const Q& a, const Q& b) { return mpq_cmp(a.get(), b.get()); }

Q Power(const Q& base, long n)
{
    Q r = FromInt(1);
    for (long k = 0; k < n; ++k) {
        r = r * base;
    }
    return r;
}

// A shown text as its exact value and its significant digits.
struct Shown {
    Q value;
    int digits = 0;
    long decade = 0;  // of the last digit shown
};

Shown Parse(std::string text)
{
    const auto mark = text.find(kMultipleRoot);
    if (mark != std::string::npos) {
        text.erase(mark);
    }
    long exponent = 0;
    const auto e = text.find('E');
    if (e != std::string::npos) {
        exponent = std::stol(text.substr(e + 1));
        text.erase(e);
    }
    const bool negative = !text.empty() && text.front() == '-';
    std::string digits;
    long fraction = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            fraction += point;
        }
    }
    Shown s;
    mpz_t m;
    mpz_init_set_str(m, digits.c_str(), 10);
    mpq_set_z(s.value.get(), m);
    mpz_clear(m);
    s.decade = exponent - fraction;
    s.value = s.value * Pow10(s.decade);
    if (negative) {
        s.value = FromInt(0) - s.value;
    }
    const auto first = digits.find_first_not_of('0');
    s.digits = first == std::string::npos ? 0 : static_cast<int>(digits.size() - first);
    return s;
}

// True when `text` is `exact` correctly rounded to `digits` significant digits,
// ties to even: the text's value lies within half a unit of its last place at
// `digits` digits, and on the even side of an exact tie.
::testing::AssertionResult Rounded(const Q& exact, const std::string& text, int digits)
{
    const Shown s = Parse(text);
    if (text == std::string(kNone)) {
        return ::testing::AssertionFailure() << "なし where a value exists";
    }
    if (exact.IsZero() || s.value.IsZero()) {
        return exact.IsZero() && text == "0" ? ::testing::AssertionSuccess()
                                             : ::testing::AssertionFailure() << text;
    }
    if (s.digits > digits) {
        return ::testing::AssertionFailure() << text << " has more than " << digits << " digits";
    }
    // The decade of the text's leading digit; its unit at `digits` digits.
    Q mag = s.value.Sign() < 0 ? FromInt(0) - s.value : s.value;
    long lead = 0;
    while (Cmp(Pow10(lead + 1), mag) <= 0) ++lead;
    while (Cmp(Pow10(lead), mag) > 0) --lead;
    const Q half = Pow10(lead - digits + 1) * Q(0.5);
    Q err = exact - s.value;
    if (err.Sign() < 0) err = FromInt(0) - err;
    // Just below a power of ten the unit is a tenth as large.
    const bool power = Cmp(mag, Pow10(lead)) == 0;
    const bool below = (exact.Sign() > 0) == (Cmp(exact, s.value) < 0);
    const Q bound = power && below ? half * Q(0.1) : half;
    const int c = Cmp(err, bound);
    if (c < 0) {
        return ::testing::AssertionSuccess();
    }
    if (c == 0) {
        // A tie: the mantissa at `digits` digits must be even.
        Q m = mag / (bound * FromInt(2));
        mpz_t q;
        mpz_init(q);
        mpz_tdiv_q(q, mpq_numref(m.get()), mpq_denref(m.get()));
        const bool even = mpz_even_p(q);
        mpz_clear(q);
        if (even) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << text << " is not the rounded value";
}

// ---- the reference --------------------------------------------------------

std::vector<Row> MakeRows(const std::vector<std::pair<const char*, int>>& cells)
{
    std::vector<Row> rows;
    for (const auto& [amount, count] : cells) {
        const auto a = ReadAmount(amount);
        EXPECT_TRUE(a.has_value()) << amount;
        rows.push_back({a.value_or(Decimal{}), count});
    }
    return rows;
}

std::vector<Q> PeriodAmounts(const std::vector<Row>& rows)
{
    std::vector<Q> c;
    for (const Row& r : rows) {
        for (int k = 0; k < r.count; ++k) c.push_back(Of(r.amount));
    }
    return c;
}

Q Npv(const std::vector<Q>& c, const Q& i)
{
    const Q v = FromInt(1) / (FromInt(1) + i);
    Q sum, w = FromInt(1);
    for (const Q& a : c) {
        sum = sum + a * w;
        w = w * v;
    }
    return sum;
}

// Polynomials in x, ascending, exact.
using Poly = std::vector<Q>;

void Trim(Poly& p)
{
    while (!p.empty() && p.back().IsZero()) p.pop_back();
}

Poly Remainder(Poly a, const Poly& b)
{
    Trim(a);
    while (a.size() >= b.size() && !a.empty()) {
        const Q f = a.back() / b.back();
        const std::size_t shift = a.size() - b.size();
        for (std::size_t k = 0; k < b.size(); ++k) a[k + shift] = a[k + shift] - f * b[k];
        a.pop_back();
        Trim(a);
    }
    return a;
}

Poly Derivative(const Poly& p)
{
    Poly d;
    for (std::size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * FromInt(static_cast<long>(k)));
    return d;
}

Q Eval(const Poly& p, const Q& x)
{
    Q s;
    for (std::size_t k = p.size(); k-- > 0;) s = s * x + p[k];
    return s;
}

std::vector<Poly> Sturm(const Poly& p)
{
    std::vector<Poly> seq{p, Derivative(p)};
    while (seq.back().size() > 1) {
        Poly r = Remainder(seq[seq.size() - 2], seq.back());
        if (r.empty()) break;
        for (Q& q : r) q = FromInt(0) - q;
        seq.push_back(r);
    }
    return seq;
}

int Variations(const std::vector<Poly>& seq, const Q& x)
{
    int v = 0, last = 0;
    for (const Poly& p : seq) {
        const int s = Eval(p, x).Sign();
        if (s != 0) {
            v += last != 0 && s != last;
            last = s;
        }
    }
    return v;
}

// Distinct roots in (a, b].
int Count(const std::vector<Poly>& seq, const Q& a, const Q& b)
{
    return Variations(seq, a) - Variations(seq, b);
}

Poly Gcd(Poly a, Poly b)
{
    Trim(a), Trim(b);
    while (!b.empty()) {
        Poly r = Remainder(a, b);
        a = b;
        b = r;
    }
    return a;
}

int SignChanges(const std::vector<Q>& c)
{
    int v = 0, last = 0;
    for (const Q& a : c) {
        if (a.Sign() != 0) {
            v += last != 0 && a.Sign() != last;
            last = a.Sign();
        }
    }
    return v;
}

// Checks every shown rate: exactly one root between the midpoints beside it
// (on the even side of a tie), none elsewhere, and the multiple mark.
void CheckRates(const std::vector<Row>& rows, const Results& r)
{
    const std::vector<Q> c = PeriodAmounts(rows);
    Poly f(c.begin(), c.end());
    // f(0) = 0 roots are not rates: drop the powers of x.
    while (!f.empty() && f.front().IsZero()) f.erase(f.begin());
    Trim(f);
    ASSERT_FALSE(f.empty());
    const int descartes = SignChanges(c);
    const bool sturm = descartes > 1;
    std::vector<Poly> seq, gseq;
    Q big = FromInt(1);  // beyond every positive root: Cauchy's bound
    for (const Q& a : f) {
        Q q = a / f.back();
        if (q.Sign() < 0) q = FromInt(0) - q;
        big = big + q;
    }
    int total = descartes;
    if (sturm) {
        seq = Sturm(f);
        total = Count(seq, FromInt(0), big);
        const Poly g = Gcd(f, Derivative(f));
        if (g.size() > 1) gseq = Sturm(g);
    }
    ASSERT_EQ(static_cast<int>(r.irr.size()), total) << "rates found";
    Q previous = FromInt(-1);
    for (std::size_t at = 0; at < r.irr.size(); ++at) {
        const RateOfReturn& rate = r.irr[at];
        const Shown s = Parse(rate.text);
        // Rates that got more digits together: a dropped trailing zero hides them.
        int digits = std::max(7, s.digits);
        if (at > 0) digits = std::max(digits, Parse(r.irr[at - 1].text).digits);
        if (at + 1 < r.irr.size()) digits = std::max(digits, Parse(r.irr[at + 1].text).digits);
        Q mag = s.value.Sign() < 0 ? FromInt(0) - s.value : s.value;
        long lead = 0;
        if (!mag.IsZero()) {
            while (Cmp(Pow10(lead + 1), mag) <= 0) ++lead;
            while (Cmp(Pow10(lead), mag) > 0) --lead;
        }
        const Q half = mag.IsZero() ? Pow10(-100) : Pow10(lead - digits + 1) * Q(0.5);
        const Q rLo = s.value - half, rHi = s.value + half;
        EXPECT_GT(Cmp(s.value, previous), 0) << "ascending and distinct: " << rate.text;
        previous = s.value;
        // In x = 1/(1 + r): [xLo, xHi].
        const Q xLo = FromInt(1) / (FromInt(1) + rHi);
        const Q xHi = Cmp(rLo, FromInt(-1)) <= 0 ? big : FromInt(1) / (FromInt(1) + rLo);
        int inside = 0;
        if (sturm) {
            inside = Count(seq, xLo, xHi) + (Eval(f, xLo).IsZero() ? 1 : 0);
        } else {
            inside = Eval(f, xLo).Sign() * Eval(f, xHi).Sign() <= 0 ? 1 : 0;
        }
        EXPECT_EQ(inside, 1) << "one root beside " << rate.text;
        if (Eval(f, xLo).IsZero() || Eval(f, xHi).IsZero()) {
            EXPECT_TRUE(Rounded(Eval(f, xLo).IsZero() ? rHi : rLo, rate.text, digits))
                << "tie to even";
        }
        bool multiple = false;
        if (!gseq.empty()) {
            const Poly& g = gseq.front();
            multiple = Count(gseq, xLo, xHi) + (Eval(g, xLo).IsZero() ? 1 : 0) > 0;
        }
        EXPECT_EQ(rate.multiple, multiple) << rate.text;
        EXPECT_EQ(rate.text.find(kMultipleRoot) != std::string::npos, multiple) << rate.text;
    }
}

// Σ_{c>0} c (1+r)^(N−k) / −Σ_{c<0} c (1+f)^−k.
Q ModifiedRatio(const std::vector<Q>& c, const Q& f, const Q& r)
{
    Q fv, pv;
    const long n = static_cast<long>(c.size()) - 1;
    for (long k = 0; k <= n; ++k) {
        if (c[k].Sign() > 0) fv = fv + c[k] * Power(FromInt(1) + r, n - k);
        if (c[k].Sign() < 0) pv = pv - c[k] / Power(FromInt(1) + f, k);
    }
    return fv / pv;
}

// The payback of the amounts as given: nothing when there is none.
bool Payback(const std::vector<Q>& c, Q& value)
{
    Q before;
    for (std::size_t k = 0; k < c.size(); ++k) {
        const Q now = before + c[k];
        if (k >= 1 && before.Sign() < 0 && now.Sign() >= 0) {
            value = FromInt(static_cast<long>(k) - 1) + (FromInt(0) - before) / c[k];
            return true;
        }
        before = now;
    }
    return false;
}

struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> rows;
    const char* rate;
    int rates;  // the number of rates of return the case is built to have
};

const Case kCases[] = {
    {"one_rate_plant", {{"-5000", 1}, {"1200", 2}, {"400", 1}, {"1200", 7}, {"-1500", 1}}, "0.08", 2},
    {"one_sign_change", {{"-1000", 1}, {"300", 5}}, "0.1", 1},
    {"two_rates_10_20", {{"-100", 1}, {"230", 1}, {"-132", 1}}, "0.1", 2},
    {"three_rates", {{"-1", 1}, {"6", 1}, {"-11", 1}, {"6", 1}}, "0.5", 3},
    {"three_rates_below_zero", {{"-6", 1}, {"11", 1}, {"-6", 1}, {"1", 1}}, "0", 3},
    {"no_rate", {{"-100", 1}, {"50", 1}, {"-100", 1}}, "0.05", 0},
    {"double_root_at_zero", {{"-1", 1}, {"2", 1}, {"-1", 1}}, "0.1", 1},
    {"double_root_at_ten_percent", {{"-1", 1}, {"2.2", 1}, {"-1.21", 1}}, "0.1", 1},
    {"double_and_simple", {{"-1", 1}, {"3.2", 1}, {"-3.41", 1}, {"1.21", 1}}, "0.2", 2},
    {"near_minus_one", {{"-1", 1}, {"0.000001", 1}}, "0.1", 1},
    {"above_1000_percent", {{"1", 1}, {"-12", 1}}, "0.1", 1},
    {"far_above", {{"-0.000001", 1}, {"1E+14", 1}}, "0.1", 1},
    {"fifteen_digits", {{"-123456789012345", 1}, {"98765432109.8765", 2}}, "0.0123456789", 1},
    {"tie_at_midpoint", {{"-1", 1}, {"1.10000005", 1}}, "0.10000005", 1},
    {"tie_at_midpoint_odd", {{"-1", 1}, {"1.10000015", 1}}, "0.1", 1},
    {"all_zero", {{"0", 3}}, "0.1", -1},
    {"single_period", {{"5", 1}}, "0.1", 0},
    {"zero_rate", {{"-300", 1}, {"100", 4}}, "0", 1},
    {"long_run", {{"-100000", 1}, {"1000", 359}}, "0.005", 1},
    {"leading_zeros", {{"0", 2}, {"-100", 1}, {"60", 2}}, "0.03", 1},
    // What the guessing solvers get wrong: the root nearer a guess of 0 lies below zero.
    {"wrong_sign_shape", {{"-1", 1}, {"2.05", 1}, {"-1.04", 1}}, "0.1", 2},
    // Two rates far apart: a guess picks one and stops.
    {"guess_dependent", {{"-100", 1}, {"1000", 1}, {"-1000", 1}}, "0.1", 2},
    // Thirty sign changes: four rates, one of them below 0.
    {"thirty_changes",
     {{"-1", 1}, {"6", 1}, {"-4", 1}, {"2", 1}, {"-7", 1}, {"5", 1}, {"-3", 1}, {"1", 1},
      {"-6", 1}, {"4", 1}, {"-2", 1}, {"7", 1}, {"-5", 1}, {"3", 1}, {"-1", 1}, {"6", 1},
      {"-4", 1}, {"2", 1}, {"-7", 1}, {"5", 1}, {"-3", 1}, {"1", 1}, {"-6", 1}, {"4", 1},
      {"-2", 1}, {"7", 1}, {"-5", 1}, {"3", 1}, {"-1", 1}, {"6", 1}, {"-4", 1}},
     "0.08", -2},
    // A double root that is not rational: −(1 − 2x^5)^2, r = 2^(1/5) − 1.
    {"irrational_double_root", {{"-1", 1}, {"0", 4}, {"4", 1}, {"0", 4}, {"-4", 1}}, "0.1", 1},
    // Beyond the degrees factored first: the piece search on the flow itself.
    {"long_runs_three_changes", {{"-1", 10}, {"3", 20}, {"-2.5", 20}, {"1.2", 25}}, "0.05", -2},
    {"long_double_root_at_zero", {{"-1", 1}, {"0", 34}, {"2", 1}, {"0", 34}, {"-1", 1}}, "0.1", 1},
    // Alternating runs with several sign changes and no rate at all.
    {"many_changes_none", {{"1", 1}, {"-1", 1}, {"1", 1}, {"-1", 1}, {"1", 1}}, "0.1", 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CashFlowEvaluate : public ::testing::TestWithParam<Case> {};

// Every result of rows at one rate against the reference; `rates` is the
// count the flow is built to have (−1: every amount 0, −2: not known ahead).
void CheckAll(const std::vector<Row>& rows, const Rates& given, int rates)
{
    const Decimal& rate = given.rate;
    SCOPED_TRACE(::testing::Message() << "at " << DecimalToText(rate) << ", finance "
                                      << DecimalToText(given.finance) << ", reinvest "
                                      << DecimalToText(given.reinvest));
    const Results r = Evaluate(rows, given);
    const std::vector<Q> c = PeriodAmounts(rows);
    const long n = static_cast<long>(c.size()) - 1;
    const Q i = Of(rate);
    const Q y = FromInt(1) + i;

    const Q npv = Npv(c, i);
    EXPECT_TRUE(Rounded(npv, r.npv, 10)) << "NPV";
    EXPECT_TRUE(Rounded(npv * Power(y, n), r.nfv, 10)) << "future worth";
    if (n == 0) {
        EXPECT_EQ(r.nav, kNone);
    } else {
        const Q nav = i.IsZero() ? npv / FromInt(n)
                                 : npv * i * Power(y, n) / (Power(y, n) - FromInt(1));
        EXPECT_TRUE(Rounded(nav, r.nav, 10)) << "annual worth";
    }

    bool receipts = false, payments = false;
    for (const Q& a : c) {
        receipts = receipts || a.Sign() > 0;
        payments = payments || a.Sign() < 0;
    }
    if (rates == -1) {
        EXPECT_TRUE(r.everyRate);
        EXPECT_TRUE(r.irr.empty());
    } else {
        EXPECT_FALSE(r.everyRate);
        EXPECT_FALSE(r.irrUnproven);
        if (rates >= 0) {
            EXPECT_EQ(static_cast<int>(r.irr.size()), rates);
        }
        CheckRates(rows, r);
        if (r.irr.size() > 1) {
            EXPECT_NE(r.note.find(std::to_string(r.irr.size())), std::string::npos) << r.note;
        }
    }

    if (n == 0 || !receipts || !payments) {
        EXPECT_EQ(r.mirr, kNone);
    } else {
        // m rounds to the text: (1 + lower midpoint)^N < ratio ≤ (1 + upper)^N.
        const Q ratio = ModifiedRatio(c, Of(given.finance), Of(given.reinvest));
        const Shown s = Parse(r.mirr);
        Q mag = s.value.Sign() < 0 ? FromInt(0) - s.value : s.value;
        long lead = 0;
        while (!mag.IsZero() && Cmp(Pow10(lead + 1), mag) <= 0) ++lead;
        while (!mag.IsZero() && Cmp(Pow10(lead), mag) > 0) --lead;
        const Q half = mag.IsZero() ? Pow10(-60) : Pow10(lead - 6) * Q(0.5);
        EXPECT_LE(Cmp(Power(y + s.value - half - i, n), ratio), 0) << r.mirr;
        EXPECT_GE(Cmp(Power(y + s.value + half - i, n), ratio), 0) << r.mirr;
    }

    Q payback;
    if (Payback(c, payback)) {
        EXPECT_TRUE(Rounded(payback, r.payback, 7)) << "payback";
    } else {
        EXPECT_EQ(r.payback, kNone);
    }
    std::vector<Q> discounted;
    Q w = FromInt(1);
    for (const Q& a : c) {
        discounted.push_back(a * w);
        w = w / y;
    }
    if (Payback(discounted, payback)) {
        EXPECT_TRUE(Rounded(payback, r.discPayback, 7)) << "discounted payback";
    } else {
        EXPECT_EQ(r.discPayback, kNone);
    }
    if (!payments) {
        EXPECT_EQ(r.pi, kNone);
    } else {
        Q plus, minus;
        for (const Q& a : discounted) {
            if (a.Sign() > 0) plus = plus + a;
            if (a.Sign() < 0) minus = minus - a;
        }
        EXPECT_TRUE(Rounded(plus / minus, r.pi, 7)) << "index";
    }
    // Every なし has its sentence.
    for (const std::string* t : {&r.nav, &r.mirr, &r.payback, &r.discPayback, &r.pi}) {
        if (*t == kNone) {
            EXPECT_FALSE(r.note.empty());
        }
    }
}

TEST_P(CashFlowEvaluate, MatchesTheExactReference)
{
    const Case& tc = GetParam();
    const Decimal rate = ReadRate(tc.rate).value();
    CheckAll(MakeRows(tc.rows), {rate, rate, rate}, tc.rates);
    // The modified rate with its own two rates.
    CheckAll(MakeRows(tc.rows), {rate, Decimal{5, -2}, Decimal{12, -2}}, tc.rates);
}

INSTANTIATE_TEST_SUITE_P(Cases, CashFlowEvaluate, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Short random flows with runs, at random rates: the same checks, where the
// Sturm sequence sees every sign pattern and the search every shape.
TEST(CashFlowRandom, AgreesWithTheReference)
{
    std::uint64_t state = 20261231;
    const auto next = [&state](long range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long>((state >> 33) % static_cast<std::uint64_t>(range));
    };
    for (int k = 0; k < 300; ++k) {
        std::vector<Row> rows;
        const long count = 2 + next(6);
        for (long r = 0; r < count; ++r) {
            rows.push_back({Decimal{next(19) - 9, static_cast<int>(next(3)) - 1},
                            static_cast<int>(1 + (next(4) == 0 ? next(3) : 0))});
        }
        // Normalised as the reader keeps them: no trailing zero digit.
        for (Row& row : rows) {
            if (row.amount.digits == 0) row.amount.exponent = 0;
            while (row.amount.digits != 0 && row.amount.digits % 10 == 0) {
                row.amount.digits /= 10, ++row.amount.exponent;
            }
        }
        const Decimal rate{next(41) - 10, -2};
        const Decimal finance{next(21), -2}, reinvest{next(21), -2};
        SCOPED_TRACE(k);
        bool zero = true;
        for (const Row& row : rows) zero = zero && row.amount.digits == 0;
        CheckAll(rows, {rate, k % 2 ? rate : finance, k % 3 ? rate : reinvest}, zero ? -1 : -2);
    }
}

// The documented roots themselves, where a case is built around them.
TEST(CashFlowRates, KnownRatesShowAsBuilt)
{
    struct Known {
        std::vector<std::pair<const char*, int>> rows;
        std::vector<std::string> texts;
    };
    const Known known[] = {
        {{{"-100", 1}, {"230", 1}, {"-132", 1}}, {"0.1", "0.2"}},
        {{{"-1", 1}, {"2", 1}, {"-1", 1}}, {"0（重根）"}},
        {{{"-1", 1}, {"6", 1}, {"-11", 1}, {"6", 1}}, {"0", "1", "2"}},
        {{{"-1", 1}, {"1.10000005", 1}}, {"0.1"}},        // a tie, to the even 0.1000000
        {{{"-1", 1}, {"1.10000015", 1}}, {"0.1000002"}},  // a tie, to the even …2
        {{{"1", 1}, {"-12", 1}}, {"11"}},
    };
    for (const Known& k : known) {
        const Decimal ten{1, -1};
        const Results r = Evaluate(MakeRows(k.rows), {ten, ten, ten});
        std::vector<std::string> got;
        for (const auto& rate : r.irr) got.push_back(rate.text);
        EXPECT_EQ(got, k.texts);
    }
}

// Roots closer than the shown digits get more digits until they differ.
TEST(CashFlowRates, CloseRatesGetMoreDigits)
{
    // (1 + r) roots 1.1 and 1.10000001: c = −(y − a)(y − b) scaled.
    const std::vector<Row> rows = MakeRows({{"-1", 1}, {"2.20000001", 1}, {"-1.210000011", 1}});
    const Decimal ten{1, -1};
    const Results r = Evaluate(rows, {ten, ten, ten});
    ASSERT_EQ(r.irr.size(), 2u);
    EXPECT_NE(r.irr[0].text, r.irr[1].text);
    EXPECT_GT(Parse(r.irr[1].text).digits, 7);
    CheckRates(rows, r);
}

// Each result that is なし has the note that the help's table of definitions gives for its
// case, the same sentence that the help reads on from.
TEST(CashFlowNotes, EveryNoneNamesItsCase)
{
    struct NoneCase {
        std::vector<std::pair<const char*, int>> rows;
        std::vector<std::pair<Result, NoneReason>> none;
    };
    const NoneCase cases[] = {
        {{{"100", 1}},
         {{Result::Nav, NoneReason::NoPeriods},
          {Result::Irr, NoneReason::NoRoot},
          {Result::Mirr, NoneReason::NoPeriods},
          {Result::Payback, NoneReason::NeverBelowZero},
          {Result::DiscPayback, NoneReason::DiscNeverBelowZero},
          {Result::Pi, NoneReason::NoPayments}}},
        {{{"-100", 3}},
         {{Result::Irr, NoneReason::NoRoot},
          {Result::Mirr, NoneReason::OneSign},
          {Result::Payback, NoneReason::NeverRecovers},
          {Result::DiscPayback, NoneReason::DiscNeverRecovers}}},
        // Recovered undiscounted only: 105 at 10 % is worth less than 100.
        {{{"-100", 1}, {"105", 1}}, {{Result::DiscPayback, NoneReason::DiscNeverRecovers}}},
    };
    for (const NoneCase& c : cases) {
        const Decimal ten{1, -1};
        const Results r = Evaluate(MakeRows(c.rows), {ten, ten, ten});
        for (const auto& [result, reason] : c.none) {
            const std::string note = NoneNote(result, reason);
            EXPECT_NE(r.note.find(note), std::string::npos) << note << " in " << r.note;
        }
    }
}

// A payback that is followed by a loss again keeps its period and says so, for each
// payback the sums make negative again and for no other.
TEST(CashFlowNotes, APaybackLostAgainIsNoted)
{
    const std::string plain = "回収期間の後で累計が再び負になります。";
    const std::string discounted = "割引回収期間の後で割引後の累計が再び負になります。";
    struct LossCase {
        std::vector<std::pair<const char*, int>> rows;
        bool plainAgain, discountedAgain;
    };
    const LossCase cases[] = {
        // Sums -10, 10, -10; at 10 % -10, 8.18…, -8.34…
        {{{"-10", 1}, {"20", 1}, {"-20", 1}}, true, true},
        // Sums -100, 20, 10: recovered for good, though the last period loses; at 10 %
        // -100, 9.09…, 0.826…
        {{{"-100", 1}, {"120", 1}, {"-10", 1}}, false, false},
        // Sums -100, 20, 0 stay recovered; at 10 % -100, 9.09…, -7.43…
        {{{"-100", 1}, {"120", 1}, {"-20", 1}}, false, true},
    };
    const Decimal ten{1, -1};
    for (const LossCase& c : cases) {
        const Results r = Evaluate(MakeRows(c.rows), {ten, ten, ten});
        EXPECT_NE(r.payback, kNone) << r.note;
        EXPECT_NE(r.discPayback, kNone) << r.note;
        EXPECT_EQ(r.note.find(plain) != std::string::npos, c.plainAgain) << r.note;
        EXPECT_EQ(r.note.find(discounted) != std::string::npos, c.discountedAgain) << r.note;
    }
}

// The rounding itself on rationals chosen for its edges: ties both ways and
// of both signs, a carry into the next decade, far exponents; without the
// exact side a tie is never claimed.
TEST(RoundToDecimal, RationalsAtTheEdges)
{
    namespace ex = orvanta::core::exact;
    struct Edge {
        const char* value;  // p/q
        int digits;
    };
    const Edge edges[] = {
        {"5/2", 1},          {"-5/2", 1},       {"7/2", 1},        {"-7/2", 1},
        {"99999999995/10000000000", 10},       {"-99999999995/10000000000", 10},
        {"1/3", 7},          {"2/3", 7},        {"-1/7", 10},      {"123456785/1000", 8},
        {"1/1000000000000000000000000000000000000000000000000000000000000", 7},
        {"314159265358979323846264338327950288419716939937510582097494459", 10},
        {"0", 7},
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.value);
        ex::Rational q;
        ASSERT_EQ(fmpq_set_str(q, edge.value, 10), 0);
        const ex::BallFunction ball = [&q](slong prec, arb_t out) {
            arb_set_fmpq(out, q, prec);
            return true;
        };
        const ex::ExactCompare exactly = [&q](const fmpq_t t) -> std::optional<int> {
            return fmpq_cmp(q, t);
        };
        const ex::DecimalResult d = ex::RoundToDecimal(ball, edge.digits, exactly);
        ASSERT_EQ(d.kind, ex::Decided::Value);
        Q exact;
        fmpz_get_mpz(mpq_numref(exact.get()), fmpq_numref(q.get()));
        fmpz_get_mpz(mpq_denref(exact.get()), fmpq_denref(q.get()));
        EXPECT_TRUE(Rounded(exact, DecimalResultText(d, edge.digits), edge.digits));
        // The mantissa has exactly `digits` digits (or is 0).
        if (!fmpz_is_zero(d.mantissa)) {
            EXPECT_EQ(fmpz_sizeinbase(d.mantissa, 10) >= static_cast<std::size_t>(edge.digits), true);
        }
        // A tie that binary cannot hold exactly is never told from balls
        // alone: nothing is claimed.
        const bool tie = std::string(edge.value).find("5/") != std::string::npos &&
                         fmpz_sizeinbase(fmpq_denref(q.get()), 2) - 1 !=
                             static_cast<std::size_t>(fmpz_val2(fmpq_denref(q.get())));
        if (tie) {
            EXPECT_EQ(ex::RoundToDecimal(ball, edge.digits).kind, ex::Decided::Unsettled);
        }
    }
}

// The picture's NPV is a double near the exact one, and its range shows every
// rate of return and the given rate, above −1.
TEST(CashFlowProfile, DrawingValuesAndRange)
{
    const std::vector<Row> rows = MakeRows({{"-1", 1}, {"6", 1}, {"-11", 1}, {"6", 1}});
    const std::vector<Q> c = PeriodAmounts(rows);
    for (const double r : {-0.9, -0.5, 0.0, 0.25, 1.5, 3.0, 40.0}) {
        const double exact = mpq_get_d(Npv(c, Q(r)).get());
        EXPECT_NEAR(NpvForDrawing(rows, r), exact, 1e-9 * (1 + std::abs(exact))) << r;
    }
    const Decimal given{5, -2};
    const Results results = Evaluate(rows, {given, given, given});
    for (const double g : {0.05, -0.95, 8.0}) {
        const ProfileRange range = SuggestProfileRange(results, g);
        EXPECT_GT(range.low, -1.0);
        EXPECT_LT(range.low, g);
        EXPECT_GT(range.high, g);
        for (const RateOfReturn& rate : results.irr) {
            EXPECT_LT(range.low, rate.value);
            EXPECT_GT(range.high, rate.value);
        }
    }
}

// The result notation for more than 7 digits follows the same rules.
TEST(CashFlowResultText, PlainAndExponentForms)
{
    struct Row10 {
        slong mantissa;
        slong exponent;
        const char* text;
    };
    const Row10 rows[] = {
        {1234567890, 1, "1.23456789E+10"}, {1234567890, -1, "123456789"},
        {1000000000, -9, "1"},              {-1250000000, -13, "-0.000125"},
        {1000000000, -14, "1E-05"},         {9999999999, 10, "9.999999999E+19"},
    };
    for (const auto& row : rows) {
        orvanta::core::exact::DecimalResult d;
        d.kind = orvanta::core::exact::Decided::Value;
        fmpz_set_si(d.mantissa, row.mantissa);
        d.exponent = row.exponent;
        EXPECT_EQ(DecimalResultText(d, 10), row.text);
    }
}

}  // namespace
