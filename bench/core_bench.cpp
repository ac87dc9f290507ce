// The calculation core's speed: Calculate for each of the 20 cases with the
// texts it writes, and the three number-text conversions.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Calculate.h"
#include "core/NumberText.h"

namespace {

using namespace orvanta::core;

// Keeps the texts as a window's fields would, so the copies are paid for.
struct FieldTexts : CalcTarget {
    std::array<std::string, 4> fields;
    long noValue = 0;
    void SetFieldText(ResultField field, std::string_view text) override
    {
        fields[static_cast<std::size_t>(field)].assign(text);
    }
    void ReportNoValue(std::string_view) override { ++noValue; }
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
