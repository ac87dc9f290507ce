/*
 * Keeps the conversion formulas as constant texts, derives the rate cases from them at compile
 * time, and hands out compiled forms built on first request. Lookups turn the kind, timing and
 * selector into one index through CaseIndex, which aborts on a value out of range. The rate rows
 * hold views of the same texts, so an edit to a conversion row also changes the rate cases that
 * use it. Compiled formulas live in function-local statics, each filled once and then only read,
 * so the returned references stay valid while the program runs.
 */
#include "core/FormulaTable.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace orvanta::core {
namespace {

// Cat outermost, then PayV, then Val, as the help tables are filled.
// clang-format off
constexpr std::array<ValueCase, kValueCaseCount> kValueCases{{
    {SeriesKind::Equ, PayTiming::End, BaseValue::P,
     {"M = P * i / (1 - (1 + i) ^ -n)",
      "S = M * ((1 + i) ^ n - 1) / i"},
     {"M = P / n", "S = M * n"}},
    {SeriesKind::Equ, PayTiming::End, BaseValue::M,
     {"P = M * (1 - (1 + i) ^ -n) / i",
      "S = M * ((1 + i) ^ n - 1) / i"},
     {"P = M * n", "S = M * n"}},
    {SeriesKind::Equ, PayTiming::End, BaseValue::S,
     {"M = S * i / ((1 + i) ^ n - 1)",
      "P = M * (1 - (1 + i) ^ -n) / i"},
     {"M = S / n", "P = M * n"}},
    {SeriesKind::Equ, PayTiming::Beg, BaseValue::P,
     {"M = P * i / ((1 - (1 + i) ^ -n) * (1 + i))",
      "S = M * (((1 + i) ^ n - 1) * (1 + i)) / i"},
     {"M = P / n", "S = M * n"}},
    {SeriesKind::Equ, PayTiming::Beg, BaseValue::M,
     {"P = M * ((1 - (1 + i) ^ -n) * (1 + i)) / i",
      "S = M * (((1 + i) ^ n - 1) * (1 + i)) / i"},
     {"P = M * n", "S = M * n"}},
    {SeriesKind::Equ, PayTiming::Beg, BaseValue::S,
     {"M = S * i / (((1 + i) ^ n - 1) * (1 + i))",
      "P = M * ((1 - (1 + i) ^ -n) * (1 + i)) / i"},
     {"M = S / n", "P = M * n"}},
    {SeriesKind::Def, PayTiming::End, BaseValue::P,
     {"U = P * (i * (1 + i) ^ n) / ((((1 + i) ^ n - 1) / i) - n)",
      "S = U * ((((1 + i) ^ n - 1) / i) - n) / i"},
     {"U = P * 2 / (n * (n - 1))", "S = U * n * (n - 1) / 2"}},
    {SeriesKind::Def, PayTiming::End, BaseValue::M,
     {"P = U * ((((1 + i) ^ n - 1) / i) - n) / (i * (1 + i) ^ n)",
      "S = U * ((((1 + i) ^ n - 1) / i) - n) / i"},
     {"P = U * n * (n - 1) / 2", "S = U * n * (n - 1) / 2"}},
    {SeriesKind::Def, PayTiming::End, BaseValue::S,
     {"U = S * i / ((((1 + i) ^ n - 1) / i) - n)",
      "P = U * ((((1 + i) ^ n - 1) / i) - n) / (i * (1 + i) ^ n)"},
     {"U = S * 2 / (n * (n - 1))", "P = U * n * (n - 1) / 2"}},
    {SeriesKind::Def, PayTiming::Beg, BaseValue::P,
     {"U = P * (i * (1 + i) ^ n) / (((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) - i * n)",
      "S = U * ((((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) / i) - n)"},
     {"U = P * 2 / (n * (n - 1))", "S = U * n * (n - 1) / 2"}},
    {SeriesKind::Def, PayTiming::Beg, BaseValue::M,
     {"P = U * (((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) / (i * (1 + i) ^ n) - (n / (1 + i) ^ n))",
      "S = U * ((((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) / i) - n)"},
     {"P = U * n * (n - 1) / 2", "S = U * n * (n - 1) / 2"}},
    {SeriesKind::Def, PayTiming::Beg, BaseValue::S,
     {"U = S * i / (((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) - i * n)",
      "P = U * (((((1 + i) ^ (n + 1) - 1) / i) - (n + 1)) / (i * (1 + i) ^ n) - (n / (1 + i) ^ n))"},
     {"U = S * 2 / (n * (n - 1))", "P = U * n * (n - 1) / 2"}},
    {SeriesKind::Rat, PayTiming::End, BaseValue::P,
     {"A = P * (((1 + h) - (1 + i)) * (1 + i) ^ n) / ((1 + h) ^ n - (1 + i) ^ n)",
      "S = A * ((1 + h) ^ n - (1 + i) ^ n) / ((1 + h) - (1 + i))"},
     {"A = P * (1 + i) / n", "S = A * n * (1 + i) ^ (n - 1)"}},
    {SeriesKind::Rat, PayTiming::End, BaseValue::M,
     {"P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) - (1 + i)) * (1 + i) ^ n)",
      "S = A * ((1 + h) ^ n - (1 + i) ^ n) / ((1 + h) - (1 + i))"},
     {"P = A * n / (1 + i)", "S = A * n * (1 + i) ^ (n - 1)"}},
    {SeriesKind::Rat, PayTiming::End, BaseValue::S,
     {"A = S * ((1 + h) - (1 + i)) / ((1 + h) ^ n - (1 + i) ^ n)",
      "P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) - (1 + i)) * (1 + i) ^ n)"},
     {"A = S / (n * (1 + i) ^ (n - 1))", "P = A * n / (1 + i)"}},
    {SeriesKind::Rat, PayTiming::Beg, BaseValue::P,
     {"A = P * (((1 + h) / (1 + i) - 1) * (1 + i) ^ n) / ((1 + h) ^ n - (1 + i) ^ n)",
      "S = A * ((1 + h) ^ n - (1 + i) ^ n) / ((1 + h) / (1 + i) - 1)"},
     {"A = P / n", "S = A * n * (1 + i) ^ n"}},
    {SeriesKind::Rat, PayTiming::Beg, BaseValue::M,
     {"P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) / (1 + i) - 1) * (1 + i) ^ n)",
      "S = A * ((1 + h) ^ n - (1 + i) ^ n) / ((1 + h) / (1 + i) - 1)"},
     {"P = A * n", "S = A * n * (1 + i) ^ n"}},
    {SeriesKind::Rat, PayTiming::Beg, BaseValue::S,
     {"A = S * ((1 + h) / (1 + i) - 1) / ((1 + h) ^ n - (1 + i) ^ n)",
      "P = A * ((1 + h) ^ n - (1 + i) ^ n) / (((1 + h) / (1 + i) - 1) * (1 + i) ^ n)"},
     {"A = S / (n * (1 + i) ^ n)", "P = A * n"}},
}};
// clang-format on
static_assert(InCaseOrder(kValueCases), "a row of kValueCases is out of the case order");

// Has no division, so it also holds at a rate of zero, where it gives S = P; MakeRateCase
// therefore uses it as its own limit form.
constexpr std::string_view kCompound = "S = P * (1 + i) ^ n";

// Same arithmetic as CaseIndex, but on plain numbers and without its range check: cat 1, pay 1 and
// M give (1 * 2 + 1) * 3 + 1 = 10, the Def, Beg, M row.
constexpr const ValueCase& Row(std::size_t cat, std::size_t pay, BaseValue val)
{
    return kValueCases[(cat * 2 + pay) * 3 + static_cast<std::size_t>(val)];
}

// A rate's relation and third value are rows of the value conversion table, so
// that a rate, the value it implies and the help all read the same formula.
constexpr RateCase MakeRateCase(std::size_t cat, std::size_t pay, KnownPair known)
{
    // Relies on the step order within the rows: an M row gives P in step 0 and S in step 1, and a
    // P row gives the periodic value in step 0. Swapping steps in the table would silently swap
    // relation and third value here.
    const ValueCase& fromM = Row(cat, pay, BaseValue::M);  // P and S from the periodic value
    const ValueCase& fromP = Row(cat, pay, BaseValue::P);  // the periodic value from P
    const auto c = static_cast<SeriesKind>(cat);
    const auto p = static_cast<PayTiming>(pay);
    switch (known) {
        case KnownPair::PM:
            return {c, p, known, fromM.step[0], fromM.step[1], fromM.limit[0], fromM.limit[1]};
        case KnownPair::PS:
            return {c, p, known, kCompound, fromP.step[0], kCompound, fromP.limit[0]};
        // Handled by the return after the switch, so that the function ends in a return on every
        // path. It is the PM case with the two steps exchanged: S becomes the relation and P the
        // third value.
        case KnownPair::MS: break;
    }
    return {c, p, known, fromM.step[1], fromM.step[0], fromM.limit[1], fromM.limit[0]};
}

constexpr std::array<RateCase, kRateCaseCount> kRateCases = [] {
    std::array<RateCase, kRateCaseCount> cases{};
    // Splits k the way CaseIndex builds it, so FindRateCase lands on the matching row: k = 10
    // gives kind 10 / 6 = 1, timing 10 / 3 % 2 = 1 and pair 10 % 3 = 1, and (1 * 2 + 1) * 3 + 1 is
    // 10 again.
    for (std::size_t k = 0; k < kRateCaseCount; ++k)
        cases[k] = MakeRateCase(k / 6, k / 3 % 2, static_cast<KnownPair>(k % 3));
    return cases;
}();

Formula Compile(std::string_view text)
{
    auto formula = Formula::Parse(text);
    if (!formula) std::abort();  // the table is ours; a test parses every entry
    return *std::move(formula);
}

// Each case is compiled when it is first asked for, so that the first
// calculation does not pay for all of them. Every call site has its own items.
template <typename T, std::size_t N, typename Make>
const T& Once(std::size_t k, Make make)
{
    // These statics belong to one instantiation of the template. Each lambda has its own type,
    // which is what keeps the call sites apart; passing the same callable type with equal T and N
    // from two places would make them share items.
    static std::array<std::once_flag, N> flags;
    static std::array<T, N> items;
    // Threads asking for the same item wait until it is built, while different items can be built
    // at the same time. If make throws, the flag stays unset and the next call tries again. k must
    // be below N.
    std::call_once(flags[k], [&] { items[k] = make(); });
    return items[k];
}

}  // namespace

