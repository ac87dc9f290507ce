// The results of 計　算. Every amount and rate here is an exact decimal, so
// NPV, the annual and future worths, the paybacks and the index are rational:
// they are computed exactly on integers and rounded once. The modified rate is
// an N-th root of a rational, rounded from balls with an exact tie check; the
// rates of return are proven in Irr.cpp.
#include "core/cashflow/Evaluate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <arb.h>
#include <flint/fmpq.h>
#include <flint/fmpz.h>

#include "core/cashflow/Irr.h"
#include "core/cashflow/ResultText.h"

namespace orvanta::core::cashflow {

using exact::Ball;
using exact::Integer;
using exact::Rational;
using detail::IntFlow;

namespace {

constexpr int kAmountDigits = 10;
constexpr int kRateDigits = 7;

void DecimalToRational(fmpq_t out, const Decimal& d)
{
    Integer n, p;
    fmpz_set_si(n, d.digits);
    fmpz_set_ui(p, 10);
    fmpz_pow_ui(p, p, static_cast<ulong>(d.exponent >= 0 ? d.exponent : -d.exponent));
    if (d.exponent >= 0) {
        fmpz_mul(n, n, p);
        fmpz_one(p);
    }
    fmpq_set_fmpz_frac(out, n, p);
}

// A rational correctly rounded to `digits`, in the result notation.
std::string RationalText(const fmpq_t q, int digits, std::string_view sep)
{
    const exact::BallFunction ball = [q](slong prec, arb_t out) {
        arb_set_fmpq(out, q, prec);
        return true;
    };
    const exact::ExactCompare exactly = [q](const fmpq_t t) -> std::optional<int> {
        return fmpq_cmp(q, t);
    };
    const exact::DecimalResult d = exact::RoundToDecimal(ball, digits, exactly);
    return d.kind == exact::Decided::Value ? DecimalResultText(d, digits, sep)
                                           : std::string(kNone);
}

// Discounting at 1 + i = b/a (a, b > 0 coprime): the present value of c over
// periods s … e is c·(B(s) − B(e + 1))/D, with B(j) = ±a^j·b^(N+1−j) and
// D = |b − a|·b^N; at i = 0, B(j) = −j and D = 1.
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
        fmpz_sub(d_, b_, a_);
        sign_ = fmpz_sgn(d_);
        fmpz_abs(d_, d_);
        Integer bn;
        fmpz_pow_ui(bn, b_, static_cast<ulong>(last));
        fmpz_mul(d_, d_, bn);
    }

    void B(fmpz_t out, long j) const
    {
        if (flat_) {
            fmpz_set_si(out, -j);
            return;
        }
        Integer t;
        fmpz_pow_ui(out, a_, static_cast<ulong>(j));
        fmpz_pow_ui(t, b_, static_cast<ulong>(last_ + 1 - j));
        fmpz_mul(out, out, t);
        if (sign_ < 0) {
            fmpz_neg(out, out);
        }
    }

    // The present value of 1 at period k, over D.
    void Unit(fmpz_t out, long k) const
    {
        if (flat_) {
            fmpz_one(out);
            return;
        }
        Integer t;
        fmpz_pow_ui(out, a_, static_cast<ulong>(k));
        fmpz_pow_ui(t, b_, static_cast<ulong>(last_ - k));
        fmpz_mul(out, out, t);
        fmpz_sub(t, b_, a_);
        fmpz_abs(t, t);
        fmpz_mul(out, out, t);
    }

    const fmpz* D() const { return d_; }
    bool Flat() const { return flat_; }

private:
    Integer a_, b_, d_;
    long last_;
    bool flat_ = false;
    int sign_ = 1;
};

enum class Part { All, Receipts, Payments };

// Σ c·(B(s) − B(e + 1)) over the rows of a part: the present value times D.
void PresentNumerator(fmpz_t out, const IntFlow& flow, const Discount& d, Part part)
{
    fmpz_zero(out);
    Integer bs, be, t;
    for (std::size_t r = 0; r < flow.amount.size(); ++r) {
        const int s = fmpz_sgn(flow.amount[r]);
        if (s == 0 || (part == Part::Receipts && s < 0) || (part == Part::Payments && s > 0)) {
            continue;
        }
        const long next = r + 1 < flow.start.size() ? flow.start[r + 1] : flow.last + 1;
        d.B(bs, flow.start[r]);
        d.B(be, next);
        fmpz_sub(t, bs, be);
        fmpz_addmul(out, flow.amount[r], t);
    }
}

