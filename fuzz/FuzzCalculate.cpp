// libFuzzer target for Calculate. Input layout, 46 bytes; bytes that are missing
// keep the start-up defaults (selector and mode bytes count as 0):
//   0 Cat (byte mod 3)   1 PayV (mod 2)   2 PayP (mod 2)   3 Val (mod 3)
//   4 mode (mod 4: 0 value conversion, 1 payback period, 2 none, 3 the rate,
//     which takes bytes 0, 1 and 3 as RCat, RPay and RKnown)
//   5 decimal separator (mod 2: 0 point, 1 comma)
//   6..45 P S M U A i h n C R, each a float's four bytes, least significant first.
// Any bit pattern is taken, NaN and infinity included. Inputs that the windows
// would let through are also checked against the exact value of the formulas.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CalcState.h"
#include "core/Calculate.h"
#include "core/ExactSingle.h"
#include "core/Formula.h"
#include "core/NumberText.h"
#include "core/Rate.h"
#include "tests/reference/NumberTextCheck.h"
#include "tests/reference/RateCheck.h"

namespace orvanta::core {
namespace {

// The order decides which input bytes feed which quantity: entry q is read from offset 6 + 4 * q,
// so P starts at byte 6, S at 10 and R at 42. CheckWritten also sizes its array by this list and
// indexes it by the enumerator's value, so those values have to stay below 10.
constexpr std::array kQuantities{Quantity::P, Quantity::S, Quantity::M, Quantity::U, Quantity::A,
                                 Quantity::i, Quantity::h, Quantity::n, Quantity::C, Quantity::R};
constexpr std::size_t kHeaderBytes = 6;

// One decoded test case. The checks take it by const reference and let the calculation work on a
// copy of state, so it still holds the original inputs for comparing and for the failure report.
struct Input {
    CalcState state;
    Mode mode = Mode::ValueConversion;
    // Set for mode byte 3 only. mode is None then, and CheckCall looks at this flag first.
    bool rate = false;
    std::string_view separator = ".";
};

// Accepts any size, zero included: an empty input gives selectors 0, value conversion, the point
// as separator and the default quantities.
Input Decode(const std::uint8_t* data, std::size_t size)
{
    auto byte = [&](std::size_t k) { return k < size ? data[k] : std::uint8_t{0}; };
    Input in;
    // The remainder keeps each cast within the enumerators the layout names; byte 200, for
    // instance, gives 200 % 3 = 2.
    in.state.Cat = static_cast<SeriesKind>(byte(0) % 3);
    in.state.PayV = static_cast<PayTiming>(byte(1) % 2);
    in.state.PayP = static_cast<PayTiming>(byte(2) % 2);
    in.state.Val = static_cast<BaseValue>(byte(3) % 3);
    // Mode bytes 2 and 3 both map to None; in.rate below tells them apart.
    constexpr Mode kModes[] = {Mode::ValueConversion, Mode::PaybackPeriod, Mode::None,
                               Mode::None};
    in.mode = kModes[byte(4) % 4];
    in.rate = byte(4) % 4 == 3;
    // The same bytes fill the rate window's selectors in every mode, so the check that no selector
    // changes also has varied values to watch in the other window.
    in.state.RCat = static_cast<SeriesKind>(byte(0) % 3);
    in.state.RPay = static_cast<PayTiming>(byte(1) % 2);
    in.state.RKnown = static_cast<KnownPair>(byte(3) % 3);
    in.separator = byte(5) % 2 == 0 ? "." : ",";
    for (std::size_t q = 0; q < kQuantities.size(); ++q) {
        const std::size_t at = kHeaderBytes + 4 * q;
        // A quantity cut short is not read in part. With 12 bytes, P comes from 6..9, but S would
        // need 10..13, so S and everything after it keep their defaults.
        if (at + 4 > size) break;
        // Built by shifts, so the value does not depend on the host's byte order. The casts come
        // before the shifts because a plain byte promotes to int, where 0x80 << 24 does not fit.
        // Bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
        const std::uint32_t bits = data[at] | std::uint32_t{data[at + 1]} << 8 |
                                   std::uint32_t{data[at + 2]} << 16 |
                                   std::uint32_t{data[at + 3]} << 24;
        in.state.Ref(kQuantities[q]) = std::bit_cast<float>(bits);
    }
    return in;
}

// Compares by representation instead of value: a NaN equals itself, while -0 and +0 count as
// different.
std::uint32_t Bits(const CalcState& state, Quantity q)
{
    return std::bit_cast<std::uint32_t>(state.Value(q));
}

bool SameSelectors(const CalcState& a, const CalcState& b)
{
    return a.Cat == b.Cat && a.PayV == b.PayV && a.PayP == b.PayP && a.Val == b.Val &&
           a.RCat == b.RCat && a.RPay == b.RPay && a.RKnown == b.RKnown;
}

// Bitwise, so that a NaN that stayed put counts as unchanged.
bool SameBits(const CalcState& a, const CalcState& b)
{
    for (const Quantity q : kQuantities) {
        if (Bits(a, q) != Bits(b, q)) return false;
    }
    return SameSelectors(a, b);
}

struct Recorder final : CalcTarget {
    struct Text {
        ResultField field;
        std::string text;
        // Lets whole vectors be compared, which is how a repeated call is matched with the first.
        bool operator==(const Text&) const = default;
    };
    std::vector<Text> texts;
    std::vector<std::string> messages;
    std::vector<std::string> notes;

