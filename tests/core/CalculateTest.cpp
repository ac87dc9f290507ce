/*
 * Checks Calculate from the outside: a CalcState goes in, a Recorder stands where the windows
 * would, and the outcome, stored floats, texts and order of writes are compared with expected
 * values. Rows come from a CSV table and from tables in the code; a row sets the selectors, puts
 * the given value in the place Val chooses and runs one mode. Results must be both stored and
 * shown, while inputs without a value must leave the state alone and clear the fields. The last
 * two groups cover cancelling terms near a vanishing divisor and the exact float that rounding
 * must give.
 */
#include "core/Calculate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ExpectedResults.h"
#include "ValueState.h"
#include "core/NumberText.h"

namespace orvanta::core {
namespace {

// Records what Calculate writes, as the windows would show it.
struct Recorder : CalcTarget {
    // The last text of each field; a field never written has no entry, which differs from one
    // cleared with an empty text.
    std::map<ResultField, std::string> texts;
    // One entry per write, so a field written twice or out of step order shows up here though not
    // in texts.
    std::vector<ResultField> order;
    int noValue = 0;
    void SetFieldText(ResultField field, std::string_view text) override
    {
        // Copied, since the view need not outlast the call.
        texts[field] = std::string(text);
        order.push_back(field);
    }
    void ReportNoValue(std::string_view message) override
    {
        EXPECT_EQ(message, kNoValueMessage);
        ++noValue;
    }
    // Only the rate has a value that may stand without the other.
    void ReportNote(std::string_view message) override { ADD_FAILURE() << message; }
};

// Equal bits are stricter than equal floats: 0 and -0 compare equal as floats but differ here.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Drops the quantities and keeps the step order, for comparison with Recorder::order.
std::vector<ResultField> Fields(const std::vector<CaseResult>& results)
{
    std::vector<ResultField> fields;
    for (const CaseResult& r : results) fields.push_back(r.field);
    return fields;
}

// Takes a number through IsNumericText and TextToSingle, so that inputs carry the program's own
// rounding to float. A text that is not numeric is reported as a failure but still converted.
float Read(const std::string& text)
{
    EXPECT_TRUE(IsNumericText(text)) << text;
    return TextToSingle(text);
}

// ---- reference cases computed from the payment series themselves ----------

struct OracleRow {
    std::map<std::string, std::string> cell;
    int line = 0;
    // at() throws for a column the header lacks, so a misspelt name cannot pass for an empty cell.
    const std::string& operator[](const std::string& k) const { return cell.at(k); }
};

// Reads the table into one map per row, keyed by the names in the header. A file that cannot be
// opened or has no header gives no rows, which leaves ReferenceCase without cases; TableIsThere
// fails then.
std::vector<OracleRow> LoadOracle()
{
    std::ifstream in(ORVANTA_TEST_DATA "/cases.csv");
    std::vector<OracleRow> rows;
    std::string header;
    if (!std::getline(in, header)) return rows;
    auto split = [](std::string line) {
        // A file with CR LF line ends would otherwise leave the CR on the last cell and on the
        // last column name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> out;
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, ',')) out.push_back(item);
        // getline reports no empty item after a final comma: "a,b," gives a and b, and the empty
        // third cell is added here.
        if (!line.empty() && line.back() == ',') out.emplace_back();
        return out;
    };
    const auto names = split(header);
    std::string line;
    int number = 1;
    while (std::getline(in, line)) {
        // Counted before the test for an empty line, so that skipped lines keep the later numbers
        // true to the file.
        ++number;
        if (line.empty()) continue;
        const auto values = split(line);
        OracleRow row;
        row.line = number;
        // A short line gets empty cells for the columns it lacks, so operator[] finds every name
        // of the header; cells beyond the header are dropped.
        for (std::size_t k = 0; k < names.size(); ++k)
            row.cell[names[k]] = k < values.size() ? values[k] : "";
        rows.push_back(row);
    }
    return rows;
}

// Reads an expected float without the program's TextToSingle, so that a mistake there cannot hide
// itself. from_chars ignores the locale and rounds once, straight to float; comparing ptr with the
// end rejects trailing characters.
float Exact(const std::string& text)
{
    float f = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), f);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    return f;
}

// GoogleTest finds this by the type of its argument and prints the line for a failed case instead
// of the raw object.
void PrintTo(const OracleRow& row, std::ostream* os) { *os << "cases.csv line " << row.line; }

// One named case per reference row, so that a failure names its row.
class ReferenceCase : public testing::TestWithParam<OracleRow> {};

