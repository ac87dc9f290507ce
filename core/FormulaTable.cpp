#include "core/FormulaTable.h"

#include <array>
#include <cstdlib>

namespace orvanta::core {
namespace {

// Cat outermost, then PayV, then Val, as the help tables are filled.
// clang-format off
constexpr std::array<ValueCase, 18> kValueCases{{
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

}  // namespace

std::span<const ValueCase> ValueCases() { return kValueCases; }

const ValueCase& FindValueCase(SeriesKind cat, PayTiming pay, BaseValue val)
{
    const auto index = static_cast<std::size_t>(cat) * 6 + static_cast<std::size_t>(pay) * 3 +
                       static_cast<std::size_t>(val);
    if (index >= kValueCases.size()) std::abort();  // selectors only ever hold their codes
    return kValueCases[index];
}

std::string_view PaybackFormula(PayTiming pay)
{
    return pay == PayTiming::End ? "n = LOG(R / (R - i * C)) / LOG(1 + i)"
                                 : "n = (LOG(R / (R * (1 + i) - i * C)) / LOG(1 + i)) + 1";
}

std::string_view PaybackLimitFormula() { return "n = C / R"; }

}  // namespace orvanta::core
