#pragma once

#include <cstdint>
#include <string_view>

namespace orvanta::core {

// Selector codes; their numeric values index the help tables.
enum class SeriesKind : std::int16_t { Equ = 0, Def = 1, Rat = 2 };
enum class PayTiming : std::int16_t { End = 0, Beg = 1 };
enum class BaseValue : std::int16_t { P = 0, M = 1, S = 2 };
// The two known values of a rate: 現価と年価, 現価と終価, 年価と終価.
enum class KnownPair : std::int16_t { PM = 0, PS = 1, MS = 2 };

// A quantity of CalcState, as the formulas name it.
enum class Quantity { P, S, M, U, A, i, h, n, C, R };

// The one mapping from a series kind to its periodic quantity.
constexpr Quantity PeriodicQuantity(SeriesKind cat)
{
    return cat == SeriesKind::Equ   ? Quantity::M
           : cat == SeriesKind::Def ? Quantity::U
                                    : Quantity::A;
}

// The letter of a quantity, as the formulas and the windows show it.
constexpr std::string_view QuantityName(Quantity q)
{
    constexpr std::string_view kNames[] = {"P", "S", "M", "U", "A", "i", "h", "n", "C", "R"};
    return kNames[static_cast<int>(q)];
}

// The one record of quantities and selectors. The member initialisers are the
// start-up defaults; a decimal default is the nearest single-precision value.
struct CalcState {
    float P = 1.0f;   // 現価
    float S = 2.0f;   // 終価
    float M = 0.1f;   // 等価年価
    float U = 0.05f;  // 等差年価
    float A = 0.08f;  // 等比年価
    float i = 0.03f;  // 利率
    float h = 0.02f;  // 変動率
    float n = 10.0f;  // 期間 / 回収期間
    float C = 3.0f;   // 投資
    float R = 0.3f;   // 報収
    SeriesKind Cat = SeriesKind::Equ;
    PayTiming PayV = PayTiming::End;
    PayTiming PayP = PayTiming::End;
    BaseValue Val = BaseValue::P;
    SeriesKind RCat = SeriesKind::Equ;  // the rate window's own selectors
    PayTiming RPay = PayTiming::End;
    KnownPair RKnown = KnownPair::PM;

    float& Ref(Quantity q)
    {
        float* const fields[] = {&P, &S, &M, &U, &A, &i, &h, &n, &C, &R};
        return *fields[static_cast<int>(q)];
    }
    float Value(Quantity q) const { return const_cast<CalcState*>(this)->Ref(q); }

    // The periodic value of the current series kind.
    float& Periodic() { return Ref(PeriodicQuantity(Cat)); }
    float Periodic() const { return Value(PeriodicQuantity(Cat)); }

    bool operator==(const CalcState&) const = default;
};

}  // namespace orvanta::core