std::string ReferenceCaseName(const testing::TestParamInfo<OracleRow>& info)
{
    std::string name = "line" + std::to_string(info.param.line) + "_" + info.param["Cat"] + "_" +
                       info.param["PayV"] + "_" + info.param["Val"];
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Keeps a missing or shortened table from looking like success, since rows that are not loaded
// cannot fail in ReferenceCase.
TEST(ReferenceCases, TableIsThere)
{
    ASSERT_GE(LoadOracle().size(), 60u) << "reference table not found or short";
}

// Builds the state from the row, runs Calculate once and goes through the four possible results.
// An exp_ cell with a number describes what must be stored and shown; an empty one means that the
// case does not compute that quantity.
TEST_P(ReferenceCase, MatchesTheReferenceResult)
{
    const OracleRow& row = GetParam();
    {
        SCOPED_TRACE("cases.csv line " + std::to_string(row.line) + ": " + row["note"]);
        CalcState state;
        Recorder rec;
        const bool payback = row["Cat"] == "Payback";
        // Any cell other than Beg counts as End.
        const PayTiming pay = row["PayV"] == "Beg" ? PayTiming::Beg : PayTiming::End;
        state.i = Read(row["i"]);
        if (payback) {
            state.PayP = pay;
            state.C = Read(row["C"]);
            state.R = Read(row["R"]);
        } else {
            state.Cat = row["Cat"] == "Equ"   ? SeriesKind::Equ
                        : row["Cat"] == "Def" ? SeriesKind::Def
                                              : SeriesKind::Rat;
            state.PayV = pay;
            state.Val = row["Val"] == "P"   ? BaseValue::P
                        : row["Val"] == "M" ? BaseValue::M
                                            : BaseValue::S;
            state.n = Read(row["n"]);
            // An empty cell keeps the default h.
            if (!row["h"].empty()) state.h = Read(row["h"]);
            if (state.Val == BaseValue::P) state.P = Read(row["P"]);
            // Periodic depends on Cat, so Cat has to be set before this.
            if (state.Val == BaseValue::M) state.Periodic() = Read(row["M_or_U_or_A"]);
            if (state.Val == BaseValue::S) state.S = Read(row["S"]);
        }
        // Kept to show, bit by bit, that quantities the case does not compute stay as they were.
        const CalcState before = state;
        // ASSERT ends the row here, since without written results the comparisons below would only
        // repeat the failure.
        ASSERT_EQ(Calculate(state, payback ? Mode::PaybackPeriod : Mode::ValueConversion, rec),
                  CalcOutcome::Written);
        EXPECT_EQ(rec.noValue, 0);

        struct Check {
            const char* column;
            // A pointer to member, so that one loop can read the same quantity from both state and
            // before.
            float CalcState::*stored;
            ResultField field;
        };
        // One field, ValueM, shows the periodic value of all three kinds, while each kind stores
        // it in a member of its own.
        float CalcState::*periodic = state.Cat == SeriesKind::Equ   ? &CalcState::M
                                     : state.Cat == SeriesKind::Def ? &CalcState::U
                                                                    : &CalcState::A;
        const Check checks[] = {{"P", &CalcState::P, ResultField::ValueP},
                                {"M_or_U_or_A", periodic, ResultField::ValueM},
                                {"S", &CalcState::S, ResultField::ValueS},
                                {"n", &CalcState::n, ResultField::PeriodN}};
        for (const Check& c : checks) {
            const std::string expected = row[std::string("exp_") + c.column];
            if (expected.empty()) {
                // Not computed: neither stored nor written.
                EXPECT_EQ(Bits(state.*c.stored), Bits(before.*c.stored)) << c.column;
                EXPECT_EQ(rec.texts.count(c.field), 0u) << c.column;
                continue;
            }
            const float want = Exact(expected);
            // Rows marked robust must match to the last bit and character. In the others the
            // stored result only has to lie within 1e-6 of zero, and neither its exact value nor
            // its text is compared.
            if (row["robust"] == "yes") {
                EXPECT_EQ(Bits(state.*c.stored), Bits(want))
                    << c.column << ": got " << state.*c.stored << " want " << want;
                EXPECT_EQ(rec.texts[c.field], row[std::string("txt_") + c.column]) << c.column;
            } else {
                EXPECT_LT(std::fabs(state.*c.stored), 1e-6f) << c.column;
            }
        }
        // Selectors and the other kinds' periodic values are never touched.
        EXPECT_EQ(state.Cat, before.Cat);
        EXPECT_EQ(state.PayV, before.PayV);
        EXPECT_EQ(state.PayP, before.PayP);
        EXPECT_EQ(state.Val, before.Val);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReferenceCase, testing::ValuesIn(LoadOracle()), ReferenceCaseName);

// ---- worked examples ------------------------------------------------------

TEST(Calculate, DefaultsGiveTheDocumentedResults)
{
    // The texts follow from P = 1, i = 0.03 and n = 10: M = 0.03 / (1 - 1.03^-10) = 0.1172305, and
    // S = M (1.03^10 - 1) / 0.03 = 1.343916.
    CalcState state;
    Recorder rec;
    Calculate(state, Mode::ValueConversion, rec);
    EXPECT_EQ(rec.texts[ResultField::ValueM], "0.1172305");
    EXPECT_EQ(rec.texts[ResultField::ValueS], "1.343916");
    EXPECT_EQ(rec.order, Fields(test::ExpectedResults(SeriesKind::Equ, BaseValue::P)));
    EXPECT_EQ(state.P, 1.0f);

    // With C = 3, R = 0.3 and i = 0.03, C i / R is 0.3 and n = -ln(1 - 0.3) / ln(1.03) = 12.06662.
    // Payments at the start of a period divide that 0.3 by 1.03 first, which gives 11.64694.
    CalcState payback;
    Recorder end, beg;
    Calculate(payback, Mode::PaybackPeriod, end);
    EXPECT_EQ(end.texts[ResultField::PeriodN], "12.06662");
    payback.PayP = PayTiming::Beg;
    // Runs on the state that already holds the n of the first run; n is a result in this mode and
    // must not affect the second run.
    Calculate(payback, Mode::PaybackPeriod, beg);
    EXPECT_EQ(beg.texts[ResultField::PeriodN], "11.64694");
    EXPECT_EQ(beg.texts.size(), 1u);
    EXPECT_EQ(payback.C, 3.0f);
    EXPECT_EQ(payback.R, 0.3f);
}

// A conversion has two steps, and the second must start from the first result as rounded to float,
// not from the double behind it. Here M is shown as 0.1344314, and its rounding moves the last
// shown digit of S from 3.612222 to 3.612223.
TEST(Calculate, StepOneReadsTheStoredSinglePrecisionValue)
{
    CalcState state;
    state.P = 2.0f;
    state.n = 20.0f;
    Recorder rec;
    Calculate(state, Mode::ValueConversion, rec);
    EXPECT_EQ(rec.texts[ResultField::ValueM], "0.1344314");
    EXPECT_EQ(rec.texts[ResultField::ValueS], "3.612223");  // 3.612222 from the unrounded M
    // The same two steps in double without rounding M in between; the inequality shows that this
    // example can tell the two ways apart.
    const double fromDouble = 2.0 * double{0.03f} / (1 - std::pow(1 + double{0.03f}, -20.0));
    EXPECT_NE(SingleToText(static_cast<float>(fromDouble * (std::pow(1 + double{0.03f}, 20.0) - 1) /
                                              double{0.03f})),
              "3.612223");
}

// The payments are 0, U, 2U and so on, so S = U ((1.05^10 - 1) / 0.05 - 10) / 0.05 * 1.05, about
// 54.13574 U, and U = 100 / 54.13574 = 1.847208. P is S / 1.05^10 = 61.39132.
TEST(Calculate, TypicalRequestDefBegFromS)
{
    CalcState state;
    state.Cat = SeriesKind::Def;
    state.PayV = PayTiming::Beg;
    state.Val = BaseValue::S;
    state.S = Read("100");
    state.i = Read("0.05");
    state.n = Read("10");
    Recorder rec;
    Calculate(state, Mode::ValueConversion, rec);
    EXPECT_EQ(rec.texts[ResultField::ValueM], "1.847208");
    EXPECT_EQ(rec.texts[ResultField::ValueP], "61.39132");
    EXPECT_EQ(rec.order, Fields(test::ExpectedResults(SeriesKind::Def, BaseValue::S)));
    EXPECT_EQ(state.S, 100.0f);
    // A Def case stores its periodic value in U; the members of the other two kinds keep their
    // defaults.
    EXPECT_EQ(state.M, CalcState{}.M);
    EXPECT_EQ(state.A, CalcState{}.A);
}

// No payments sum to zero, so this direction has an answer with n = 0. The opposite one, a
// periodic value from P or S, would divide by that zero sum and has no value.
TEST(Calculate, ZeroPeriodsWithAGivenPeriodicValueGiveZero)
{
    for (auto cat : {SeriesKind::Equ, SeriesKind::Def, SeriesKind::Rat}) {
        for (auto pay : {PayTiming::End, PayTiming::Beg}) {
            SCOPED_TRACE(int(cat) * 10 + int(pay));
            CalcState state;
            state.Cat = cat;
            state.PayV = pay;
            state.Val = BaseValue::M;
            state.n = 0.0f;
            Recorder rec;
            ASSERT_EQ(Calculate(state, Mode::ValueConversion, rec), CalcOutcome::Written);
            EXPECT_EQ(state.P, 0.0f);
            EXPECT_EQ(state.S, 0.0f);
            // The text is 0, not empty: an empty text would mean that there is no value.
            EXPECT_EQ(rec.texts[ResultField::ValueP], "0");
            EXPECT_EQ(rec.texts[ResultField::ValueS], "0");
        }
    }
}

// Every case, with its closed forms and with its limits, and the payback period: what
// CaseResults names is what Calculate stores and writes, field by field in step order, and
// what it clears when there is no value.
TEST(Calculate, WritesTheResultsOfEachCaseInStepOrder)
{
    struct Run {
        CalcState state;
        Mode mode;
        std::vector<CaseResult> expected;
    };
    // Three kinds, two timings and three given values, each with the default rate and at a limit,
    // make 36 runs; the payback period adds 2 times 2, so 40 in all.
    std::vector<Run> runs;
    for (auto cat : {SeriesKind::Equ, SeriesKind::Def, SeriesKind::Rat}) {
        for (auto pay : {PayTiming::End, PayTiming::Beg}) {
            for (auto val : {BaseValue::P, BaseValue::M, BaseValue::S}) {
                CalcState state;
                state.Cat = cat;
                state.PayV = pay;
                state.Val = val;
                runs.push_back({state, Mode::ValueConversion, test::ExpectedResults(cat, val)});
                // The closed forms divide by i, or for Rat by i - h. With that divisor at zero the
                // limit of the series applies, and it must fill the same fields in the same order.
                state.i = cat == SeriesKind::Rat ? state.h : 0.0f;  // the limits
                runs.push_back({state, Mode::ValueConversion, test::ExpectedResults(cat, val)});
            }
        }
    }
    for (auto pay : {PayTiming::End, PayTiming::Beg}) {
        CalcState state;
        state.PayP = pay;
        runs.push_back({state, Mode::PaybackPeriod, test::ExpectedPaybackResults()});
        state.i = 0.0f;
        runs.push_back({state, Mode::PaybackPeriod, test::ExpectedPaybackResults()});
    }
    for (const Run& run : runs) {
        SCOPED_TRACE(testing::Message()
                     << "Cat " << int(run.state.Cat) << " PayV " << int(run.state.PayV) << " Val "
                     << int(run.state.Val) << " PayP " << int(run.state.PayP) << " i "
                     << run.state.i << " mode " << int(run.mode));
        EXPECT_EQ(CaseResults(run.state, run.mode), run.expected);

        // A copy, because the cleared run below starts again from the untouched inputs.
        CalcState state = run.state;
        Recorder rec;
        ASSERT_EQ(Calculate(state, run.mode, rec), CalcOutcome::Written);
        EXPECT_EQ(rec.order, Fields(run.expected));
        for (const CaseResult& r : run.expected) {
            // Ties the text to the stored float, so a result that is shown but not stored, or the
            // other way round, fails.
            EXPECT_EQ(rec.texts[r.field], SingleToText(state.Value(r.quantity)))
                << QuantityName(r.quantity);
        }

        // No periods leave a value conversion from P or S without a value, and no return
        // the payback period; the fields of the case are cleared.
        if (run.mode == Mode::ValueConversion && run.state.Val == BaseValue::M) continue;
        CalcState none = run.state;
        // Both are zeroed whatever the mode: a conversion depends on n and not on R, a payback
        // period on R while n is only its result.
        none.n = 0.0f;
        none.R = 0.0f;
        Recorder cleared;
        ASSERT_EQ(Calculate(none, run.mode, cleared), CalcOutcome::NoValue);
        // Clearing goes through SetFieldText too, field by field in the same step order.
        EXPECT_EQ(cleared.order, Fields(run.expected));
        for (const auto& [field, text] : cleared.texts) EXPECT_EQ(text, "") << int(field);
    }
}

// Nothing is an outcome apart from NoValue: no field is cleared, no message appears and the state
// stays at its defaults.
TEST(Calculate, ModeNoneWritesNothing)
{
    CalcState state;
    Recorder rec;
    EXPECT_EQ(Calculate(state, Mode::None, rec), CalcOutcome::Nothing);
    EXPECT_TRUE(rec.texts.empty());
    EXPECT_EQ(rec.noValue, 0);
    EXPECT_EQ(state, CalcState{});
}

TEST(Calculate, WritesTheLocaleSeparator)
{
    CalcState state;
    Recorder rec;
    // Calls that leave the separator out get a decimal point, as in the 0.1172305 of the defaults.
    Calculate(state, Mode::ValueConversion, rec, ",");
    EXPECT_EQ(rec.texts[ResultField::ValueM], "0,1172305");
}

// ---- where the closed forms divide by zero ---------------------------------

using ::orvanta::test::ValueState;

struct LimitRow {
    // Used only in the trace, so blanks are allowed, unlike in the rows that name a test.
    const char* name;
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    float given, i, n, h;
    // The given quantity is among these and must come back unchanged.
    float P, periodic, S;  // expected, exact in single precision
};

TEST(Calculate, ZeroRateAndEqualRatesUseTheLimitOfTheSeries)
{
    using enum SeriesKind;
    // At i = 0 nothing is discounted, so P and S are the plain sum: 50 over 5 periods is 10 each,
    // and Def with n = 10 has 0 + 1 + ... + 9 = 45, so 90 / 45 = 2. For Rat with h = i = 1,
    // payments of 3 and 6 are worth 3/2 + 6/4 = 3 at the start and 3 * 2^2 = 12 at the end;
    // payments at the start of each period double these to 6 and 24.
    const LimitRow rows[] = {
        {"equ end P", Equ, PayTiming::End, BaseValue::P, 50, 0, 5, 0, 50, 10, 50},
        {"equ beg M", Equ, PayTiming::Beg, BaseValue::M, 4, 0, 2.5f, 0, 10, 4, 10},
        {"def end P", Def, PayTiming::End, BaseValue::P, 90, 0, 10, 0, 90, 2, 90},
        {"def beg S", Def, PayTiming::Beg, BaseValue::S, 90, 0, 10, 0, 90, 2, 90},
        {"def end M", Def, PayTiming::End, BaseValue::M, 2, 0, 4, 0, 12, 2, 12},
        {"rat end M h=i", Rat, PayTiming::End, BaseValue::M, 3, 1, 2, 1, 3, 3, 12},
        {"rat beg M h=i", Rat, PayTiming::Beg, BaseValue::M, 3, 1, 2, 1, 6, 3, 24},
        {"rat end S h=i", Rat, PayTiming::End, BaseValue::S, 12, 1, 2, 1, 3, 3, 12},
        {"rat beg P h=i", Rat, PayTiming::Beg, BaseValue::P, 6, 1, 2, 1, 6, 3, 24},
        {"rat zero rate h=i=0", Rat, PayTiming::End, BaseValue::P, 8, 0, 4, 0, 8, 2, 8},
    };
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        CalcState state = ValueState(row.cat, row.pay, row.val, row.given, row.i, row.n, row.h);
        Recorder rec;
        ASSERT_EQ(Calculate(state, Mode::ValueConversion, rec), CalcOutcome::Written);
        EXPECT_EQ(state.P, row.P);
        EXPECT_EQ(state.Periodic(), row.periodic);
        EXPECT_EQ(state.S, row.S);
    }
    // At zero rate the period is C / R = 3 / 0.5 = 6, and the timing of the payments makes no
    // difference.
    for (auto pay : {PayTiming::End, PayTiming::Beg}) {
        CalcState state;
        state.PayP = pay;
        state.i = 0;
        state.C = 3;
        state.R = 0.5f;
        Recorder rec;
        ASSERT_EQ(Calculate(state, Mode::PaybackPeriod, rec), CalcOutcome::Written);
        EXPECT_EQ(state.n, 6.0f);
        EXPECT_EQ(rec.texts[ResultField::PeriodN], "6");
    }
}

// ---- no value: nothing stored, the result fields cleared, one message -------

struct NoValueRow {
    const char* name;
    Mode mode;
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    // A row fills in all of them, though a conversion does not depend on C and R, nor a payback
    // period on given, n and h.
    float given, i, n, h, C, R;
};

// Whatever the reason, the outcome is the same: NoValue, one message, the fields of the case
// emptied and the state left as it was, the given value included.
TEST(Calculate, InputsWithoutAValueStoreNothingAndClearTheResults)
{
    using enum SeriesKind;
    constexpr auto V = Mode::ValueConversion;
    constexpr auto B = Mode::PaybackPeriod;
    // With n = 1 the Def series is a single payment of 0, so no U yields the given P or S. 1 + h =
    // -2 has no real power 2.5. From P = 3e38 at n = 0.5 the first step needs about 6.1e38, more
    // than a float holds. With C = 20 and i = 0.03 the interest of 0.6 exceeds the return of 0.3,
    // and with C = 2 and i = 0.5 it equals the return of 1, so the investment is never repaid.
    const NoValueRow rows[] = {
        {"periodic from P with n 0", V, Equ, PayTiming::End, BaseValue::P, 1, 0.03f, 0, 0, 3, 0.3f},
        {"periodic from S with n 0", V, Rat, PayTiming::Beg, BaseValue::S, 1, 0.03f, 0, 0.02f, 3,
         0.3f},
        {"zero rate and n 0", V, Equ, PayTiming::End, BaseValue::S, 1, 0, 0, 0, 3, 0.3f},
        {"def U from P with n 1", V, Def, PayTiming::End, BaseValue::P, 1, 0.03f, 1, 0, 3, 0.3f},
        {"def U from S with n 1, beg", V, Def, PayTiming::Beg, BaseValue::S, 1, 0.03f, 1, 0, 3,
         0.3f},
        {"def zero rate n 1", V, Def, PayTiming::End, BaseValue::P, 1, 0, 1, 0, 3, 0.3f},
        {"negative base, fractional n", V, Rat, PayTiming::End, BaseValue::M, 1, 0.03f, 2.5f, -3, 3,
         0.3f},
        {"S beyond single range", V, Equ, PayTiming::End, BaseValue::M, 3e38f, 0.03f, 10, 0, 3,
         0.3f},
        {"step 0 beyond single range", V, Equ, PayTiming::End, BaseValue::P, 3e38f, 0.03f, 0.5f, 0,
         3, 0.3f},
        {"never repays, end", B, Equ, PayTiming::End, BaseValue::P, 1, 0.03f, 10, 0, 20, 0.3f},
        {"never repays, beg", B, Equ, PayTiming::Beg, BaseValue::P, 1, 0.1f, 10, 0, 20, 1.0f},
        {"return equals interest", B, Equ, PayTiming::End, BaseValue::P, 1, 0.5f, 10, 0, 2, 1},
        {"no return, zero rate", B, Equ, PayTiming::End, BaseValue::P, 1, 0, 10, 0, 3, 0},
        {"no return at all", B, Equ, PayTiming::End, BaseValue::P, 1, 0.03f, 10, 0, 0, 0},
    };
    for (const NoValueRow& row : rows) {
        SCOPED_TRACE(row.name);
        CalcState state;
        state.Cat = row.cat;
        state.PayV = row.pay;
        state.PayP = row.pay;
        state.Val = row.val;
        state.i = row.i;
        state.n = row.n;
        state.h = row.h;
        state.C = row.C;
        state.R = row.R;
        if (row.val == BaseValue::P) state.P = row.given;
        if (row.val == BaseValue::M) state.Periodic() = row.given;
        if (row.val == BaseValue::S) state.S = row.given;
        const CalcState before = state;
        Recorder rec;
        EXPECT_EQ(Calculate(state, row.mode, rec), CalcOutcome::NoValue);
        // One message per call, even where two fields are cleared.
        EXPECT_EQ(rec.noValue, 1);
        // The two fields of the case's steps, or the period.
        using F = ResultField;
        // Compared as a whole map, so a write to any other field fails too.
        const std::map<ResultField, std::string> cleared =
            row.mode == B             ? std::map<F, std::string>{{F::PeriodN, ""}}
            : row.val == BaseValue::P ? std::map<F, std::string>{{F::ValueM, ""}, {F::ValueS, ""}}
            : row.val == BaseValue::M ? std::map<F, std::string>{{F::ValueP, ""}, {F::ValueS, ""}}
                                      : std::map<F, std::string>{{F::ValueM, ""}, {F::ValueP, ""}};
        EXPECT_EQ(rec.texts, cleared);
        // Compares bytes, so that even a change from 0 to -0 counts. When only the second step has
        // no value, the result of the first must not be stored either.
        EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0);
    }
}

}  // namespace
}  // namespace orvanta::core

