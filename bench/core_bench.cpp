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
    benchmark::RegisterBenchmark("SingleToText", SingleToTextAll);
    benchmark::RegisterBenchmark("IsNumericText", IsNumericTextAll);
    benchmark::RegisterBenchmark("TextToSingle", TextToSingleAll);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
