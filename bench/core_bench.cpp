// The calculation core's speed: Calculate for each of the 20 cases with the
// texts it writes, the three number-text conversions, and the rate: each of
// its 18 cases on ordinary inputs, the slowest of a fixed-seed random search,
// and a plain Newton iteration on the same inputs for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Calculate.h"
#include "core/NumberText.h"
#include "core/Rate.h"

namespace {

using namespace orvanta::core;

// Keeps the texts as a window's fields would, so the copies are paid for.
struct FieldTexts : CalcTarget {
    std::array<std::string, 8> fields;
    long noValue = 0;
    void SetFieldText(ResultField field, std::string_view text) override
    {
        fields[static_cast<std::size_t>(field)].assign(text);
    }
    void ReportNoValue(std::string_view) override { ++noValue; }
    void ReportNote(std::string_view) override {}
};

struct Case {
    std::string name;
    Mode mode;
    CalcState state;
};

std::vector<Case> AllCases()
{
    static constexpr const char* kCat[] = {"Equ", "Def", "Rat"};
    static constexpr const char* kPay[] = {"End", "Beg"};
    static constexpr const char* kVal[] = {"P", "M", "S"};
    std::vector<Case> cases;
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 2; ++p) {
            for (int v = 0; v < 3; ++v) {
                CalcState s;  // the start-up defaults as inputs
                s.Cat = static_cast<SeriesKind>(c);
                s.PayV = static_cast<PayTiming>(p);
                s.Val = static_cast<BaseValue>(v);
                cases.push_back({std::string(kCat[c]) + "_" + kPay[p] + "_" + kVal[v],
                                 Mode::ValueConversion, s});
            }
        }
    }
    for (int p = 0; p < 2; ++p) {
        CalcState s;
        s.PayP = static_cast<PayTiming>(p);
        cases.push_back({std::string("Payback_") + kPay[p], Mode::PaybackPeriod, s});
    }
    return cases;
}

// Inputs where double evaluation cannot vouch for its result and the exact
// evaluation decides: tiny rates, h one step from i, huge n.
std::vector<Case> IllConditionedCases()
{
    auto value = [](SeriesKind cat, BaseValue val, float i, float n, float h) {
        CalcState s;
        s.Cat = cat;
        s.Val = val;
        s.i = i;
        s.n = n;
        s.h = h;
        return s;
    };
    CalcState payback;
    payback.i = 1e-15f;
    auto with = [](CalcState s, auto change) {
        change(s);
        return s;
    };
    return {
        // Tiny rates with periods far below 1 or near it: the closed forms
        // cancel to hundreds of bits.
        {"Def_Beg_M_U100_i1.4E-45_n0.5", Mode::ValueConversion,
         with(value(SeriesKind::Def, BaseValue::M, 1.40129846e-45f, 0.5f, 0),
              [](CalcState& s) { s.PayV = PayTiming::Beg; s.U = 100; })},
        {"Def_Beg_M_i7.2E-43_n1.4E-45", Mode::ValueConversion,
         with(value(SeriesKind::Def, BaseValue::M, 7.174648e-43f, 1.401298e-45f, 0),
              [](CalcState& s) { s.PayV = PayTiming::Beg; s.U = 1; })},
        // Rates as a user might type them, h close to i.
        {"Rat_Beg_P_i5.31E-09_h8.49E-09", Mode::ValueConversion,
         with(value(SeriesKind::Rat, BaseValue::P, 5.31e-9f, 62.559f, 8.4912e-9f),
              [](CalcState& s) { s.PayV = PayTiming::Beg; s.P = 372.585f; })},
        // An exact midpoint, settled by exact rationals.
        {"Rat_Beg_M_midpoint", Mode::ValueConversion,
         with(value(SeriesKind::Rat, BaseValue::M, 0.5f, 1, 0.50000006f),
              [](CalcState& s) { s.PayV = PayTiming::Beg; s.A = 14001.1f; })},
        // Powers beyond the multiple precision exponent range.
        {"Rat_S_n1E+20", Mode::ValueConversion,
         with(value(SeriesKind::Rat, BaseValue::S, 0.05f, 1e20f, 0.06f),
              [](CalcState& s) { s.S = 100; })},
        {"Rat_M_opposite_bases_n2470", Mode::ValueConversion,
         with(value(SeriesKind::Rat, BaseValue::M, 0.5f, 2470, -2.5f),
              [](CalcState& s) { s.A = 100; })},
        // Exact answers without multiple precision: 等差 with one period from U,
        // and 期首 payback without an investment.
        {"Def_M_n1", Mode::ValueConversion, value(SeriesKind::Def, BaseValue::M, 0.03f, 1, 0)},
        {"Payback_Beg_C0", Mode::PaybackPeriod, with(CalcState{}, [](CalcState& s) {
             s.PayP = PayTiming::Beg;
             s.C = 0;
         })},

        {"Def_M_i1E-09", Mode::ValueConversion, value(SeriesKind::Def, BaseValue::M, 1e-9f, 10, 0)},
        {"Def_P_i1E-30", Mode::ValueConversion,
         value(SeriesKind::Def, BaseValue::P, 1e-30f, 10, 0)},
        {"Equ_P_i1E-15", Mode::ValueConversion,
         value(SeriesKind::Equ, BaseValue::P, 1e-15f, 10, 0)},
        {"Equ_P_i1E-17_n1E+18", Mode::ValueConversion,
         value(SeriesKind::Equ, BaseValue::P, 1e-17f, 1e18f, 0)},
        {"Rat_M_h_next_to_i", Mode::ValueConversion,
         value(SeriesKind::Rat, BaseValue::M, 1e-6f, 10, 1.00000011e-6f)},
        {"Payback_i1E-15", Mode::PaybackPeriod, payback},
    };
}