    void SetFieldText(ResultField field, std::string_view text) override
    {
        texts.push_back({field, std::string(text)});
    }
    void ReportNoValue(std::string_view message) override { messages.emplace_back(message); }
    void ReportNote(std::string_view message) override { notes.emplace_back(message); }
};

// Prints the inputs as decoded, not the state after the call, then aborts; libFuzzer takes the
// abort as a crash and keeps the input.
[[noreturn]] void Fail(const Input& in, const std::string& what)
{
    // Indexed by the mode's numeric value, so the names have to stand in the enum's order. A rate
    // input shows as "none" here and is marked by the suffix after RKnown.
    constexpr const char* kModeNames[] = {"none", "value conversion", "payback period"};
    std::fprintf(stderr,
                 "Calculate: %s\n  Cat %d PayV %d PayP %d Val %d, mode %s, separator \"%s\"\n"
                 "  RCat %d RPay %d RKnown %d%s\n",
                 what.c_str(), static_cast<int>(in.state.Cat), static_cast<int>(in.state.PayV),
                 static_cast<int>(in.state.PayP), static_cast<int>(in.state.Val),
                 kModeNames[static_cast<int>(in.mode)], std::string(in.separator).c_str(),
                 static_cast<int>(in.state.RCat), static_cast<int>(in.state.RPay),
                 static_cast<int>(in.state.RKnown), in.rate ? ", the rate window" : "");
    for (std::size_t q = 0; q < kQuantities.size(); ++q) {
        const float value = in.state.Value(kQuantities[q]);
        // Nine significant digits identify a finite float, %a shows it exactly, and the hex
        // pattern also tells one NaN from another.
        std::fprintf(stderr, "  %s = %.9g (%a, 0x%08x)\n",
                     std::string(QuantityName(kQuantities[q])).c_str(), static_cast<double>(value),
                     static_cast<double>(value), Bits(in.state, kQuantities[q]));
    }
    std::abort();
}

// Holds a successful call to three things: the right fields in the right order, texts that match
// the stored values, and no other quantity touched.
void CheckWritten(const Input& in, const CalcState& after, const Recorder& rec)
{
    if (!rec.messages.empty()) Fail(in, "written, yet the no-value message was raised");
    // Taken from the inputs rather than from the state after the call, so a wrongly changed state
    // cannot shift the expectation.
    const std::vector<CaseResult> results = CaseResults(in.state, in.mode);
    // Equal counts are also what allows the loop below to index rec.texts by the position in
    // results.
    if (rec.texts.size() != results.size())
        Fail(in, "wrote " + std::to_string(rec.texts.size()) + " texts");

    std::array<bool, kQuantities.size()> written{};
    for (std::size_t k = 0; k < results.size(); ++k) {
        const auto& [field, text] = rec.texts[k];
        if (field != results[k].field)
            Fail(in, "text " + std::to_string(k) + " went to another field");
        const Quantity q = results[k].quantity;
        written[static_cast<std::size_t>(q)] = true;
        const float stored = after.Value(q);
        if (!std::isfinite(stored))
            Fail(in, "stored a non-finite value for \"" + Escaped(text) + "\"");
        // The text has to be the display of the value actually stored, so what the user reads and
        // what later steps use cannot drift apart.
        if (SingleToText(stored, in.separator) != text) {
            Fail(in, "wrote \"" + Escaped(text) + "\", but the stored value shows as \"" +
                         Escaped(SingleToText(stored, in.separator)) + "\"");
        }
        if (!IsNumericText(text, in.separator))
            Fail(in, "wrote \"" + Escaped(text) + "\", not a number");
        // Only failure counts here. A text that merely changes when read and shown again is
        // reported in textChanges and passes.
        if (const auto trip = CheckDisplayRoundTrip(stored, in.separator); trip.failure) {
            Fail(in, *trip.failure);
        }
    }
    // Bitwise, so even a swap of -0 for +0 or of one NaN for another is caught in a quantity that
    // has no result text.
    for (const Quantity q : kQuantities) {
        if (!written[static_cast<std::size_t>(q)] && Bits(after, q) != Bits(in.state, q)) {
            Fail(in, "changed " + std::string(QuantityName(q)) + " without writing it");
        }
    }
}

// Whether the windows let these inputs through to Calculate: numbers only,
// rates and periods not negative, a given present or future value not negative.
bool Acceptable(const Input& in)
{
    const CalcState& s = in.state;
    // Covers all ten quantities, also those the chosen case does not use. It comes first, so the
    // sign tests below do not meet a NaN; -0 passes them, as -0 < 0 is false.
    for (const Quantity q : kQuantities)
        if (!std::isfinite(s.Value(q))) return false;
    if (in.mode == Mode::PaybackPeriod) return s.i >= 0 && s.C >= 0;
    if (in.mode != Mode::ValueConversion) return false;
    if (s.i < 0 || s.n < 0) return false;
    if (s.Val == BaseValue::P && s.P < 0) return false;
    if (s.Val == BaseValue::S && s.S < 0) return false;
    return true;
}

// Every stored result the exact value's rounding, and no value exactly where
// the exact value has none; step 1 from what step 0 stored. Where the exact
// evaluation cannot settle a value, there is nothing to compare with.
void CheckAgainstExactValue(const Input& in, const CalcState& after, CalcOutcome outcome)
{
    if (!Acceptable(in)) return;
    const CalcState& s = in.state;
    // A Def series over exactly one period with a base other than M counts as having no value,
    // without asking any formula. With M as the base it goes through the loop like the other
    // cases.
    const bool defOnePeriod = in.mode == Mode::ValueConversion && s.Cat == SeriesKind::Def &&
                              s.Val != BaseValue::M && s.n == 1.0f;
    // Results are entered here as the loop goes on, so a later formula sees the earlier one's
    // target.
    CalcState work = s;
    bool exists = !defOnePeriod;
    for (const Formula& f : CaseFormulas(s, in.mode)) {
        if (!exists) break;
        const ExactOutcome r = ExactSingleOutcome(f, work);
        // Leaves the whole check, the existence test at the end included, since an open step says
        // nothing about whether a value exists.
        if (r.kind == ExactKind::Unsettled) return;
        if (r.kind == ExactKind::NoValue) {
            exists = false;
            break;
        }
        const std::optional<float> exact = r.value;
        if (outcome == CalcOutcome::Written) {
            const float stored = after.Value(f.Target());
            // A distance of zero means the same float, except that -0 and +0 also count as equal.
            if (UlpsApart(stored, *exact) != 0) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "stored %s = %.9g, the exact value rounds to %.9g",
                              std::string(QuantityName(f.Target())).c_str(),
                              static_cast<double>(stored), static_cast<double>(*exact));
                Fail(in, buf);
            }
            // The next step is judged from the value the calculation itself stored, not from a
            // separately derived one.
            work.Ref(f.Target()) = stored;
        } else {
            // Without a written result there is no stored value to go on from, so the exact one is
            // carried to the next step to find out whether that step has a value.
            work.Ref(f.Target()) = *exact;
        }
    }
    // Fails in both directions: a refusal where each step has an exact value, and a written result
    // where some step has none.
    if (exists != (outcome == CalcOutcome::Written))
        Fail(in, exists ? "no value, but the exact value exists" : "a value where none exists");
}

