#include "tests/reference/NumberTextCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "core/NumberText.h"

namespace orvanta::core {
namespace {

// The blanks allowed around a number: ASCII white space, and the Unicode spaces
// in UTF-8 (NEL, NBSP, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000).
constexpr std::string_view kBlanks[] = {" ",
                                        "\t",
                                        "\r",
                                        "\n",
                                        "\v",
                                        "\f",
                                        "\xC2\x85",
                                        "\xC2\xA0",
                                        "\xE1\x9A\x80",
                                        "\xE2\x80\x80",
                                        "\xE2\x80\x81",
                                        "\xE2\x80\x82",
                                        "\xE2\x80\x83",
                                        "\xE2\x80\x84",
                                        "\xE2\x80\x85",
                                        "\xE2\x80\x86",
                                        "\xE2\x80\x87",
                                        "\xE2\x80\x88",
                                        "\xE2\x80\x89",
                                        "\xE2\x80\x8A",
                                        "\xE2\x80\xA8",
                                        "\xE2\x80\xA9",
                                        "\xE2\x80\xAF",
                                        "\xE2\x81\x9F",
                                        "\xE3\x80\x80"};

std::size_t BlankAtFront(std::string_view s)
{
    for (const std::string_view b : kBlanks)
        if (s.starts_with(b)) return b.size();
    return 0;
}

std::size_t BlankAtBack(std::string_view s)
{
    for (const std::string_view b : kBlanks)
        if (s.ends_with(b)) return b.size();
    return 0;
}

bool IsPlainChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E';
}

// U+FF0B..U+FF25 share the lead bytes EF BC; the third byte names the character.
char FullWidthToAscii(unsigned char third)
{
    if (third >= 0x90 && third <= 0x99) return static_cast<char>('0' + (third - 0x90));
    switch (third) {
        case 0x8B: return '+';
        case 0x8C: return ',';
        case 0x8D: return '-';
        case 0x8E: return '.';
        case 0xA5: return 'E';
        default: return '\0';
    }
}

// Takes the grouping commas out of "[sign]digits[.digits][e...]": false when
// they do not stand, counted from the units leftwards, at every fourth place
// of the integer digits, as "12,345,678" has them.
bool WithoutGroupingCommas(std::string& ascii)
{
    const std::size_t begin = (!ascii.empty() && (ascii[0] == '+' || ascii[0] == '-')) ? 1 : 0;
    const std::size_t end = std::min(ascii.find_first_of(".eE", begin), ascii.size());
    if (ascii.find(',', end) != std::string::npos) return false;  // past the integer part
    if (end == begin || ascii[begin] == ',') return false;
    for (std::size_t place = 1; place <= end - begin; ++place) {
        const char c = ascii[end - place];
        const bool commaPlace = place % 4 == 0;
        if (commaPlace != (c == ',')) return false;
    }
    ascii.erase(std::remove(ascii.begin() + static_cast<std::ptrdiff_t>(begin), ascii.end(), ','),
                ascii.end());
    return true;
}

// Appends instead of operator+, which trips a false -Wrestrict of GCC 12 at -O3.
std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    return out;
}

RoundTrip Failed(std::string what) { return {std::move(what), std::nullopt}; }

std::string Describe(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "0x%08x (%.9g)", std::bit_cast<std::uint32_t>(value),
                  static_cast<double>(value));
    return buffer;
}

