// The results of 計　算. Every amount and rate here is an exact decimal, so
// NPV, the annual and future worths, the paybacks and the index are rational:
// they are computed exactly on integers and rounded once. The modified rate is
// an N-th root of a rational, rounded from balls with an exact tie check; the
// rates of return are proven in Irr.cpp.
#include "core/cashflow/Evaluate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/cashflow/Definitions.h"
#include "core/cashflow/Irr.h"
#include "core/cashflow/ResultText.h"

namespace orvanta::core::cashflow {

using exact::Ball;
using exact::Integer;
using exact::Rational;
using detail::IntFlow;

namespace {

// num/den with den > 0, never reduced: a gcd of numbers of N·log(1 + i) bits
// costs more than everything else, and rounding needs no lowest terms.
struct Quotient {
    Integer num, den;
    Quotient() { fmpz_one(den); }
    void Normalise()
    {
        if (fmpz_sgn(den) < 0) {
            fmpz_neg(num, num), fmpz_neg(den, den);
        }
    }
    // sign(this − t), exactly.
    int Compare(const fmpq_t t) const
    {
        Integer l, r;
        fmpz_mul(l, num, fmpq_denref(t));
        fmpz_mul(r, fmpq_numref(t), den);
        return fmpz_cmp(l, r);
    }
    void Ball(arb_t out, slong prec) const
    {
        arb_set_round_fmpz(out, num, prec + 8);
        arb_div_fmpz(out, out, den, prec);
    }
};

// Times 10^scale.
void ScaleByTen(Quotient& q, long scale)
{
    Integer p;
    fmpz_set_ui(p, 10);
    fmpz_pow_ui(p, p, static_cast<ulong>(scale >= 0 ? scale : -scale));
    fmpz_mul(scale >= 0 ? q.num.get() : q.den.get(), scale >= 0 ? q.num.get() : q.den.get(), p);
}

// A quotient correctly rounded to `digits`, in the result notation.
std::string QuotientText(const Quotient& q, int digits, std::string_view sep)
{
    const exact::BallFunction ball = [&q](slong prec, arb_t out) {
        q.Ball(out, prec);
        return true;
    };
    const exact::ExactCompare exactly = [&q](const fmpq_t t) -> std::optional<int> {
        return q.Compare(t);
    };
    const exact::DecimalResult d = exact::RoundToDecimal(ball, digits, exactly);
    return d.kind == exact::Decided::Value ? DecimalResultText(d, digits, sep)
                                           : std::string(kNone);
}

enum class Part { All, Receipts, Payments };

long RowEnd(const IntFlow& flow, std::size_t r)
{
    return r + 1 < flow.start.size() ? flow.start[r + 1] : flow.last + 1;
}

bool InPart(const fmpz_t c, Part part)
{
    const int s = fmpz_sgn(c);
    return s != 0 && !(part == Part::Receipts && s < 0) && !(part == Part::Payments && s > 0);
}

// Discounting at 1 + i = b/a (a, b > 0 coprime), D = |b − a|·b^N (1 at i = 0).
// The running sum through period j − 1 is W_j·b^(N+1−j)/D with W_j an integer
// (W_j itself at i = 0); a row of n periods of c from period s, with A = a^s,
// takes it to W_(s+n) = W_s·b^n + σ·c·A·(b^n − a^n), σ the sign of b − a.
// Each row costs a few products of a running value by small powers.
class Discount {
public:
    Discount(const fmpq_t onePlusRate, long last) : last_(last)
    {
        fmpz_set(b_, fmpq_numref(onePlusRate));
        fmpz_set(a_, fmpq_denref(onePlusRate));
        flat_ = fmpz_equal(a_, b_);
        if (flat_) {
            fmpz_one(d_);
            return;
        }
        fmpz_sub(gap_, b_, a_);
        sign_ = fmpz_sgn(gap_);
        fmpz_abs(gap_, gap_);
        fmpz_pow_ui(d_, b_, static_cast<ulong>(last));
        fmpz_mul(d_, d_, gap_);
    }