// The value that the rate writes beside it: the one of the three not known.
Quantity ThirdOfRate(const CalcState& s)
{
    return s.RKnown == KnownPair::PM   ? Quantity::S
           : s.RKnown == KnownPair::MS ? Quantity::P
                                       : PeriodicQuantity(s.RCat);
}

ResultField RateFieldOf(Quantity third)
{
    return third == Quantity::S   ? ResultField::RateS
           : third == Quantity::P ? ResultField::RateP
                                  : ResultField::RateM;
}

// The rate stands; the third value has none, and only that is said.
void CheckRateAlone(const Input& in, const CalcState& state, const Recorder& rec)
{
    const CalcState& s = in.state;
    const float i = state.i;
    if (!rec.messages.empty() || rec.notes.size() != 1) Fail(in, "a rate alone without one note");
    if (!(i > -1) || !std::isfinite(i) || rec.texts[0].text != SingleToText(i, in.separator) ||
        !rec.texts[1].text.empty()) {
        Fail(in, "a rate alone with other texts than the stored rate");
    }
    for (const Quantity q : kQuantities) {
        if (q != Quantity::i && Bits(state, q) != Bits(s, q))
            Fail(in, "a rate alone changed " + std::string(QuantityName(q)));
    }
}

// The closed forms at 4096 bits have opposite signs at the midpoints beside
// the float, or it sits on a tangent root.
void CheckRateBracketsRoot(const Input& in, float i)
{
    const CalcState& s = in.state;
    const double below = (static_cast<double>(std::nextafter(i, -2.0f)) + i) / 2;
    const double above = (static_cast<double>(std::nextafter(i, HUGE_VALF)) + i) / 2;
    const int lo = RelationSignAt(s, below), hi = RelationSignAt(s, above);
    // Equal signs on both sides only for a tangent root on the float itself.
    if (lo != 0 && hi != 0 && lo == hi && RelationSignAt(s, i) != 0) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "rate %.9g: the relation has sign %d on both sides",
                      static_cast<double>(i), lo);
        Fail(in, buf);
    }
}

