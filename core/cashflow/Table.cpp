#include "core/cashflow/Table.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orvanta::core::cashflow {

const std::string_view kAmountNotNumber = "金額が数値ではありません。";
const std::string_view kAmountTooManyDigits = "金額は有効数字 15 桁までです。";
const std::string_view kCountNotWhole = "回数は 1 から 9999 までの整数です。";
const std::string_view kTooManyColumns = "列は金額と回数の 2 列までです。";
const std::string_view kTooManyRows = "行は 1000 行までです。";
const std::string_view kTooManyPeriods = "期は合わせて 10000 期（最後の期が 9999）までです。";
const std::string_view kRateNotNumber = "利率が数値ではありません。";
const std::string_view kRateTooManyDigits = "利率は有効数字 15 桁までです。";
const std::string_view kRateNotAboveMinusOne = "利率は -1 より大きい値です。";
const std::string_view kFinanceNotNumber = "借入利率が数値ではありません。";
const std::string_view kFinanceTooManyDigits = "借入利率は有効数字 15 桁までです。";
const std::string_view kFinanceNotAboveMinusOne = "借入利率は -1 より大きい値です。";
const std::string_view kReinvestNotNumber = "再投資利率が数値ではありません。";
const std::string_view kReinvestTooManyDigits = "再投資利率は有効数字 15 桁までです。";
const std::string_view kReinvestNotAboveMinusOne = "再投資利率は -1 より大きい値です。";

std::string_view AmountMessage(NumberFault fault)
{
    return fault == NumberFault::kTooManyDigits ? kAmountTooManyDigits : kAmountNotNumber;
}

std::string PeriodsText(int first, int count)
{
    if (count <= 1) {
        return std::to_string(first);
    }
    return std::to_string(first) + "\u2013" + std::to_string(first + count - 1);
}

std::string TableError::Text() const
{
    if (line <= 0) {
        return std::string(message);
    }
    return std::to_string(line) + " 行目: " + std::string(message);
}

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One field as read, with the quotes taken off; a quote left open or text after the closing
// quote makes it no number of any kind.
struct Field {
    std::string text;
    bool malformed = false;
};

bool IsBlankField(const Field& field)
{
    return !field.malformed && field.text.find_first_not_of(" \t") == std::string::npos;
}

// A tab outside quotes means a spreadsheet's block; a quote toggles, so a doubled one inside a
// quoted field leaves the state as it was.
char FieldSeparator(std::string_view text)
{
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\t' && !quoted) {
            return '\t';
        }
    }
    return ',';
}

// The records of a CSV text, one at a time, with the line each starts on.
class Records {
public:
    Records(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    // False at the end of the text.
    bool Next(std::vector<Field>& fields, int& line)
    {
        if (m_pos >= m_text.size()) {
            return false;
        }
        fields.clear();
        line = m_line;
        for (;;) {
            // Past the two columns only whether anything stands there matters, so that a
            // line of a million commas keeps three fields.
            Field field = ReadField();
            if (fields.size() < 3) {
                fields.push_back(std::move(field));
            } else if (!IsBlankField(field)) {
                fields[2] = std::move(field);
            }
            if (m_pos < m_text.size() && m_text[m_pos] == m_separator) {
                ++m_pos;
                continue;
            }
            SkipLineEnd();
            return true;
        }
    }

private:
    bool AtLineEnd() const
    {
        return m_pos >= m_text.size() || m_text[m_pos] == '\r' || m_text[m_pos] == '\n';
    }

    // CR LF, LF or CR.
    void SkipLineEnd()
    {
        if (m_pos < m_text.size() && m_text[m_pos] == '\r') {
            ++m_pos;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '\n') {
            ++m_pos;
        }
        ++m_line;
    }

    Field ReadField()
    {
        Field field;
        if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
            while (!AtLineEnd() && m_text[m_pos] != m_separator) {
                field.text.push_back(m_text[m_pos++]);
            }
            field.malformed = field.text.find('"') != std::string::npos;
            return field;
        }
        ++m_pos;
        bool closed = false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '"') {
                    field.text.push_back('"');
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                closed = true;
                break;
            }
            // A quoted field may span lines; the next record's line counts them.
            if (c == '\n' ||
                (c == '\r' && (m_pos + 1 == m_text.size() || m_text[m_pos + 1] != '\n'))) {
                ++m_line;
            }
            field.text.push_back(c);
            ++m_pos;
        }
        while (!AtLineEnd() && m_text[m_pos] != m_separator) {
            if (m_text[m_pos] != ' ') {
                field.malformed = true;
            }
            ++m_pos;
        }
        field.malformed = field.malformed || !closed;
        return field;
    }

    std::string_view m_text;
    char m_separator;
    std::size_t m_pos = 0;
    int m_line = 1;
};