    // The running state at a row's start: W and A = a^s.
    struct State {
        Integer w, a;
        State() { fmpz_one(a); }
    };

    // W after the first n periods of a row of c from the state's start.
    void After(fmpz_t out, const State& at, const fmpz_t c, long n) const
    {
        if (flat_) {
            fmpz_set(out, at.w);
            fmpz_addmul_ui(out, c, static_cast<ulong>(n));
            return;
        }
        Integer bn, an, t;
        fmpz_pow_ui(bn, b_, static_cast<ulong>(n));
        fmpz_pow_ui(an, a_, static_cast<ulong>(n));
        fmpz_sub(t, bn, an);
        fmpz_mul(t, t, at.a);
        fmpz_mul(t, t, c);
        if (sign_ < 0) {
            fmpz_neg(t, t);
        }
        fmpz_mul(out, at.w, bn);
        fmpz_add(out, out, t);
    }

    // The state after the first `count` rows of a part, by halving the rows:
    // products of balanced sizes rather than a growing value times each row.
    State Through(const IntFlow& flow, Part part, std::size_t count) const
    {
        State at;
        if (count > 0) {
            Span all;
            SpanOf(all, flow, part, 0, count);
            fmpz_swap(at.w, all.s);
            fmpz_swap(at.a, all.a);
        }
        return at;
    }

    // v = a/b as a ball.
    void V(arb_t out, slong prec) const
    {
        arb_set_fmpz(out, a_);
        arb_div_fmpz(out, out, b_, prec);
    }

    // (−sum through k − 1) / (c's present value at k), from W_k and a^k:
    // −W_k·b / (c·a^k·|b − a|), or −W_k / c at i = 0.
    void Fraction(Quotient& out, const fmpz_t wk, const fmpz_t c, const fmpz_t ak) const
    {
        fmpz_neg(out.num, wk);
        fmpz_set(out.den, c);
        if (!flat_) {
            fmpz_mul(out.num, out.num, b_);
            fmpz_mul(out.den, out.den, ak);
            fmpz_mul(out.den, out.den, gap_);
        }
        out.Normalise();
    }

    // (1 + i)^N = b^N / a^N.
    void Growth(Quotient& out) const
    {
        fmpz_pow_ui(out.num, b_, static_cast<ulong>(last_));
        fmpz_pow_ui(out.den, a_, static_cast<ulong>(last_));
    }

    // NPV · i(1 + i)^N / ((1 + i)^N − 1) from NPV's numerator over D:
    // numerator / (a·|b^N − a^N|), and numerator / N at i = 0.
    void Annual(Quotient& out, const fmpz_t numerator) const
    {
        fmpz_set(out.num, numerator);
        if (flat_) {
            fmpz_set_si(out.den, last_);
            return;
        }
        Integer an;
        fmpz_pow_ui(out.den, b_, static_cast<ulong>(last_));
        fmpz_pow_ui(an, a_, static_cast<ulong>(last_));
        fmpz_sub(out.den, out.den, an);
        fmpz_abs(out.den, out.den);
        fmpz_mul(out.den, out.den, a_);
    }

    void PowerOfA(fmpz_t out, long k) const
    {
        fmpz_pow_ui(out, a_, static_cast<ulong>(flat_ ? 0 : k));
    }