std::span<const ValueCase> ValueCases() { return kValueCases; }

std::size_t RateCaseIndex(SeriesKind cat, PayTiming pay, KnownPair known)
{
    // The same numbering as the value conversion cases, the known pair in place of Val.
    return CaseIndex(cat, pay, static_cast<BaseValue>(known));
}

std::span<const RateCase> RateCases() { return kRateCases; }

const RateCase& FindRateCase(SeriesKind cat, PayTiming pay, KnownPair known)
{
    // A known pair out of range aborts inside the index function, before the array is touched.
    return kRateCases[RateCaseIndex(cat, pay, known)];
}

const ValueCase& FindValueCase(SeriesKind cat, PayTiming pay, BaseValue val)
{
    return kValueCases[CaseIndex(cat, pay, val)];
}

const CompiledCase& CompiledValueCase(SeriesKind cat, PayTiming pay, BaseValue val)
{
    // Checked before Once uses it to pick a flag and an item.
    const std::size_t k = CaseIndex(cat, pay, val);
    // Compiles both steps and both limit forms of the row together, so a later switch to the limit
    // form needs no further parsing.
    return Once<CompiledCase, kValueCaseCount>(k, [k] {
        CompiledCase c;
        for (std::size_t s = 0; s < 2; ++s) {
            c.step[s] = Compile(kValueCases[k].step[s]);
            c.limit[s] = Compile(kValueCases[k].limit[s]);
        }
        return c;
    });
}