namespace orvanta::core {
namespace {

// ---- near the points where a divisor vanishes: the exact value or none -------

struct NearLimitRow {
    // Becomes part of the test's name: letters, digits and underscores only, and no name twice.
    const char* name;
    Mode mode;
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    // Texts rather than floats, so that Read does the rounding: 1E-06 and 1.00000011E-06 become
    // neighbouring floats.
    const char *given, *i, *n, *h, *C, *R;  // as typed; "" keeps the default
    const char *P, *periodic, *S, *period;  // shown; nullptr: not written; "" no value
};

class NearLimit : public testing::TestWithParam<NearLimitRow> {};

TEST_P(NearLimit, ShowsTheExactValueOrNone)
{
    const NearLimitRow& row = GetParam();
    CalcState state;
    state.Cat = row.cat;
    state.PayV = row.pay;
    state.PayP = row.pay;
    state.Val = row.val;
    // Empty texts keep the defaults, so the last two rows of the table, which give no input at
    // all, take the ordinary case through the same path.
    for (auto [text, field] : {std::pair{row.i, &state.i},
                               {row.n, &state.n},
                               {row.h, &state.h},
                               {row.C, &state.C},
                               {row.R, &state.R}})
        if (*text) *field = Read(text);
    if (*row.given) {
        if (row.val == BaseValue::P) state.P = Read(row.given);
        if (row.val == BaseValue::M) state.Periodic() = Read(row.given);
        if (row.val == BaseValue::S) state.S = Read(row.given);
    }
    Recorder rec;
    const CalcOutcome outcome = Calculate(state, row.mode, rec);
    // An empty expected text in one column marks the whole case as without a value, because one
    // missing result takes the other with it. The pointer is tested first, since nullptr means
    // that the field is not written.
    const bool none = (row.P && !*row.P) || (row.periodic && !*row.periodic) ||
                      (row.S && !*row.S) || (row.period && !*row.period);
    ASSERT_EQ(outcome, none ? CalcOutcome::NoValue : CalcOutcome::Written);
    // That the fields are emptied and nothing is stored is left to
    // InputsWithoutAValueStoreNothingAndClearTheResults.
    if (none) return;
    const std::pair<const char*, ResultField> shown[] = {{row.P, ResultField::ValueP},
                                                         {row.periodic, ResultField::ValueM},
                                                         {row.S, ResultField::ValueS},
                                                         {row.period, ResultField::PeriodN}};
    for (auto [want, field] : shown) {
        // Looked up with count, because operator[] would add an empty entry and hide the
        // difference between unwritten and cleared.
        if (!want)
            EXPECT_EQ(rec.texts.count(field), 0u);
        else
            EXPECT_EQ(rec.texts[field], want);
    }
}

using enum SeriesKind;
// Short names for the tables. End and Beg are used again by kRounding further down: the unnamed
// namespace is the same one when it is opened again in this file.
constexpr auto V = Mode::ValueConversion;
constexpr auto B = Mode::PaybackPeriod;
constexpr auto End = PayTiming::End;
constexpr auto Beg = PayTiming::Beg;

// Some rows can be followed by hand. DefTinyRate is nearly undiscounted, so 0 + 1 + ... + 9 = 45;
// DefHugePTinyRate has 0 + 1 + 2 = 3 and 3E+38 / 3 = 1E+38. PaybackNeverRepays sets interest of
// 1E+18 * 1E-17 = 10 against a return of 1. In RatHugeNegativePeriods the power vanishes and
// leaves 100 / (0.05 - 0.06) = -10000. PaybackNegativeReturn gives -ln(1.1) / ln(1.1) = -1, and
// with that n EquNegativePeriods gives 100 (1 - 1.1) / 0.1 = -100.
const NearLimitRow kNearLimit[] = {
    // Cases that double evaluation got plainly wrong.
    {"DefTinyRate", V, Def, End, BaseValue::M, "1", "1E-09", "10", "", "", "", "45", nullptr, "45",
     nullptr},
    {"DefTinyRateOnePeriod", V, Def, End, BaseValue::M, "100", "1E-09", "1", "", "", "", "0",
     nullptr, "0", nullptr},
    {"EquTinyRate", V, Equ, End, BaseValue::P, "100", "1E-15", "10", "", "", "", nullptr, "10",
     "100", nullptr},
    {"PaybackTinyRate", B, Equ, End, BaseValue::P, "", "1E-15", "", "", "3", "0.3", nullptr,
     nullptr, nullptr, "10"},
    {"RatHOneStepFromI", V, Rat, End, BaseValue::M, "100", "1E-06", "10", "1.00000011E-06", "", "",
     "999.999", nullptr, "1000.009", nullptr},
    {"PaybackNeverRepays", B, Equ, End, BaseValue::P, "", "1E-17", "", "", "1E+18", "1", nullptr,
     nullptr, nullptr, ""},
    {"PaybackBegHugeC", B, Equ, Beg, BaseValue::P, "", "1E-17", "", "", "1E+18", "100", nullptr,
     nullptr, nullptr, "1.053605E+16"},
    {"EquHugePeriods", V, Equ, End, BaseValue::P, "100", "1E-17", "1E+18", "", "", "", nullptr,
     "1.000045E-15", "2202646", nullptr},
    {"DefBegNoPeriods", V, Def, Beg, BaseValue::P, "100", "1E-10", "0", "", "", "", nullptr, "", "",
     nullptr},
    {"RatCloseRatesShortPeriod", V, Rat, End, BaseValue::S, "3.6583", "1.75870571E-08", "0.001",
     "1.75870607E-08", "", "", "3.6583", "3658.3", nullptr, nullptr},
    // Where only the highest precision step settles the cancellation.
    {"DefBegTinyRateTinyPeriods", V, Def, Beg, BaseValue::M, "1", "7.174648E-43", "1.401298E-45",
     "", "", "", "-1.401298E-45", nullptr, "-1.401298E-45", nullptr},
    // The exact path decides a value that is not round.
    {"EquTinyRatePeriodsNearOne", V, Equ, End, BaseValue::P, "3.6583", "1.401298E-45",
     "1.0000001", "", "", "", nullptr, "3.658299", "3.6583", nullptr},
    {"EquBegCloseRatePeriodsBelowOne", V, Equ, Beg, BaseValue::P, "1", "1.75870571E-08",
     "0.99999994", "", "", "", nullptr, "1", "1", nullptr},
    // Powers far beyond the exponent range of the multiple precision library
    // (and beyond 2^30, where its exponent is a 32-bit long): the results
    // below half the smallest subnormal are 0, the others keep their value.
    {"RatHugePeriodsFromS", V, Rat, End, BaseValue::S, "100", "0.05", "1E+20", "0.06", "", "", "0",
     "0", nullptr, nullptr},
    {"RatHugePeriodsFromZeroP", V, Rat, End, BaseValue::P, "0", "0.05", "1E+20", "0.06", "", "",
     nullptr, "0", "0", nullptr},
    {"RatHugePeriodsOverflow", V, Rat, End, BaseValue::M, "100", "0.05", "1E+20", "0.06", "", "",
     "", "", "", nullptr},
    {"RatPeriodsBeyond32BitExponents", V, Rat, End, BaseValue::S, "100", "0.05", "1E+12", "0.06",
     "", "", "0", "0", nullptr, nullptr},
    {"RatHugeNegativePeriods", V, Rat, End, BaseValue::M, "100", "0.05", "-1E+20", "0.06", "", "",
     "-10000", nullptr, "0", nullptr},
    {"RatNegativePeriodsBeyond32BitExponents", V, Rat, End, BaseValue::M, "100", "0.05", "-1E+12",
     "0.06", "", "", "-10000", nullptr, "0", nullptr},
    {"DefHugePeriodsSmallestP", V, Def, End, BaseValue::P, "1.40129846E-45", "0.03",
     "3.40282347E+38", "", "", "", nullptr, "0", "0", nullptr},
    // 1 + h = -(1 + i) with n even: the two powers cancel exactly.
    {"RatOppositeBasesEvenN", V, Rat, End, BaseValue::M, "100", "0.5", "2470", "-2.5", "", "", "0",
     nullptr, "0", nullptr},
    {"RatOppositeBasesEvenNSmaller", V, Rat, End, BaseValue::M, "100", "0.5", "2468", "-2.5", "",
     "", "0", nullptr, "0", nullptr},
    {"RatOppositeBasesNegativeEvenN", V, Rat, End, BaseValue::M, "100", "0.5", "-2470", "-2.5", "",
     "", "0", nullptr, "0", nullptr},
    // With 1 + h = 0 the powers of 1 + i cancel exactly: A = P (1 + i), here
    // on a midpoint between two floats, and its S from the stored A.
    {"RatZeroBaseCancellingPowers", V, Rat, End, BaseValue::P, "3", "1.1920929E-07", "2.5", "-1",
     "", "", nullptr, "3", "3.000001", nullptr},
    // An enclosure's upper end overflows while the value does not.
    {"DefHugePTinyRate", V, Def, End, BaseValue::P, "3E+38", "1E-19", "3", "", "", "", nullptr,
     "1E+38", "3E+38", nullptr},
    // i = -1: every power of 1 + i with a negative exponent divides by zero.
    {"DefRateMinusOneNoValue", V, Def, End, BaseValue::M, "5", "-1", "1", "", "", "", "", nullptr,
     "", nullptr},
    // A negative n, as a payback period stores it, and then as periods.
    {"PaybackNegativeReturn", B, Equ, End, BaseValue::P, "", "0.1", "", "", "1", "-1", nullptr,
     nullptr, nullptr, "-1"},
    {"EquNegativePeriods", V, Equ, End, BaseValue::M, "100", "0.1", "-1", "", "", "", "-100",
     nullptr, "-90.90909", nullptr},
    // Exactly zero where the closed form leaves a rounding residue.
    {"PaybackBegNoInvestment", B, Equ, Beg, BaseValue::P, "", "0.03", "", "", "0", "0.3", nullptr,
     nullptr, nullptr, "0"},
    {"DefOnePeriodFromU", V, Def, End, BaseValue::M, "100", "0.03", "1", "", "", "", "0", nullptr,
     "0", nullptr},
    {"DefBegOnePeriodFromTinyRateU", V, Def, Beg, BaseValue::M, "100", "1.40129846E-45", "1", "",
     "", "", "0", nullptr, "0", nullptr},
    // The ordinary defaults keep their results.
    {"Defaults", V, Equ, End, BaseValue::P, "", "", "", "", "", "", nullptr, "0.1172305",
     "1.343916", nullptr},
    {"PaybackDefaults", B, Equ, End, BaseValue::P, "", "", "", "", "", "", nullptr, nullptr,
     nullptr, "12.06662"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NearLimit, testing::ValuesIn(kNearLimit),
                         [](const testing::TestParamInfo<NearLimitRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orvanta::core

namespace orvanta::core {
namespace {

// ---- correct rounding: the stored float itself, where texts cannot tell ------

struct RoundingRow {
    // Also part of the test's name, so the rule for the names in NearLimitRow holds here too.
    const char* name;
    SeriesKind cat;
    PayTiming pay;
    BaseValue val;
    float given, i, n, h;
    Quantity q;    // the result checked
    // Used only to check the row itself; the stored result is held to want.
    double exact;  // its exact value, to double precision
    float want;    // the correctly rounded float
    bool tie;      // exact is a midpoint between two floats
};

class CorrectRounding : public testing::TestWithParam<RoundingRow> {};

// Works in two parts: the stored float is compared with want, and then want with exact, so that a
// wrong row can be told from a wrong result.
TEST_P(CorrectRounding, StoresTheNearestFloatTiesToEven)
{
    const RoundingRow& row = GetParam();
    CalcState state = ValueState(row.cat, row.pay, row.val, row.given, row.i, row.n, row.h);
    Recorder rec;
    ASSERT_EQ(Calculate(state, Mode::ValueConversion, rec), CalcOutcome::Written);
    // q may name the result of either step: DefBegNearTieFromS checks P, which comes second, and
    // EquMidpointHalfPeriod checks M, which comes first.
    const float got = state.Value(row.q);
    EXPECT_EQ(Bits(got), Bits(row.want)) << "got " << got << " want " << row.want;
    // The row itself: want is the nearest float, or at a midpoint the even one.
    const double below = std::nextafter(row.want, -HUGE_VALF);
    // HUGE_VALF keeps nextafter in float, so below and above are the neighbouring floats, which a
    // double holds exactly. A double argument would give neighbouring doubles instead.
    const double above = std::nextafter(row.want, HUGE_VALF);
    const double dw = std::fabs(row.exact - row.want);
    // want has to be at least as near to exact as both neighbours; a midpoint passes with equality
    // on one side.
    EXPECT_LE(dw, std::fabs(row.exact - below));
    EXPECT_LE(dw, std::fabs(row.exact - above));
    if (row.tie) {
        EXPECT_TRUE(dw == std::fabs(row.exact - below) || dw == std::fabs(row.exact - above));
        // Of two neighbouring floats exactly one has a last bit of 0, so this settles which side a
        // midpoint goes to.
        EXPECT_EQ(Bits(row.want) & 1u, 0u) << "a tie goes to the even float";
    }
}

// In RatBegMidpointOnePeriod the float 14001.1 times 1.5 is 21001.6494140625, halfway between two
// floats 2^-9 apart, and the lower one is even. In EquMidpointHalfPeriod 15 * 1118483 / 4 =
// 4194311.25 lies between 4194311 and 4194311.5, and again the lower is even. RatZeroBaseMidpoint
// goes up instead: 3 + 3 * 2^-23 lies between 3 + 2^-22 and 3 + 2^-21, and the second is even.
const RoundingRow kRounding[] = {
    // Near-ties: the double result lies within its bound of a midpoint.
    {"DefBegNearTieFromS", Def, Beg, BaseValue::S, 103741, 0.1875f, 257, 0, Quantity::P,
     6.8408572518008316E-15, 6.840857040042595E-15f, false},
    // Exact midpoints: S = A (1 + i) for one period, 15 P / 4 for i = 1.25, n = 1/2.
    {"RatBegMidpointOnePeriod", Rat, Beg, BaseValue::M, 14001.1f, 0.5f, 1, 0.50000006f,
     Quantity::S, 21001.6494140625, 21001.6484375f, true},
    {"EquMidpointHalfPeriod", Equ, End, BaseValue::P, 1118483, 1.25f, 0.5f, 0, Quantity::M,
     4194311.25, 4194311.0f, true},
    // 1 + h = 0: A = P (1 + i) through two powers of 1 + i that cancel exactly.
    {"RatZeroBaseMidpoint", Rat, End, BaseValue::P, 3, 0x1p-23f, 2.5f, -1, Quantity::A,
     3 + 0x3p-23, 3 + 0x1p-21f, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CorrectRounding, testing::ValuesIn(kRounding),
                         [](const testing::TestParamInfo<RoundingRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orvanta::core