    const fmpz* D() const { return d_; }
    bool Flat() const { return flat_; }

private:
    // Rows [l, r) from W = 0 and A = 1: their W, and a^n, b^n over their periods.
    struct Span {
        Integer s, a, b;
    };
    void SpanOf(Span& out, const IntFlow& flow, Part part, std::size_t l, std::size_t r) const
    {
        if (r - l == 1) {
            const long n = RowEnd(flow, l) - flow.start[l];
            const bool in = InPart(flow.amount[l], part);
            if (flat_) {
                fmpz_one(out.a), fmpz_one(out.b);
                if (in) {
                    fmpz_mul_si(out.s, flow.amount[l], n);
                }
                return;
            }
            fmpz_pow_ui(out.a, a_, static_cast<ulong>(n));
            fmpz_pow_ui(out.b, b_, static_cast<ulong>(n));
            if (in) {
                fmpz_sub(out.s, out.b, out.a);
                fmpz_mul(out.s, out.s, flow.amount[l]);
                if (sign_ < 0) {
                    fmpz_neg(out.s, out.s);
                }
            }
            return;
        }
        const std::size_t m = l + (r - l) / 2;
        Span right;
        SpanOf(out, flow, part, l, m);
        SpanOf(right, flow, part, m, r);
        fmpz_mul(out.s, out.s, right.b);
        fmpz_addmul(out.s, out.a, right.s);
        fmpz_mul(out.a, out.a, right.a);
        fmpz_mul(out.b, out.b, right.b);
    }

    Integer a_, b_, d_, gap_;
    long last_;
    bool flat_ = false;
    int sign_ = 1;
};

// The present value of a part's rows, times D.
void PresentNumerator(fmpz_t out, const IntFlow& flow, const Discount& d, Part part)
{
    fmpz_set(out, d.Through(flow, part, flow.amount.size()).w);
}

void DecimalToRational(fmpq_t out, const Decimal& d)
{
    Quotient q;
    fmpz_set_si(q.num, d.digits);
    ScaleByTen(q, d.exponent);
    fmpq_set_fmpz_frac(out, q.num, q.den);
}

struct Payback {
    bool found = false;
    bool negativeAgain = false;
    bool everNegative = false;
    Quotient value;
};

// The running sum of a flow discounted by d, row by row, in balls at a fixed
// precision: the sum before the current row and v^s at its start.
class RunningSum {
public:
    RunningSum(const IntFlow& flow, const Discount& d) : flow_(flow), d_(d)
    {
        d.V(v_, kPrec);
        arb_one(vs_);
    }

    // The sign of the sum through the first m periods of row r: the ball's, or
    // the exact one where the ball holds 0.
    int SignThrough(std::size_t r, long m)
    {
        Run(m);
        arb_mul(term_, run_, vs_, kPrec);
        arb_mul_fmpz(term_, term_, flow_.amount[r], kPrec);
        arb_add(term_, term_, sum_, kPrec);
        if (arb_is_positive(term_)) return 1;
        if (arb_is_negative(term_)) return -1;
        Integer w;
        d_.After(w, d_.Through(flow_, Part::All, r), flow_.amount[r], m);
        return fmpz_sgn(w);
    }