DecimalReading FieldAmount(const Field& field, std::string_view decimalSeparator)
{
    return field.malformed ? DecimalReading{} : ReadAmountWithFault(field.text, decimalSeparator);
}

// A header is a first line none of whose fields is a number; an amount of too many digits is
// one, refused as such rather than skipped.
bool IsHeader(const std::vector<Field>& fields, std::string_view decimalSeparator)
{
    for (const Field& field : fields) {
        if (!IsBlankField(field) &&
            FieldAmount(field, decimalSeparator).fault != NumberFault::kNotNumber) {
            return false;
        }
    }
    return true;
}

bool IsBlankRecord(const std::vector<Field>& fields)
{
    return std::all_of(fields.begin(), fields.end(), IsBlankField);
}

// One line's amount and count as the row-th row of the table, or what is wrong
// with it: a third column, an amount that does not read, a count not whole.
std::variant<Row, TableError> ReadRecord(const std::vector<Field>& fields, int line, int row,
                                         std::string_view decimalSeparator)
{
    for (std::size_t k = 2; k < fields.size(); ++k) {
        if (!IsBlankField(fields[k])) {
            return TableError{line, kTooManyColumns, row, 2};
        }
    }
    const DecimalReading amount = FieldAmount(fields[0], decimalSeparator);
    if (!amount.value) {
        return TableError{line, AmountMessage(amount.fault), row, 0};
    }
    std::optional<int> count = 1;
    if (fields.size() > 1) {
        count = fields[1].malformed ? std::nullopt : ReadCount(fields[1].text);
    }
    if (!count) {
        return TableError{line, kCountNotWhole, row, 1};
    }
    return Row{*amount.value, *count};
}

}  // namespace

std::variant<std::vector<Row>, TableError> ReadTable(std::string_view utf8Text,
                                                     std::string_view decimalSeparator)
{
    if (utf8Text.starts_with(kBom)) {
        utf8Text.remove_prefix(kBom.size());
    }
    Records records(utf8Text, FieldSeparator(utf8Text));
    std::vector<Row> rows;
    std::vector<Field> fields;
    int line = 0;
    bool first = true;
    long periods = 0;
    while (records.Next(fields, line)) {
        if (IsBlankRecord(fields)) {
            continue;
        }
        if (first) {
            first = false;
            if (IsHeader(fields, decimalSeparator)) {
                continue;
            }
        }
        // The row of the table this line would fill, ahead of the ones read.
        auto record = ReadRecord(fields, line, static_cast<int>(rows.size()), decimalSeparator);
        if (const TableError* error = std::get_if<TableError>(&record)) {
            return *error;
        }
        const Row& row = rows.emplace_back(std::get<Row>(record));
        periods += row.count;
        // Stop at once, so that a huge text costs no more than the limits.
        if (rows.size() > static_cast<std::size_t>(kMaxRows)) {
            return TableError{0, kTooManyRows};
        }
        if (periods > kMaxPeriods) {
            return TableError{0, kTooManyPeriods};
        }
    }
    return rows;
}

std::string WriteTable(const std::vector<Row>& rows)
{
    std::string text(kBom);
    text += "金額,回数\r\n";
    for (const Row& row : rows) {
        text += DecimalToText(row.amount);
        text += ',';
        text += std::to_string(row.count);
        text += "\r\n";
    }
    return text;
}

long TotalPeriods(const std::vector<Row>& rows)
{
    long total = 0;
    for (const Row& row : rows) {
        total += row.count;
    }
    return total;
}

std::optional<TableError> CheckLimits(const std::vector<Row>& rows)
{
    if (rows.size() > static_cast<std::size_t>(kMaxRows)) {
        return TableError{0, kTooManyRows};
    }
    if (TotalPeriods(rows) > kMaxPeriods) {
        return TableError{0, kTooManyPeriods};
    }
    return std::nullopt;
}

}  // namespace orvanta::core::cashflow