// Time per call over a list of calls made in each iteration.
void PerCall(benchmark::State& st, std::size_t calls)
{
    st.counters["per_call"] = benchmark::Counter(
        static_cast<double>(calls),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CalculateOne(benchmark::State& st, const Case& c)
{
    FieldTexts target;
    for (auto _ : st) {
        CalcState state = c.state;  // every call computes from the same inputs
        benchmark::DoNotOptimize(Calculate(state, c.mode, target, "."));
        benchmark::DoNotOptimize(target.fields);
    }
    if (target.noValue) st.SkipWithError("the case gave no value");
}

// Inputs without a value: 等差 with one period from P, which a guard answers
// before any formula runs.
void CalculateNoValue(benchmark::State& st, const Case& c)
{
    FieldTexts target;
    for (auto _ : st) {
        CalcState state = c.state;
        benchmark::DoNotOptimize(Calculate(state, c.mode, target, "."));
    }
    if (target.noValue == 0) st.SkipWithError("the case gave a value");
}

void CalculateAll(benchmark::State& st)
{
    const auto cases = AllCases();
    FieldTexts target;
    for (auto _ : st) {
        for (const Case& c : cases) {
            CalcState state = c.state;
            benchmark::DoNotOptimize(Calculate(state, c.mode, target, "."));
        }
        benchmark::DoNotOptimize(target.fields);
    }
    PerCall(st, cases.size());
}

constexpr float kValues[] = {1.0f,       0.1f,  0.03f,  1.3439163f, 61.39132f, 0.117230505f,
                             12345678.f, 1e-5f, -0.0f,  -2.5f,      123456.7f, 3.4e38f,
                             1.175e-38f, 0.5f,  100.0f, 7.0f};
constexpr std::string_view kTexts[] = {"1",  "0.03",   "-12.5",     " 1.5E+07 ", "１２．５", ".5",
                                       "5.", "+3e-2",  "0.1172305", "1.343916",  "abc",      "1e40",
                                       "",   "　－１", "61.39132",  "1E-05"};

void SingleToTextAll(benchmark::State& st)
{
    for (auto _ : st) {
        for (float v : kValues) benchmark::DoNotOptimize(SingleToText(v, "."));
    }
    PerCall(st, std::size(kValues));
}

void IsNumericTextAll(benchmark::State& st)
{
    for (auto _ : st) {
        for (std::string_view t : kTexts) benchmark::DoNotOptimize(IsNumericText(t, "."));
    }
    PerCall(st, std::size(kTexts));
}

void TextToSingleAll(benchmark::State& st)
{
    std::vector<std::string_view> numbers;
    for (std::string_view t : kTexts) {
        if (IsNumericText(t, ".")) numbers.push_back(t);
    }
    for (auto _ : st) {
        for (std::string_view t : numbers) benchmark::DoNotOptimize(TextToSingle(t, "."));
    }
    PerCall(st, numbers.size());
}

// --- The rate -----------------------------------------------------------------------------------

CalcState RateState(int c, int p, int k, float P, float X, float S, float n, float h)
{
    CalcState s;
    s.RCat = static_cast<SeriesKind>(c);
    s.RPay = static_cast<PayTiming>(p);
    s.RKnown = static_cast<KnownPair>(k);
    s.P = P;
    s.S = S;
    s.Ref(PeriodicQuantity(s.RCat)) = X;
    s.n = n;
    s.h = h;
    return s;
}

// Ordinary inputs: 100 against 15 a period for 10 periods, or against 300 at the end.
std::vector<Case> RateCases()
{
    static constexpr const char* kCat[] = {"Equ", "Def", "Rat"};
    static constexpr const char* kPay[] = {"End", "Beg"};
    static constexpr const char* kKnown[] = {"PM", "PS", "MS"};
    std::vector<Case> cases;
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k)
                cases.push_back({std::string(kCat[c]) + "_" + kPay[p] + "_" + kKnown[k],
                                 Mode::None, RateState(c, p, k, 100, c == 1 ? 3 : 15, 300, 10, 0.02f)});
    return cases;
}

// The random inputs of the search and of the Newton comparison: all 18 cases,
// whole and fractional n, rates from -50 % to 300 %.
std::vector<CalcState> RandomRateInputs(std::size_t count)
{
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<CalcState> inputs;
    while (inputs.size() < count) {
        const int c = static_cast<int>(unit(rng) * 3), p = static_cast<int>(unit(rng) * 2),
                  k = static_cast<int>(unit(rng) * 3);
        float n = static_cast<float>(1 + unit(rng) * 400);
        if (unit(rng) < 0.5) n = std::round(n);
        const float X = static_cast<float>(unit(rng) * 1000);
        const float h = static_cast<float>(unit(rng) * 0.2 - 0.1);
        CalcState s = RateState(c, p, k, static_cast<float>(unit(rng) * 1e5), X,
                                static_cast<float>(unit(rng) * 1e6), n, h);
        inputs.push_back(s);
    }
    return inputs;
}

// Inputs whose root lies exactly at i = 0, at a tiny rate or at an ordinary
// one, with n fractional as often as whole: the known value is the relation's
// other side in double at that rate, so the root lies on or next to it.
std::vector<CalcState> NearZeroRateInputs(std::size_t count)
{
    std::mt19937 rng(20261231);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<CalcState> inputs;
    for (std::size_t k = 0; inputs.size() < count; ++k) {
        const int c = static_cast<int>(k % 3), p = static_cast<int>(k / 3 % 2),
                  known = static_cast<int>(k / 6 % 3);
        float n = static_cast<float>(unit(rng) < 0.5 ? unit(rng) : unit(rng) * 30);
        if (k % 7 == 0) n = std::round(n * 4) / 4;
        const float X = static_cast<float>(unit(rng) * 10 - 2);
        const int tiny = static_cast<int>(unit(rng) * 100);
        const double i0 = k % 4 == 0   ? 0
                          : k % 4 == 1 ? std::ldexp(unit(rng) - 0.5, -tiny)
                                       : unit(rng) - 0.3;
        const float h = static_cast<float>(unit(rng) - 0.5);
        const double y = 1 + i0, yn = std::pow(y, n);
        double f = 0;
        if (c == 0) f = i0 == 0 ? n : (yn - 1) / i0;
        if (c == 1) f = i0 == 0 ? n * (n - 1) / 2 : ((yn - 1) / i0 - n) / i0;
        if (c == 2) f = (std::pow(1.0 + h, n) - yn) / (1 + h - y);
        if (p == 1) f *= y;
        CalcState s = RateState(c, p, known, 3, X, static_cast<float>(3 * yn), n, h);
        if (known == 0) s.P = static_cast<float>(X * f / yn);
        if (known == 2) s.S = static_cast<float>(X * f);
        inputs.push_back(s);
    }
    return inputs;
}

void RateOne(benchmark::State& st, const CalcState& input)
{
    FieldTexts target;
    for (auto _ : st) {
        CalcState state = input;
        benchmark::DoNotOptimize(CalculateRate(state, target, "."));
        benchmark::DoNotOptimize(target.fields);
    }
}

void RateAll(benchmark::State& st, const std::vector<Case>& cases)
{
    FieldTexts target;
    for (auto _ : st) {
        for (const Case& c : cases) {
            CalcState state = c.state;
            benchmark::DoNotOptimize(CalculateRate(state, target, "."));
        }
        benchmark::DoNotOptimize(target.fields);
    }
    PerCall(st, cases.size());
}

// The relation in double, as an iteration evaluates it.
double RelationDouble(const CalcState& s, double i)
{
    const double y = 1 + i, yn = std::pow(y, s.n);
    if (s.RKnown == KnownPair::PS) return s.P * yn - s.S;
    double f = 0;
    switch (s.RCat) {
        case SeriesKind::Equ: f = (yn - 1) / i; break;
        case SeriesKind::Def: f = ((yn - 1) / i - s.n) / i; break;
        case SeriesKind::Rat: {
            const double a = 1 + static_cast<double>(s.h);
            f = (std::pow(a, s.n) - yn) / (a - y);
            break;
        }
    }
    if (s.RPay == PayTiming::Beg) f *= y;
    if (s.RKnown == KnownPair::PM) f /= yn;
    return s.Value(PeriodicQuantity(s.RCat)) * f - (s.RKnown == KnownPair::PM ? s.P : s.S);
}

// The peers' way: Newton from the guess 0.1, at most 20 steps, a step below
// 1E-7 ends it; the derivative by central differences.
std::optional<double> Newton(const CalcState& s)
{
    double i = 0.1;
    for (int k = 0; k < 20; ++k) {
        const double d = 1e-6 * std::max(std::fabs(i), 1e-3);
        const double f = RelationDouble(s, i);
        const double df = (RelationDouble(s, i + d) - RelationDouble(s, i - d)) / (2 * d);
        const double next = i - f / df;
        if (!std::isfinite(next) || next <= -1) return std::nullopt;
        if (std::fabs(next - i) < 1e-7) return next;
        i = next;
    }
    return std::nullopt;
}

void NewtonAll(benchmark::State& st, const std::vector<CalcState>& inputs)
{
    for (auto _ : st) {
        for (const CalcState& s : inputs) benchmark::DoNotOptimize(Newton(s));
    }
    PerCall(st, inputs.size());
    // How Newton fares against the proven answer on the same inputs.
    long failed = 0, wrong = 0, right = 0, none = 0;
    for (const CalcState& s : inputs) {
        const RateRoots exact = SolveRate(s);
        const auto guess = Newton(s);
        if (exact.status != RateStatus::One) {
            ++none;
            if (guess) ++wrong;  // a number where there is none or no single one
            continue;
        }
        if (!guess) {
            ++failed;
        } else if (std::fabs(*guess - exact.i) > 1e-4 * std::max(std::fabs(double{exact.i}), 1e-6)) {
            ++wrong;
        } else {
            ++right;
        }
    }
    st.counters["newton_failed"] = static_cast<double>(failed);
    st.counters["newton_wrong"] = static_cast<double>(wrong);
    st.counters["newton_right"] = static_cast<double>(right);
    st.counters["no_single_rate"] = static_cast<double>(none);
}

void SolveAll(benchmark::State& st, const std::vector<CalcState>& inputs)
{
    for (auto _ : st) {
        for (const CalcState& s : inputs) benchmark::DoNotOptimize(SolveRate(s));
    }
    PerCall(st, inputs.size());
}

// The slowest of the random inputs: each timed as the fastest of 5 calls, so
// that a stray interruption does not pick the input.
CalcState SlowestRate(const std::vector<CalcState>& inputs)
{
    CalcState worst = inputs.front();
    double longest = 0;
    for (const CalcState& s : inputs) {
        double t = HUGE_VAL;
        for (int k = 0; k < 5; ++k) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(SolveRate(s));
            t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (t > longest) {
            longest = t;
            worst = s;
        }
    }
    return worst;
}

std::string Describe(const CalcState& s)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "kind %d timing %d pair %d P=%.7g X=%.7g S=%.7g n=%.7g h=%.7g",
                  static_cast<int>(s.RCat), static_cast<int>(s.RPay), static_cast<int>(s.RKnown),
                  static_cast<double>(s.P), static_cast<double>(s.Value(PeriodicQuantity(s.RCat))),
                  static_cast<double>(s.S), static_cast<double>(s.n), static_cast<double>(s.h));
    return buf;
}

