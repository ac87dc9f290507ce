#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/CalcState.h"
#include "core/Calculate.h"
#include "core/Rate.h"
#include "core/cashflow/Evaluate.h"
#include "core/cashflow/Table.h"

namespace orvanta::doc {

// Where an example appears in the explanation document.
enum class ExampleTopic { Equ, Def, Rat, Payback, Limit };

// One worked example: the selectors and inputs of a case, and the mode it runs in.
struct WorkedExample {
    ExampleTopic topic;
    core::Mode mode;
    core::CalcState state;
};

using core::BaseValue;
using core::Mode;
using core::PayTiming;
using core::SeriesKind;

// The defaults where they make a good example, else values a student can follow by hand.
inline constexpr std::array<WorkedExample, 13> kWorkedExamples{{
    {ExampleTopic::Equ, Mode::ValueConversion, {.PayV = PayTiming::End}},
    {ExampleTopic::Equ, Mode::ValueConversion, {.PayV = PayTiming::Beg}},
    {ExampleTopic::Def,
     Mode::ValueConversion,
     {.S = 100.0f,
      .i = 0.05f,
      .n = 10.0f,
      .Cat = SeriesKind::Def,
      .PayV = PayTiming::End,
      .Val = BaseValue::S}},
    {ExampleTopic::Def,
     Mode::ValueConversion,
     {.S = 100.0f,
      .i = 0.05f,
      .n = 10.0f,
      .Cat = SeriesKind::Def,
      .PayV = PayTiming::Beg,
      .Val = BaseValue::S}},
    {ExampleTopic::Rat,
     Mode::ValueConversion,
     {.Cat = SeriesKind::Rat, .PayV = PayTiming::End, .Val = BaseValue::M}},
    {ExampleTopic::Rat,
     Mode::ValueConversion,
     {.Cat = SeriesKind::Rat, .PayV = PayTiming::Beg, .Val = BaseValue::M}},
    {ExampleTopic::Payback, Mode::PaybackPeriod, {.PayP = PayTiming::End}},
    {ExampleTopic::Payback, Mode::PaybackPeriod, {.PayP = PayTiming::Beg}},
    {ExampleTopic::Limit, Mode::ValueConversion, {.i = 0.0f}},
    {ExampleTopic::Limit, Mode::ValueConversion, {.i = 0.0f, .Cat = SeriesKind::Def}},
    {ExampleTopic::Limit,
     Mode::ValueConversion,
     {.i = 0.03f, .h = 0.03f, .Cat = SeriesKind::Rat, .PayV = PayTiming::End}},
    {ExampleTopic::Limit,
     Mode::ValueConversion,
     {.i = 0.03f, .h = 0.03f, .Cat = SeriesKind::Rat, .PayV = PayTiming::Beg}},
    {ExampleTopic::Limit, Mode::PaybackPeriod, {.i = 0.0f}},
}};

// What Calculate made of an example: the texts it wrote, by field.
struct ExampleResult {
    core::CalcOutcome outcome = core::CalcOutcome::Nothing;
    std::map<core::ResultField, std::string> texts;
};

// Keeps the texts a calculation writes, by field.
class ExampleRecorder : public core::CalcTarget {
public:
    explicit ExampleRecorder(ExampleResult& result) : m_result(result) {}
    void SetFieldText(core::ResultField field, std::string_view text) override
    {
        m_result.texts[field] = std::string(text);
    }
    void ReportNoValue(std::string_view) override {}
    void ReportNote(std::string_view) override {}

private:
    ExampleResult& m_result;
};

inline ExampleResult RunExample(const WorkedExample& example)
{
    ExampleResult result;
    ExampleRecorder recorder(result);
    core::CalcState state = example.state;
    result.outcome = core::Calculate(state, example.mode, recorder);
    return result;
}

// The rate examples: 100 万円 that grows to 200 万円 in 10 years, and 100 万円
// invested for 15 万円 at the end of each of 10 years (in 万円).
inline core::CalcState RateExample(int k)
{
    core::CalcState s;
    s.RCat = SeriesKind::Equ;
    s.RPay = PayTiming::End;
    s.n = 10.0f;
    if (k == 0) {
        s.RKnown = core::KnownPair::PS;
        s.P = 1000000.0f;
        s.S = 2000000.0f;
    } else {
        s.RKnown = core::KnownPair::PM;
        s.P = 100.0f;
        s.M = 15.0f;
    }
    return s;
}

inline ExampleResult RunRateExample(int k)
{
    ExampleResult result;
    ExampleRecorder recorder(result);
    core::CalcState state = RateExample(k);
    result.outcome = core::CalculateRate(state, recorder);
    return result;
}

// The cash-flow example: a plant that costs `cost` now and `repair` more in year `repairYear`,
// earns `income` a year in years 1 … `years`, and costs `removal` to take away in the year
// after. The removal cost turns the sum negative again, which gives it two rates of return.
struct PlantExample {
    int cost = 5000;
    int repair = 800;
    int repairYear = 3;
    int income = 1200;
    int years = 10;
    int removal = 1500;
    std::string_view rate = "0.1";       // every rate of the window, where it pays
    std::string_view otherRate = "0.3";  // where it does not

    // The table as a user types it: equal amounts in a row make one row with its count.
    std::vector<core::cashflow::Row> Rows() const
    {
        using core::cashflow::ReadAmount;
        const auto amount = [](int value) { return ReadAmount(std::to_string(value)).value(); };
        return {{amount(-cost), 1},
                {amount(income), repairYear - 1},
                {amount(income - repair), 1},
                {amount(income), years - repairYear},
                {amount(-removal), 1}};
    }
};

inline core::cashflow::Rates AllRatesAt(std::string_view rate)
{
    const core::cashflow::Decimal r = core::cashflow::ReadRate(rate).value();
    return {r, r, r};
}

}  // namespace orvanta::doc