    // The least m in [1, n] whose sum through the row's m-th period is not
    // below 0, when the whole row's is not; the sums are monotone within a row.
    long FirstNotBelow(std::size_t r, long n)
    {
        long lo = 1, hi = n;
        while (lo < hi) {
            const long mid = lo + (hi - lo) / 2;
            if (SignThrough(r, mid) >= 0) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    }

    // The sum and v^s past row r of n periods.
    void PassRow(std::size_t r, long n)
    {
        Run(n);
        arb_mul(term_, run_, vs_, kPrec);
        arb_addmul_fmpz(sum_, term_, flow_.amount[r], kPrec);
        if (!d_.Flat()) {
            arb_mul(vs_, vs_, vn_, kPrec);
        }
    }

private:
    static constexpr slong kPrec = 128;

    // run = 1 + v + … + v^(m−1), vn = v^m.
    void Run(long m)
    {
        if (d_.Flat()) {
            arb_set_si(run_, m);
        } else {
            arb_pow_ui(vn_, v_, static_cast<ulong>(m), kPrec);
            arb_sub_ui(run_, vn_, 1, kPrec);
            arb_sub_ui(term_, v_, 1, kPrec);
            arb_div(run_, run_, term_, kPrec);
        }
    }

    const IntFlow& flow_;
    const Discount& d_;
    Ball v_, vs_, sum_, term_, vn_, run_;
};

// The payback inside period k = s + m − 1 of row r, exactly: k − 1 and the
// share of the period's amount that the sum through k − 1 still lacks.
void PaybackInPeriod(Quotient& out, const IntFlow& flow, const Discount& d, std::size_t r, long m)
{
    const fmpz* c = flow.amount[r];
    const long k = flow.start[r] + m - 1;  // the period of the recovery
    const Discount::State at = d.Through(flow, Part::All, r);
    Integer w, ak;
    d.After(w, at, c, m - 1);  // W_k: the sum through k − 1
    d.PowerOfA(ak, k);
    d.Fraction(out, w, c, ak);
    fmpz_addmul_ui(out.num, out.den, static_cast<ulong>(k - 1));
}

// The first k ≥ 1 with the running sum below 0 at k − 1 and not below at k,
// interpolated inside period k. The sums' signs come from balls, exactly where
// a ball holds 0; the payback itself is exact.
Payback FindPayback(const IntFlow& flow, const Discount& d)
{
    Payback p;
    RunningSum sum(flow, d);
    int before = 0;
    for (std::size_t r = 0; r < flow.amount.size(); ++r) {
        const fmpz* c = flow.amount[r];
        const long n = RowEnd(flow, r) - flow.start[r];
        const int end = fmpz_is_zero(c) ? before : sum.SignThrough(r, n);
        if (!p.found && fmpz_sgn(c) > 0 && before < 0 && end >= 0) {
            PaybackInPeriod(p.value, flow, d, r, sum.FirstNotBelow(r, n));
            p.found = true;
        } else if (p.found && end < 0) {
            p.negativeAgain = true;
        }
        if (end < 0) {
            p.everNegative = true;
        }
        sum.PassRow(r, n);
        before = end;
    }
    return p;
}

void Append(std::string& note, std::string_view sentence) { note += sentence; }

// The modified rate: R^(1/N) − 1, with R the future worth of the receipts over
// the present worth of the payments; exactly, m > q when R > (1 + q)^N.
std::string ModifiedRate(const Quotient& ratio, long last, std::string_view sep)
{
    const exact::BallFunction ball = [&ratio, last](slong prec, arb_t out) {
        ratio.Ball(out, prec + 16);
        arb_root_ui(out, out, static_cast<ulong>(last), prec);
        arb_sub_ui(out, out, 1, prec);
        return true;
    };
    const exact::ExactCompare exactly = [&ratio, last](const fmpq_t q) -> std::optional<int> {
        Rational t;
        fmpq_add_si(t, q, 1);
        if (fmpq_sgn(t) <= 0) {
            return 1;
        }
        fmpq_pow_si(t, t, last);
        return ratio.Compare(t);
    };
    const exact::DecimalResult d = exact::RoundToDecimal(ball, kRateDigits, exactly);
    return d.kind == exact::Decided::Value ? DecimalResultText(d, kRateDigits, sep)
                                           : std::string(kNone);
}

// NPV, NFV and NAV at i, from the numerator of all amounts' present worth.
void ShowWorths(Results& out, const IntFlow& flow, const Discount& at, const Integer& all,
                std::string_view sep)
{
    Quotient npv, u;
    fmpz_set(npv.num, all);
    fmpz_set(npv.den, at.D());
    ScaleByTen(npv, flow.scale);
    out.npv = QuotientText(npv, kAmountDigits, sep);
    at.Growth(u);
    fmpz_mul(u.num, u.num, npv.num);
    fmpz_mul(u.den, u.den, npv.den);
    out.nfv = QuotientText(u, kAmountDigits, sep);
    if (flow.last == 0) {
        out.nav = kNone;
        Append(out.note, NoneNote(Result::Nav, NoneReason::NoPeriods));
    } else {
        at.Annual(u, all);
        ScaleByTen(u, flow.scale);
        out.nav = QuotientText(u, kAmountDigits, sep);
    }
}

void ShowRatesOfReturn(Results& out, const IntFlow& flow, std::string_view sep)
{
    const detail::RatesAnswer irr = detail::RatesOfReturn(flow, sep);
    switch (irr.kind) {
    case detail::RatesAnswer::Kind::EveryRate:
        out.everyRate = true;
        Append(out.note, "金額がすべて 0 なので、どの利率でも正味現価は 0 です。");
        break;
    case detail::RatesAnswer::Kind::Unproven:
        out.irrUnproven = true;
        Append(out.note, "内部収益率は計算の上限までに証明できなかったので、表示しません。");
        break;
    case detail::RatesAnswer::Kind::Listed:
        out.irr = irr.rates;
        if (out.irr.empty()) {
            Append(out.note, NoneNote(Result::Irr, NoneReason::NoRoot));
        } else if (out.irr.size() > 1) {
            Append(out.note, "内部収益率が " + std::to_string(out.irr.size()) +
                                 " つあり、投資の良否は利率だけでなく正味現価の図で判断します。");
        }
        break;
    }
}

// The flow's receipts and payments apart, their present worths' numerators at
// i over the discount's D: for the index and the modified rate too.
struct Parts {
    Integer plus, minus;
    bool receipts = false, payments = false;
};

// FV of the receipts over PV of the payments; the 10^scale cancels:
// plus_r·(b_r/a_r)^N·D_f / (D_r·(−minus_f)). The worths at i are reused where
// a rate is i.
void ShowModifiedRate(Results& out, const IntFlow& flow, const Rates& rates, const Parts& at,
                      std::string_view sep)
{
    const long last = flow.last;
    if (last == 0 || !at.receipts || !at.payments) {
        out.mirr = kNone;
        Append(out.note, NoneNote(Result::Mirr,
                                  last == 0 ? NoneReason::NoPeriods : NoneReason::OneSign));
        return;
    }
    Rational f, r;
    DecimalToRational(f, rates.finance);
    fmpq_add_si(f, f, 1);
    DecimalToRational(r, rates.reinvest);
    fmpq_add_si(r, r, 1);
    const Discount reinvest(r, last);
    const Discount finance(f, last);
    Integer fv, pv;
    if (rates.reinvest == rates.rate) {
        fmpz_set(fv, at.plus);
    } else {
        PresentNumerator(fv, flow, reinvest, Part::Receipts);
    }
    if (rates.finance == rates.rate) {
        fmpz_set(pv, at.minus);
    } else {
        PresentNumerator(pv, flow, finance, Part::Payments);
    }
    Quotient u;
    reinvest.Growth(u);
    fmpz_mul(u.num, u.num, fv);
    fmpz_mul(u.num, u.num, finance.D());
    fmpz_mul(u.den, u.den, reinvest.D());
    fmpz_neg(pv, pv);
    fmpz_mul(u.den, u.den, pv);
    out.mirr = ModifiedRate(u, last, sep);
}

// How a payback and its notes are worded: the plain one or the discounted one.
struct PaybackWords {
    Result result;
    std::string_view what, sums;
    NoneReason neverBelow, neverRecovers;
};

void ShowPayback(std::string& text, std::string& note, const IntFlow& flow, const Discount& d,
                 const PaybackWords& words, std::string_view sep)
{
    const Payback p = FindPayback(flow, d);
    if (p.found) {
        text = QuotientText(p.value, kRateDigits, sep);
        if (p.negativeAgain) {
            Append(note, std::string(words.what) + "の後で" + std::string(words.sums) +
                             "が再び負になります。");
        }
    } else {
        text = kNone;
        Append(note, NoneNote(words.result,
                              p.everNegative ? words.neverRecovers : words.neverBelow));
    }
}

// Profitability index: receipts over payments, both at i.
void ShowProfitabilityIndex(Results& out, const Parts& at, std::string_view sep)
{
    if (!at.payments) {
        out.pi = kNone;
        Append(out.note, NoneNote(Result::Pi, NoneReason::NoPayments));
        return;
    }
    Quotient u;
    fmpz_set(u.num, at.plus);
    fmpz_neg(u.den, at.minus);
    out.pi = QuotientText(u, kRateDigits, sep);
}

}  // namespace

std::vector<std::string_view> IrrLines(const Results& r)
{
    if (r.everyRate) return {kEveryRate};
    if (r.irrUnproven) return {};
    if (r.irr.empty()) return {kNone};
    std::vector<std::string_view> lines;
    for (const RateOfReturn& root : r.irr) lines.push_back(root.text);
    return lines;
}

std::vector<Decimal> Flows(const std::vector<Row>& rows)
{
    std::vector<Decimal> flows;
    for (const Row& row : rows) {
        flows.insert(flows.end(), static_cast<std::size_t>(std::max(row.count, 0)), row.amount);
    }
    return flows;
}

Results Evaluate(const std::vector<Row>& rows, const Rates& rates, std::string_view sep)
{
    Results out;
    // No row at all is the one period 0 of nothing.
    const IntFlow flow = detail::ToIntFlow(rows.empty() ? std::vector<Row>{Row{}} : rows);
    const long last = flow.last;
    Parts parts;
    for (const auto& c : flow.amount) {
        parts.receipts = parts.receipts || fmpz_sgn(c) > 0;
        parts.payments = parts.payments || fmpz_sgn(c) < 0;
    }

    Rational y;  // 1 + i
    DecimalToRational(y, rates.rate);
    fmpq_add_si(y, y, 1);
    const Discount at(y, last);

    PresentNumerator(parts.plus, flow, at, Part::Receipts);
    PresentNumerator(parts.minus, flow, at, Part::Payments);
    Integer all;
    fmpz_add(all, parts.plus, parts.minus);
    ShowWorths(out, flow, at, all, sep);
    ShowRatesOfReturn(out, flow, sep);
    ShowModifiedRate(out, flow, rates, parts, sep);
    Rational one;
    fmpq_one(one);
    ShowPayback(out.payback, out.note, flow, Discount(one, last),
                {Result::Payback, "回収期間", "累計", NoneReason::NeverBelowZero,
                 NoneReason::NeverRecovers},
                sep);
    ShowPayback(out.discPayback, out.note, flow, at,
                {Result::DiscPayback, "割引回収期間", "割引後の累計",
                 NoneReason::DiscNeverBelowZero, NoneReason::DiscNeverRecovers},
                sep);
    ShowProfitabilityIndex(out, parts, sep);
    return out;
}

double NpvForDrawing(const std::vector<Row>& rows, double r)
{
    if (!(r > -1)) {
        return std::nan("");
    }
    const double l = std::log1p(r);
    double sum = 0;
    long s = 0;
    for (const Row& row : rows) {
        const double c = static_cast<double>(row.amount.digits) * std::pow(10.0, row.amount.exponent);
        // c · v^s · (1 − v^n)/(1 − v), v = e^−l
        const double n = row.count;
        const double run = l == 0 ? n : std::expm1(-n * l) / std::expm1(-l);
        sum += c * std::exp(-static_cast<double>(s) * l) * run;
        s += row.count;
    }
    return sum;
}

ProfileRange SuggestProfileRange(const Results& results, double givenRate)
{
    double low = givenRate, high = givenRate;
    for (const auto& r : results.irr) {
        low = std::min(low, r.value);
        high = std::max(high, r.value);
    }
    const double margin = std::max(0.05, 0.25 * (high - low));
    ProfileRange range;
    range.high = high + margin;
    // Toward −1 the profile runs off: keep a tenth of the way to it.
    range.low = std::max(low - margin, low - 0.9 * (low + 1));
    return range;
}

}  // namespace orvanta::core::cashflow