// The text in the ASCII form that strtof reads, the separator as a point and
// grouping commas kept for the check: Kind::Value, or why there is none.
ReferenceReading::Kind ToAscii(std::string_view text, std::string_view separator,
                               std::string& ascii)
{
    using Kind = ReferenceReading::Kind;
    // A point that is not the separator is a form of its own; strtof would take it for one.
    const bool pointIsSeparator = separator == ".";
    while (!text.empty()) {
        if (!pointIsSeparator && !separator.empty() && text.starts_with(separator)) {
            ascii.push_back('.');
            text.remove_prefix(separator.size());
            continue;
        }
        char c = text.front();
        std::size_t length = 1;
        if (text.size() >= 3 && text.starts_with("\xEF\xBC")) {
            c = FullWidthToAscii(static_cast<unsigned char>(text[2]));
            length = 3;
        }
        if (c == '.' && pointIsSeparator) {
            ascii.push_back('.');
        } else if (c == ',') {
            // A full-width comma as the separator; beside a point, a grouping
            // comma to be checked below; beside any other separator, no number.
            if (separator == ",") {
                ascii.push_back('.');
            } else if (pointIsSeparator) {
                ascii.push_back(',');
            } else {
                return Kind::Refused;
            }
        } else if (IsPlainChar(c)) {
            ascii.push_back(c);
        } else {
            return Kind::NotComparable;
        }
        text.remove_prefix(length);
    }
    return Kind::Value;
}

}  // namespace

std::int64_t UlpsApart(float a, float b)
{
    // Floats in order map to integers in order, -0 and +0 to the same one.
    auto key = [](float f) {
        const auto u = std::bit_cast<std::int32_t>(f);
        return u < 0 ? std::int64_t{INT32_MIN} - u : std::int64_t{u};
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

std::string ReferenceDisplayText(float value, std::string_view separator)
{
    if (value == 0.0f) return "0";  // printf would keep the sign of -0
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    std::string text;
    for (const char* p = buffer; *p != '\0'; ++p) {
        if (*p == '.') {
            text.append(separator);
        } else {
            text.push_back(*p);
        }
    }
    return text;
}

ReferenceReading ReadWithReference(std::string_view text, std::string_view separator)
{
    using Kind = ReferenceReading::Kind;
    while (const std::size_t n = BlankAtFront(text)) text.remove_prefix(n);
    while (const std::size_t n = BlankAtBack(text)) text.remove_suffix(n);
    std::string ascii;
    if (const Kind kind = ToAscii(text, separator, ascii); kind != Kind::Value) return {kind};
    if (ascii.find(',') != std::string::npos) {
        if (!WithoutGroupingCommas(ascii)) return {Kind::Refused};
    }

    char* end = nullptr;
    const float value = std::strtof(ascii.c_str(), &end);
    if (ascii.empty() || end != ascii.c_str() + ascii.size()) return {Kind::Refused};
    if (std::isinf(value)) return {Kind::OutOfRange};
    return {Kind::Value, value};
}

RoundTrip CheckDisplayRoundTrip(float value, std::string_view separator)
{
    const std::string text = SingleToText(value, separator);
    const std::string expected = ReferenceDisplayText(value, separator);
    if (text != expected) {
        return Failed(Join({"SingleToText(", Describe(value), ") gives \"", Escaped(text),
                            "\", not \"", Escaped(expected), "\""}));
    }
    if (!IsNumericText(text, separator)) {
        return Failed(Join({"IsNumericText refuses \"", Escaped(text), "\" of ", Describe(value)}));
    }
    const float read = TextToSingle(text, separator);
    const ReferenceReading reference = ReadWithReference(text, separator);
    if (reference.kind != ReferenceReading::Kind::Value ||
        std::bit_cast<std::uint32_t>(reference.value) != std::bit_cast<std::uint32_t>(read)) {
        return Failed(Join({"TextToSingle(\"", Escaped(text), "\") gives ", Describe(read),
                            ", strtof ", Describe(reference.value)}));
    }
    const std::string again = SingleToText(read, separator);
    if (again != ReferenceDisplayText(read, separator)) {
        return Failed(Join({"SingleToText(", Describe(read), ") gives \"", Escaped(again),
                            "\", not \"", Escaped(ReferenceDisplayText(read, separator)), "\""}));
    }
    if (again != text) {
        RoundTrip trip;
        trip.textChanges = Join({"\"", Escaped(text), "\" of ", Describe(value), " reads as ",
                                 Describe(read), ", which shows as \"", Escaped(again), "\""});
        return trip;
    }
    return {};
}

std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == '\\' || c == '"') {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            out += buffer;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace orvanta::core