void ScaleByTen(fmpq_t q, long scale)
{
    Integer p;
    fmpz_set_ui(p, 10);
    fmpz_pow_ui(p, p, static_cast<ulong>(scale >= 0 ? scale : -scale));
    if (scale >= 0) {
        fmpq_mul_fmpz(q, q, p);
    } else {
        fmpq_div_fmpz(q, q, p);
    }
}

// The present value of a part, exactly.
void PresentValue(fmpq_t out, const IntFlow& flow, const Discount& d, Part part)
{
    Integer t;
    PresentNumerator(t, flow, d, part);
    fmpq_set_fmpz_frac(out, t, d.D());
    ScaleByTen(out, flow.scale);
}

// (1 + i)^N exactly.
void Growth(fmpq_t out, const fmpq_t onePlusRate, long last)
{
    fmpq_pow_si(out, onePlusRate, last);
}

struct Payback {
    bool found = false;
    bool negativeAgain = false;
    bool everNegative = false;
    Rational value;
};

// The first k ≥ 1 with the running sum below 0 at k − 1 and not below at k,
// interpolated inside period k; the sums are monotone within a row.
Payback FindPayback(const IntFlow& flow, const Discount& d)
{
    Payback p;
    Integer before, end, bs, bk, t, unit;
    for (std::size_t r = 0; r < flow.amount.size(); ++r) {
        const fmpz* c = flow.amount[r];
        const long s = flow.start[r];
        const long next = r + 1 < flow.start.size() ? flow.start[r + 1] : flow.last + 1;
        d.B(bs, s);
        d.B(t, next);
        fmpz_sub(t, bs, t);
        fmpz_set(end, before);
        fmpz_addmul(end, c, t);
        if (!p.found && fmpz_sgn(c) > 0 && fmpz_sgn(before) < 0 && fmpz_sgn(end) >= 0) {
            // The least k in [s, next − 1] whose sum is not below 0.
            long lo = s, hi = next - 1;
            while (lo < hi) {
                const long mid = lo + (hi - lo) / 2;
                d.B(bk, mid + 1);
                fmpz_sub(t, bs, bk);
                fmpz_mul(t, t, c);
                fmpz_add(t, t, before);
                if (fmpz_sgn(t) >= 0) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            const long k = lo;
            // The sum through k − 1, and the discounted amount of period k.
            d.B(bk, k);
            fmpz_sub(t, bs, bk);
            fmpz_mul(t, t, c);
            fmpz_add(t, t, before);
            fmpz_neg(t, t);
            d.Unit(unit, k);
            fmpz_mul(unit, unit, c);
            fmpq_set_fmpz_frac(p.value, t, unit);
            fmpq_add_si(p.value, p.value, k - 1);
            p.found = true;
        } else if (p.found && fmpz_sgn(end) < 0) {
            p.negativeAgain = true;
        }
        if (fmpz_sgn(end) < 0) {
            p.everNegative = true;
        }
        fmpz_swap(before, end);
    }
    return p;
}

void Append(std::string& note, std::string_view sentence) { note += sentence; }

// The modified rate: R^(1/N) − 1, with R the future worth of the receipts over
// the present worth of the payments; exactly, m > q when R > (1 + q)^N.
std::string ModifiedRate(const fmpq_t ratio, long last, std::string_view sep)
{
    const exact::BallFunction ball = [ratio, last](slong prec, arb_t out) {
        arb_set_fmpq(out, ratio, prec + 16);
        arb_root_ui(out, out, static_cast<ulong>(last), prec);
        arb_sub_ui(out, out, 1, prec);
        return true;
    };
    const exact::ExactCompare exactly = [ratio, last](const fmpq_t q) -> std::optional<int> {
        Rational t;
        fmpq_add_si(t, q, 1);
        if (fmpq_sgn(t) <= 0) {
            return 1;
        }
        fmpq_pow_si(t, t, last);
        return fmpq_cmp(ratio, t);
    };
    const exact::DecimalResult d = exact::RoundToDecimal(ball, kRateDigits, exactly);
    return d.kind == exact::Decided::Value ? DecimalResultText(d, kRateDigits, sep)
                                           : std::string(kNone);
}

}  // namespace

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
    const IntFlow flow = detail::ToIntFlow(rows);
    const long last = flow.last;
    bool receipts = false, payments = false;
    for (const auto& c : flow.amount) {
        receipts = receipts || fmpz_sgn(c) > 0;
        payments = payments || fmpz_sgn(c) < 0;
    }

    Rational y;  // 1 + i
    DecimalToRational(y, rates.rate);
    fmpq_add_si(y, y, 1);
    const Discount at(y, last);

    Rational npv, t, u;
    PresentValue(npv, flow, at, Part::All);
    out.npv = RationalText(npv, kAmountDigits, sep);
    Growth(t, y, last);
    fmpq_mul(u, npv, t);
    out.nfv = RationalText(u, kAmountDigits, sep);
    std::string& note = out.note;
    if (last == 0) {
        out.nav = kNone;
        Append(note, "期間が第 0 期だけなので、正味年価はありません。");
    } else {
        // NPV · i(1 + i)^N / ((1 + i)^N − 1), and NPV / N at i = 0.
        if (at.Flat()) {
            Integer n;
            fmpz_set_si(n, last);
            fmpq_div_fmpz(u, npv, n);
        } else {
            Rational g1, i;
            fmpq_sub_si(g1, t, 1);
            fmpq_sub_si(i, y, 1);
            fmpq_mul(u, npv, i);
            fmpq_mul(u, u, t);
            fmpq_div(u, u, g1);
        }
        out.nav = RationalText(u, kAmountDigits, sep);
    }

    // Rates of return.
    const detail::RatesAnswer irr = detail::RatesOfReturn(flow, sep);
    switch (irr.kind) {
    case detail::RatesAnswer::Kind::EveryRate:
        out.everyRate = true;
        Append(note, "金額がすべて 0 なので、どの利率でも正味現価は 0 です。");
        break;
    case detail::RatesAnswer::Kind::Unproven:
        out.irrUnproven = true;
        Append(note, "内部収益率は計算の上限までに証明できなかったので、表示しません。");
        break;
    case detail::RatesAnswer::Kind::Listed:
        out.irr = irr.rates;
        if (out.irr.empty()) {
            Append(note, "正味現価が 0 になる利率はないので、内部収益率はありません。");
        } else if (out.irr.size() > 1) {
            Append(note, "内部収益率が " + std::to_string(out.irr.size()) +
                             " つあり、投資の良否は利率だけでなく正味現価の図で判断します。");
        }
        break;
    }

    // Modified rate of return.
    if (last == 0 || !receipts || !payments) {
        out.mirr = kNone;
        Append(note, last == 0 ? "期間が第 0 期だけなので、修正内部収益率はありません。"
                               : "受取と支払の両方がないので、修正内部収益率はありません。");
    } else {
        Rational f, r, fv, pv;
        DecimalToRational(f, rates.finance);
        fmpq_add_si(f, f, 1);
        DecimalToRational(r, rates.reinvest);
        fmpq_add_si(r, r, 1);
        const Discount reinvest(r, last);
        PresentValue(fv, flow, reinvest, Part::Receipts);
        Growth(t, r, last);
        fmpq_mul(fv, fv, t);
        const Discount finance(f, last);
        PresentValue(pv, flow, finance, Part::Payments);
        fmpq_neg(pv, pv);
        fmpq_div(u, fv, pv);
        out.mirr = ModifiedRate(u, last, sep);
    }

    // Paybacks.
    const auto payback = [&](const Discount& d, std::string& text, std::string_view what,
                             std::string_view sums) {
        const Payback p = FindPayback(flow, d);
        if (p.found) {
            text = RationalText(p.value, kRateDigits, sep);
            if (p.negativeAgain) {
                Append(note, std::string(what) + "の後で" + std::string(sums) +
                                 "が再び負になります。");
            }
        } else {
            text = kNone;
            Append(note, std::string(sums) +
                             (p.everNegative ? "が 0 以上に戻らないので、" : "が負にならないので、") +
                             std::string(what) + "はありません。");
        }
    };
    Rational one;
    fmpq_one(one);
    payback(Discount(one, last), out.payback, "回収期間", "累計");
    payback(at, out.discPayback, "割引回収期間", "割引後の累計");

    // Profitability index: receipts over payments, both at i.
    if (!payments) {
        out.pi = kNone;
        Append(note, "支払がないので、収益性指数はありません。");
    } else {
        Integer plus, minus;
        PresentNumerator(plus, flow, at, Part::Receipts);
        PresentNumerator(minus, flow, at, Part::Payments);
        fmpz_neg(minus, minus);
        fmpq_set_fmpz_frac(u, plus, minus);
        out.pi = RationalText(u, kRateDigits, sep);
    }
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
