#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

#include "core/Ascii.h"

namespace orvanta::core {

namespace {

// Reads one code point of strict UTF-8: overlong forms, surrogates and code points past
// U+10FFFF are refused, so that a malformed field never passes as a number.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (text.size() - i < length) {
        return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    i += length;
    return true;
}

// A Japanese input method types full-width digits, signs, point, Ｅ and blank; they mean the
// ASCII ones. Returns 0 for a code point with no ASCII meaning.
char FoldWidth(char32_t c)
{
    if (c >= U'\uFF10' && c <= U'\uFF19') {
        return static_cast<char>('0' + (c - U'\uFF10'));
    }
    switch (c) {
        case U'\uFF0B': return '+';
        case U'\uFF0D':
        case U'\u2212': return '-';
        case U'\uFF0E': return '.';
        case U'\uFF0C': return ',';
        case U'\uFF25': return 'E';
        case U'\uFF45': return 'e';
        // Blanks of every kind, as a pasted cell or page brings them.
        case U'\u0085':
        case U'\u00A0':
        case U'\u1680':
        case U'\u2028':
        case U'\u2029':
        case U'\u202F':
        case U'\u205F':
        case U'\u3000': return ' ';
        default: return c >= U'\u2000' && c <= U'\u200A' ? ' ' : 0;
    }
}

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The text with the full-width forms in ASCII; other characters stay as they are, so that they
// can still match an unusual separator. Plain ASCII, by far the usual case, is not copied.
std::optional<std::string_view> FoldText(std::string_view text, std::string& storage)
{
    if (IsAscii(text)) {
        return text;
    }
    storage.clear();
    storage.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        char32_t cp = 0;
        if (!NextCodePoint(text, i, cp)) {
            return std::nullopt;
        }
        if (const char folded = FoldWidth(cp); folded != 0) {
            storage.push_back(folded);
        } else {
            storage.append(text.substr(start, i - start));
        }
    }
    return std::string_view(storage);
}

// A pasted number often brings its line break along.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Far beyond any exponent that can matter for single precision, yet safe from int64 overflow
// however many digits the text has.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

// The number as "[-]d.ddde<n>" for from_chars, its first digit significant, and the decimal
// exponent n of that digit; or "[-]0" for a zero.
struct DecimalNumber {
    bool negative = false;
    bool zero = true;
    std::string ascii;
    std::int64_t leadExponent = 0;
};

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Steps over a sign at s[i], if there is one; true for a minus.
bool ReadSign(std::string_view s, std::size_t& i)
{
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        return s[i++] == '-';
    }
    return false;
}

// Reads the digits from s[i], with at most one separator among them, and writes the
// significant ones to out as "d.ddd". Leading zeros are dropped as they come; the place of the
// first significant digit relative to the separator (0 for the units) is returned, as it gives
// the exponent. Nothing when no digit came, or when `grouping` allows commas before the
// separator and they do not group the digits in threes ("1,000", not "1,00" or ",100"); zero
// stays true when no digit but 0 did.
std::optional<std::int64_t> ReadMantissa(std::string_view s, std::size_t& i, std::string_view sep,
                                         bool grouping, char*& out, bool& zero)
{
    bool anyDigit = false;
    bool afterSeparator = false;
    std::int64_t intDigits = 0;     // significant digits before the separator
    std::int64_t leadingZeros = 0;  // zeros after the separator before the first significant one
    bool grouped = false;           // a comma came
    int groupDigits = 0;            // digits since the last comma, or from the start
    while (i < s.size()) {
        const char c = s[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (!afterSeparator) {
                ++groupDigits;
            }
            if (!zero || c != '0') {
                *out++ = c;
                if (zero) {
                    *out++ = '.';
                    zero = false;
                }
                if (!afterSeparator) {
                    ++intDigits;
                }
            } else if (afterSeparator) {
                ++leadingZeros;
            }
            ++i;
        } else if (grouping && !afterSeparator && c == ',') {
            // The first group holds one to three digits, every later one three.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3)) {
                return std::nullopt;
            }
            grouped = true;
            groupDigits = 0;
            ++i;
        } else if (!afterSeparator && s.substr(i, sep.size()) == sep) {
            if (grouped && groupDigits != 3) {
                return std::nullopt;
            }
            afterSeparator = true;
            i += sep.size();
        } else {
            break;
        }
    }
    if (!anyDigit || (grouped && !afterSeparator && groupDigits != 3)) {
        return std::nullopt;
    }
    return intDigits > 0 ? intDigits - 1 : -leadingZeros - 1;
}

// Reads "e[+-]ddd" from s[i]; 0 when the text has no exponent there, nothing for an E
// without digits.
std::optional<std::int64_t> ReadExponent(std::string_view s, std::size_t& i)
{
    if (i == s.size() || (s[i] != 'e' && s[i] != 'E')) {
        return 0;
    }
    ++i;
    const bool negative = ReadSign(s, i);
    if (i == s.size() || !IsDigit(s[i])) {
        return std::nullopt;
    }
    std::int64_t exponent = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        if (exponent < kExponentCap) {
            exponent = exponent * 10 + (s[i] - '0');
        }
    }
    return negative ? -exponent : exponent;
}

