/*
 * Lays out an already rounded mantissa and exponent as text: the sign is split off, and the decade
 * of the leading digit picks plain or exponent form. Nothing is rounded here; `digits` only sets
 * where the exponent form begins. The result's kind is not looked at, so callers must check it
 * first: an unsettled one, its mantissa still 0, would read "0".
 */
#include "core/cashflow/ResultText.h"

#include <cstdlib>
#include <memory>

namespace orvanta::core::cashflow {

namespace {

std::string Digits(const fmpz_t n)
{
    // Given a null buffer, FLINT allocates the string, so the pointer must own and free it.
    std::unique_ptr<char, decltype(&std::free)> text(fmpz_get_str(nullptr, 10, n), &std::free);
    std::string s(text.get());
    if (!s.empty() && s.front() == '-') {
        s.erase(0, 1);
    }
    return s;
}

void DropTrailingZeros(std::string& s)
{
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
}

}  // namespace

std::string DecimalResultText(const exact::DecimalResult& value, int digits,
                              std::string_view decimalSeparator)
{
    if (fmpz_is_zero(value.mantissa)) {
        return "0";
    }
    const std::string sep = decimalSeparator.empty() ? std::string(".")
                                                     : std::string(decimalSeparator);
    const std::string d = Digits(value.mantissa);
    // 1234567 with exponent −9 gives −9 + 7 − 1 = −3, so two zeros follow the separator:
    // "0.001234567".
    const long decade = static_cast<long>(value.exponent) + static_cast<long>(d.size()) - 1;
    std::string text = fmpz_sgn(value.mantissa) < 0 ? "-" : "";
    if (decade < -4 || decade >= digits) {
        std::string rest = d.substr(1);
        DropTrailingZeros(rest);
        text += d.front();
        if (!rest.empty()) {
            text += sep + rest;
        }
        const long e = std::labs(decade);
        text += decade < 0 ? "E-" : "E+";
        if (e < 10) {
            text += '0';
        }
        text += std::to_string(e);
        return text;
    }
    std::string whole;
    std::string fraction;
    if (decade < 0) {
        whole = "0";
        fraction = std::string(static_cast<std::size_t>(-decade - 1), '0') + d;
    } else {
        const auto n = static_cast<std::size_t>(decade + 1);
        whole = d.substr(0, n);
        // Happens only for a positive exponent: 12 with exponent 3 becomes "12000".
        if (whole.size() < n) {
            whole.append(n - whole.size(), '0');
        }
        fraction = n < d.size() ? d.substr(n) : std::string();
    }
    DropTrailingZeros(fraction);
    text += whole;
    if (!fraction.empty()) {
        text += sep + fraction;
    }
    return text;
}

}  // namespace orvanta::core::cashflow
