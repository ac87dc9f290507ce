// libFuzzer target for the number texts. The input is a field's text, any bytes.
// Each text is read with three decimal separators (the point, the comma and the
// two-byte Arabic one), and the first and last four bytes also serve as the bit
// pattern of a float whose display text must survive the round trip.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/NumberText.h"
#include "tests/reference/NumberTextCheck.h"

namespace orvanta::core {
namespace {

constexpr std::string_view kSeparators[] = {".", ",", "\xD9\xAB"};

// Aborting is how a failed check reaches libFuzzer, which then keeps the input that caused it. The
// text goes through Escaped because it can hold any bytes.
[[noreturn]] void Fail(std::string_view text, std::string_view separator, const std::string& what)
{
    std::fprintf(stderr, "number text \"%s\" with separator \"%s\": %s\n", Escaped(text).c_str(),
                 Escaped(separator).c_str(), what.c_str());
    std::abort();
}

// Comparing bits tells -0 from +0, which == on floats would treat as equal.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Holds IsNumericText and TextToSingle to each other and to the reference reading, then sends an
// accepted value through its display text.
void CheckText(std::string_view text, std::string_view separator)
{
    using Kind = ReferenceReading::Kind;
    const bool accepted = IsNumericText(text, separator);
    const float value = TextToSingle(text, separator);
    const ReferenceReading reference = ReadWithReference(text, separator);

    if (!accepted) {
        // A NaN fails here too, since it compares unequal to 0; -0 passes.
        if (value != 0.0f) Fail(text, separator, "refused, yet TextToSingle is not 0");
        // Refusing is right when the reference refuses as well or finds the number out of range.
        if (reference.kind == Kind::Value) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "refused, yet strtof reads %.9g",
                          static_cast<double>(reference.value));
            Fail(text, separator, buffer);
        }
        return;
    }
    if (!std::isfinite(value)) Fail(text, separator, "accepted, but read as a non-finite value");
    if (reference.kind == Kind::Refused) Fail(text, separator, "accepted, yet not a number");
    if (reference.kind == Kind::OutOfRange) {
        Fail(text, separator, "accepted beyond single precision");
    }
    if (reference.kind == Kind::Value && Bits(reference.value) != Bits(value)) {
        char buffer[96];
        // Hexadecimal floats show a difference in the last bit exactly.
        std::snprintf(buffer, sizeof buffer, "read as %a, strtof gives %a",
                      static_cast<double>(value), static_cast<double>(reference.value));
        Fail(text, separator, buffer);
    }
    if (const auto trip = CheckDisplayRoundTrip(value, separator); trip.failure) {
        Fail(text, separator, *trip.failure);
    }
}

// Needs four readable bytes, which the caller ensures. They are taken in the machine's byte order:
// on a little-endian one, 00 00 80 3f gives 0x3f800000, which is 1.0.
void CheckPattern(const std::uint8_t* bytes, std::string_view separator)
{
    std::uint32_t bits = 0;
    // The bytes may sit at any address, so they are copied rather than read through a float
    // pointer.
    std::memcpy(&bits, bytes, sizeof bits);
    const float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) return;
    if (const auto trip = CheckDisplayRoundTrip(value, separator); trip.failure) {
        std::fprintf(stderr, "float pattern 0x%08x with separator \"%s\": %s\n", bits,
                     Escaped(separator).c_str(), trip.failure->c_str());
        std::abort();
    }
}

}  // namespace
}  // namespace orvanta::core

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvanta::core;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view separator : kSeparators) {
        CheckText(text, separator);
        // Keeps size - 4 from wrapping around on short inputs. With 6 bytes the patterns are bytes
        // 0 to 3 and 2 to 5; with 4 they coincide.
        if (size >= 4) {
            CheckPattern(data, separator);
            CheckPattern(data + size - 4, separator);
        }
    }
    return 0;
}