// The third value is within 2 units in the last place of its formula's exact
// value at the stored rate.
void CheckThirdAtStoredRate(const Input& in, const CalcState& state, Quantity third)
{
    const CalcState& s = in.state;
    CalcState work = s;
    work.Cat = s.RCat;
    work.PayV = s.RPay;
    work.Val = s.RKnown == KnownPair::PS ? BaseValue::P : BaseValue::M;
    work.i = state.i;
    const Formula& f = CaseFormulas(work, Mode::ValueConversion)[s.RKnown == KnownPair::PM ? 1 : 0];
    const std::optional<float> exact = ExactSingle(f, work);
    if (!exact || UlpsApart(state.Value(third), *exact) > 2)
        Fail(in, "the third value is not its formula's at the stored rate");
}

void CheckWrittenRate(const Input& in, const CalcState& state, const Recorder& rec,
                      Quantity third)
{
    const CalcState& s = in.state;
    if (!rec.messages.empty()) Fail(in, "a rate written with a message");
    const float i = state.i;
    if (!(i > -1) || !std::isfinite(i)) Fail(in, "a written rate not above -1");
    if (rec.texts[0].text != SingleToText(i, in.separator) ||
        rec.texts[1].text != SingleToText(state.Value(third), in.separator)) {
        Fail(in, "the rate's texts are not the stored values");
    }
    CheckRateBracketsRoot(in, i);
    CheckThirdAtStoredRate(in, state, third);
    for (const Quantity q : kQuantities) {
        if (q != Quantity::i && q != third && Bits(state, q) != Bits(s, q))
            Fail(in, "the rate changed " + std::string(QuantityName(q)));
    }
}

// A refusal writes nothing, says exactly its message and changes nothing.
void CheckRefusedRate(const Input& in, const CalcState& state, const Recorder& rec,
                      CalcOutcome outcome)
{
    const std::string_view message =
        outcome == CalcOutcome::NotUnique ? kNotUniqueMessage : kNoValueMessage;
    if (outcome != CalcOutcome::NotUnique && outcome != CalcOutcome::NoValue)
        Fail(in, "the rate gave neither a value nor a refusal");
    if (!rec.texts[0].text.empty() || !rec.texts[1].text.empty())
        Fail(in, "a refused rate wrote a text");
    // Not unique: the first line, then what fits.
    if (rec.messages.size() != 1 || !rec.messages[0].starts_with(message) ||
        (outcome == CalcOutcome::NoValue && rec.messages[0] != message))
        Fail(in, "a refused rate without exactly its message");
    if (!SameBits(state, in.state)) Fail(in, "a refused rate changed the state");
}

