#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::core {

// References for the number texts taken from the C library rather than from the
// code under test: printf's %.7G for the display text and strtof for the reading.
// glibc rounds both correctly; both run in the "C" locale, which nothing here changes.

// The text that SingleToText must give for a finite value.
std::string ReferenceDisplayText(float value, std::string_view separator);

// What strtof makes of a text in the documented plain forms: blanks (space, tab,
// U+3000) around an optional sign, digits with at most one separator and an
// optional exponent, in ASCII or in the full-width forms of an input method;
// beside a decimal point, commas grouping the integer digits in threes, which
// strtof does not know and which are checked and taken out first.
struct ReferenceReading {
    enum class Kind {
        NotComparable,  // some other form: the reference has no say
        Refused,        // not a number
        OutOfRange,     // a number beyond single precision
        Value,
    };
    Kind kind = Kind::NotComparable;
    float value = 0.0f;
};
ReferenceReading ReadWithReference(std::string_view text, std::string_view separator);

// The whole display round trip of one finite value: SingleToText gives the reference
// text, IsNumericText accepts it, TextToSingle reads the nearest float of that text,
// and that float shows as the reference text of its own.
struct RoundTrip {
    std::optional<std::string> failure;  // where the code departs from the references
    // The float read shows as another text. Seven digits are one more than single
    // precision always keeps (FLT_DIG is 6), so where a power of ten falls between
    // widely spaced floats, the nearest float of "1E-38" shows as "9.999999E-39".
    // The references give the same change; it is counted, not a fault.
    std::optional<std::string> textChanges;
};
RoundTrip CheckDisplayRoundTrip(float value, std::string_view separator);

// How many single-precision values lie between a and b, counting one of them:
// 0 for the same value (and for +0 against -0), 1 for neighbours.
std::int64_t UlpsApart(float a, float b);

// The text with every byte outside printable ASCII as \xNN, for failure reports.
std::string Escaped(std::string_view text);

}  // namespace orvanta::core