void RateWorst(benchmark::State& st, const CalcState& input)
{
    RateOne(st, input);
    st.SetLabel(Describe(input));
}

}  // namespace

int main(int argc, char** argv)
{
    static const auto cases = AllCases();
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(("Calculate/" + c.name).c_str(), CalculateOne, c);
    }
    benchmark::RegisterBenchmark("Calculate/all_20", CalculateAll);
    static const auto ill = IllConditionedCases();
    for (const Case& c : ill) {
        benchmark::RegisterBenchmark(("CalculateIllConditioned/" + c.name).c_str(), CalculateOne,
                                     c);
    }
    static const auto rates = RateCases();
    for (const Case& c : rates)
        benchmark::RegisterBenchmark(("CalculateRate/" + c.name).c_str(), RateOne, c.state);
    benchmark::RegisterBenchmark("CalculateRate/all_18", RateAll, rates);
    static const auto random = RandomRateInputs(2000);
    static const CalcState worst = SlowestRate(random);
    benchmark::RegisterBenchmark("CalculateRate/slowest_of_2000_random", RateWorst, worst);
    benchmark::RegisterBenchmark("SolveRate/random_2000", SolveAll, random);
    static const auto nearZero = NearZeroRateInputs(3000);
    static const CalcState nearZeroWorst = SlowestRate(nearZero);
    benchmark::RegisterBenchmark("CalculateRate/slowest_of_3000_near_zero", RateWorst,
                                 nearZeroWorst);
    benchmark::RegisterBenchmark("SolveRate/near_zero_3000", SolveAll, nearZero);
    benchmark::RegisterBenchmark("NewtonRate/random_2000", NewtonAll, random);
    static const std::vector<CalcState> ordinary = [] {
        std::vector<CalcState> states;
        for (const Case& c : rates) states.push_back(c.state);
        return states;
    }();
    benchmark::RegisterBenchmark("NewtonRate/all_18", NewtonAll, ordinary);
    // The two examples on which spreadsheets fail: no answer, and a wrong one.
    static const std::vector<CalcState> spreadsheet{RateState(0, 0, 0, 200000, 500, 0, 200, 0),
                                                    RateState(0, 0, 0, 93550, 570.3f, 0, 360, 0)};
    benchmark::RegisterBenchmark("NewtonRate/spreadsheet_examples", NewtonAll, spreadsheet);
    benchmark::RegisterBenchmark("CalculateRate/spreadsheet_examples", SolveAll, spreadsheet);
    // Inputs that the exact machinery decides the hard way: a root exactly at
    // i = 0 with a fractional n, 1 + h = 0 with n beyond every exponent range,
    // 期首 with a tiny n, and 等差 期首 with n a hair below 1/2.
    static const std::vector<std::pair<std::string, CalcState>> hard{
        {"root_at_zero_fractional_n", RateState(1, 0, 2, 0, -0.06302324f, 0.005908429f, 0.25f, 0)},
        {"zero_base_huge_n", RateState(2, 0, 0, 180, 90, 0, 1E+22f, -1)},
        {"beginning_tiny_n", RateState(0, 1, 0, 2E-20f, 1, 0, 1E-20f, 0)},
        {"gradient_near_half", RateState(1, 1, 0, 0.1125f, -1, 0, 0.49999997f, 0)},
        {"two_rates_negative_base", RateState(2, 0, 0, 0.1f, 1, 0, 2, -3)},
    };
    for (const auto& [name, state] : hard)
        benchmark::RegisterBenchmark(("SolveRateHard/" + name).c_str(), SolveAll,
                                     std::vector<CalcState>{state});
    static const Case defOnePeriod = [] {
        CalcState s;
        s.Cat = SeriesKind::Def;
        s.n = 1;
        return Case{"Def_P_n1", Mode::ValueConversion, s};
    }();
    benchmark::RegisterBenchmark("CalculateNoValue/Def_P_n1", CalculateNoValue, defOnePeriod);
    benchmark::RegisterBenchmark("SingleToText", SingleToTextAll);
    benchmark::RegisterBenchmark("IsNumericText", IsNumericTextAll);
    benchmark::RegisterBenchmark("TextToSingle", TextToSingleAll);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