const Formula& CompiledPayback(PayTiming pay)
{
    // Must split the timings as PaybackFormula does: slot 0 for End, slot 1 for anything else.
    // Otherwise a slot could be filled with the other timing's formula.
    const std::size_t k = pay == PayTiming::End ? 0 : 1;
    return Once<Formula, 2>(k, [pay] { return Compile(PaybackFormula(pay)); });
}

const Formula& CompiledPaybackLimit()
{
    return Once<Formula, 1>(0, [] { return Compile(PaybackLimitFormula()); });
}

std::string_view PaybackFormula(PayTiming pay)
{
    // With C = 1000, R = 300 and i = 0.1 the first form gives LOG(300 / 200) / LOG(1.1), about
    // 4.25, and the second LOG(300 / 230) / LOG(1.1) + 1, about 3.79. For positive values the
    // first has a result only while R exceeds i * C.
    return pay == PayTiming::End ? "n = LOG(R / (R - i * C)) / LOG(1 + i)"
                                 : "n = (LOG(R / (R * (1 + i) - i * C)) / LOG(1 + i)) + 1";
}

// Needed at a rate of zero, where LOG(1 + i) is 0 and both closed forms divide by it. Both timings
// tend to this same value, so it takes no timing: 1000 / 300 is about 3.33.
std::string_view PaybackLimitFormula() { return "n = C / R"; }

}  // namespace orvanta::core