// Ends the digits that ReadMantissa wrote, which hold a significant one, at out with
// "e<exponent>".
char* WriteExponent(char* out, std::int64_t exponent)
{
    // Trailing zeros tell nothing, and thousands of them would only slow the conversion.
    while (out[-1] == '0') {
        --out;
    }
    if (out[-1] == '.') {
        --out;
    }
    *out++ = 'e';
    // Within ParseSingle's range the exponent takes at most three characters.
    if (exponent >= -99 && exponent <= 99) {
        out = std::to_chars(out, out + 4, exponent).ptr;
    }
    return out;
}

std::optional<DecimalNumber> ParseDecimal(std::string_view text, std::string_view separator)
{
    std::string textStorage;
    std::string separatorStorage;
    const auto folded = FoldText(text, textStorage);
    auto sep = FoldText(separator, separatorStorage);
    // An unusable separator from the locale falls back to the point, as SingleToText does.
    if (!sep || sep->empty()) {
        sep = ".";
    }
    if (!folded) {
        return std::nullopt;
    }
    const std::string_view s = TrimBlanks(*folded);

    DecimalNumber number;
    std::size_t i = 0;
    number.negative = ReadSign(s, i);
    // Written through a pointer: no text here is longer than s plus the exponent.
    number.ascii.resize(s.size() + 24);
    char* const first = number.ascii.data();
    char* out = first;
    if (number.negative) {
        *out++ = '-';
    }
    // Digit grouping only beside a decimal point: with a decimal comma it would be ambiguous.
    const bool grouping = *sep == ".";
    const std::optional<std::int64_t> leadPlace =
        ReadMantissa(s, i, *sep, grouping, out, number.zero);
    if (!leadPlace) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> exponent = ReadExponent(s, i);
    if (!exponent || i != s.size()) {
        return std::nullopt;
    }
    if (number.zero) {
        return number;
    }
    number.leadExponent = *leadPlace + *exponent;
    out = WriteExponent(out, number.leadExponent);
    number.ascii.resize(static_cast<std::size_t>(out - first));
    return number;
}

// Nothing is returned for a value that would round to infinity; an underflow gives zero of
// the text's sign.
std::optional<float> ParseSingle(std::string_view text, std::string_view separator)
{
    auto number = ParseDecimal(text, separator);
    if (!number) {
        return std::nullopt;
    }
    const float zero = number->negative ? -0.0f : 0.0f;
    if (number->zero) {
        return zero;
    }
    // FLT_MAX is 3.4e38 and half the smallest denormal 7.0e-46: outside these decades the
    // outcome is certain, and inside them from_chars sees only a small exponent.
    if (number->leadExponent > 38) {
        return std::nullopt;
    }
    if (number->leadExponent < -46) {
        return zero;
    }
    const std::string& ascii = number->ascii;

    // libstdc++ correctly rounds any number of digits, but reports both overflow and underflow
    // as result_out_of_range without storing a value, so the exponent tells them apart.
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (number->leadExponent > 0) {
            return std::nullopt;
        }
        return zero;
    }
    if (ec != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Keeps the writer in step with ParseDecimal's fallback.
std::string_view UsableSeparator(std::string_view separator)
{
    std::string storage;
    const auto folded = FoldText(separator, storage);
    if (!folded || folded->empty()) {
        return ".";
    }
    return separator;
}

}  // namespace

bool IsNumericText(std::string_view text, std::string_view decimalSeparator)
{
    return ParseSingle(text, decimalSeparator).has_value();
}

float TextToSingle(std::string_view text, std::string_view decimalSeparator)
{
    return ParseSingle(text, decimalSeparator).value_or(0.0f);
}

std::string SingleToText(float value, std::string_view decimalSeparator)
{
    // The program never passes NaN or infinity; "0" keeps a field readable should one arrive.
    // A zero of either sign shows as "0".
    if (!std::isfinite(value) || value == 0.0f) {
        return "0";
    }
    // %.7G as to_chars writes it, free of the C locale.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 7);
    char* const end = result.ptr;
    char* point = end;
    for (char* p = buffer; p != end; ++p) {
        if (*p == '.') {
            point = p;
        } else if (*p == 'e') {
            *p = 'E';
        }
    }
    std::string text(buffer, end);
    if (point != end) {
        text.replace(static_cast<std::size_t>(point - buffer), 1,
                     UsableSeparator(decimalSeparator));
    }
    return text;
}

std::optional<ExactDecimal> ReadExactDecimal(std::string_view text,
                                             std::string_view decimalSeparator)
{
    const auto number = ParseDecimal(text, decimalSeparator);
    if (!number) {
        return std::nullopt;
    }
    ExactDecimal exact;
    exact.negative = number->negative;
    if (number->zero) {
        return exact;
    }
    // ascii is "[-]d.ddd" with its trailing zeros dropped, then "e<n>" when n is small.
    for (const char c : std::string_view(number->ascii)) {
        if (c == 'e') {
            break;
        }
        if (IsDigit(c)) {
            exact.digits.push_back(c);
        }
    }
    exact.exponent = number->leadExponent - static_cast<std::int64_t>(exact.digits.size()) + 1;
    return exact;
}

std::optional<std::string> FoldNumberText(std::string_view text)
{
    std::string storage;
    const auto folded = FoldText(text, storage);
    if (!folded) {
        return std::nullopt;
    }
    return std::string(TrimBlanks(*folded));
}

}  // namespace orvanta::core