// The rate: a written rate is the root of the relation rounded to single
// precision, as the closed forms at 4096 bits show by their signs at the two
// midpoints beside it; the third value is within 2 units in the last place of
// its formula's exact value at the stored rate; a refusal changes nothing.
void CheckRate(const Input& in)
{
    const CalcState& s = in.state;
    CalcState state = s;
    Recorder rec;
    const CalcOutcome outcome = CalculateRate(state, rec, in.separator);
    if (!SameSelectors(state, s)) Fail(in, "the rate changed a selector");
    const Quantity third = ThirdOfRate(s);
    if (rec.texts.size() != 2 || rec.texts[0].field != ResultField::RateI ||
        rec.texts[1].field != RateFieldOf(third)) {
        Fail(in, "the rate wrote other fields than the rate and the third value");
    }
    if (!rec.notes.empty() && outcome != CalcOutcome::RateOnly)
        Fail(in, "a note without its outcome");
    if (outcome == CalcOutcome::RateOnly) {
        CheckRateAlone(in, state, rec);
    } else if (outcome == CalcOutcome::Written) {
        CheckWrittenRate(in, state, rec, third);
    } else {
        CheckRefusedRate(in, state, rec, outcome);
    }
    CalcState again = s;
    Recorder rec2;
    if (CalculateRate(again, rec2, in.separator) != outcome || rec2.texts != rec.texts ||
        !SameBits(again, state)) {
        Fail(in, "a second rate on the same inputs differs");
    }
}

// Runs one input through the calculation and sends the outcome to the checks that fit it.
// Selectors are compared first, since they must survive whatever the outcome is.
void CheckCall(const Input& in)
{
    if (in.rate) {
        CheckRate(in);
        return;
    }
    CalcState state = in.state;
    Recorder rec;
    const CalcOutcome outcome = Calculate(state, in.mode, rec, in.separator);
    if (!SameSelectors(state, in.state)) Fail(in, "changed a selector");

    // Entered if either sign of idleness shows; the test inside then demands both, so a real mode
    // may not end in Nothing and mode None may not end in anything else.
    if (in.mode == Mode::None || outcome == CalcOutcome::Nothing) {
        if (in.mode != Mode::None || outcome != CalcOutcome::Nothing)
            Fail(in, "did nothing in a mode");
        if (!rec.texts.empty() || !rec.messages.empty() || !SameBits(state, in.state)) {
            Fail(in, "acted without a mode");
        }
    } else if (outcome == CalcOutcome::NoValue) {
        // A refusal still has to send an empty text to each result field, in the order of
        // CaseResults, so that no old result stays on display beside the message.
        const std::vector<CaseResult> results = CaseResults(in.state, in.mode);
        if (rec.texts.size() != results.size()) Fail(in, "no value, yet not every result cleared");
        for (std::size_t k = 0; k < results.size(); ++k) {
            if (rec.texts[k].field != results[k].field || !rec.texts[k].text.empty())
                Fail(in, "no value, yet wrote a text");
        }
        if (rec.messages.size() != 1 || rec.messages[0] != kNoValueMessage) {
            Fail(in, "no value, but not exactly one no-value message");
        }
        if (!SameBits(state, in.state)) Fail(in, "no value, yet the state changed");
    } else {
        CheckWritten(in, state, rec);
    }

    // Called for each outcome; it returns at once for inputs that Acceptable turns down, mode None
    // among them.
    CheckAgainstExactValue(in, state, outcome);

    // Nothing is kept between calls: the same inputs give the same outcome again.
    CalcState again = in.state;
    Recorder rec2;
    // The states are compared bitwise, because NaN inputs carried through both calls would look
    // different under ==.
    if (Calculate(again, in.mode, rec2, in.separator) != outcome || rec2.texts != rec.texts ||
        rec2.messages != rec.messages || !SameBits(again, state)) {
        Fail(in, "a second call on the same inputs differs");
    }
}

}  // namespace
}  // namespace orvanta::core

// Failures leave through abort, so a return means the input passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvanta::core::CheckCall(orvanta::core::Decode(data, size));
    return 0;
}
