/*
 * Holds the cash-flow table as texts and makes each edit an undoable replacement of a run of rows.
 * setData passes a typed cell to Splice, which pushes a command; pushing runs its redo at once,
 * and that calls Apply, which changes the rows and tells the views. Reset goes round the undo
 * stack. Both end by working out the periods again, since a row's periods depend on the counts
 * above it.
 */
#include "ui/windows/cashflow/CashFlowModel.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

#include "core/cashflow/Amount.h"
#include "ui/kit/Utf8.h"

namespace orvanta::ui {
namespace cf = core::cashflow;

// Empty rows between filled ones count: filled, empty, filled, empty gives 3.
int CashFlowModel::UsedRows() const
{
    int used = static_cast<int>(m_rows.size());
    while (used > 0 && m_rows[used - 1].IsEmpty()) --used;
    return used;
}

// Keeps the texts of both sides, so that undo is the same Apply with the two swapped. The model
// owns the stack and so outlives its commands.
class CashFlowModel::SpliceCommand : public QUndoCommand {
public:
    SpliceCommand(CashFlowModel& model, int first, std::vector<FlowTexts> before,
                  std::vector<FlowTexts> after, const QString& what)
        : QUndoCommand(what),
          m_model(model),
          m_first(first),
          m_before(std::move(before)),
          m_after(std::move(after))
    {
    }
    void redo() override { m_model.Apply(m_first, static_cast<int>(m_before.size()), m_after); }
    void undo() override { m_model.Apply(m_first, static_cast<int>(m_after.size()), m_before); }

private:
    CashFlowModel& m_model;
    int m_first;
    std::vector<FlowTexts> m_before, m_after;
};

CashFlowModel::CashFlowModel(std::string decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), m_separator(std::move(decimalSeparator))
{
    UpdatePeriods();
}

int CashFlowModel::rowCount(const QModelIndex& parent) const
{
    // The extra row is the empty one at the end. It has no entry in m_rows, so a row taken from an
    // index must be compared with m_rows.size() first.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size()) + 1;
}

int CashFlowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CashFlowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) {
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant();
    }
    const FlowTexts& row = m_rows[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
                case kPeriods: return m_periods[index.row()];
                case kAmount: return row.amount;
                case kCount: return row.count;
                default: return {};
            }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                index.column() == kPeriods ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
    }
}

QVariant CashFlowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
            case kPeriods: return QStringLiteral("期");
            case kAmount: return QStringLiteral("金額");
            case kCount: return QStringLiteral("回数");
            default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CashFlowModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == kPeriods ? base : base | Qt::ItemIsEditable;
}

// Refused text is returned as it came, for Read to report later. A blank count is tested before
// ReadCount, so it stays empty instead of turning into a number.
FlowTexts CashFlowModel::Accepted(FlowTexts texts) const
{
    if (const auto amount = cf::ReadAmount(ToUtf8(texts.amount), m_separator))
        texts.amount = FromUtf8(cf::DecimalToText(*amount, m_separator));
    if (texts.count.trimmed().isEmpty()) {
        texts.count.clear();
    } else if (const auto count = cf::ReadCount(ToUtf8(texts.count))) {
        texts.count = QString::number(*count);
    }
    return texts;
}

bool CashFlowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == kPeriods) return false;
    const int row = index.row();
    // The row at the end starts from empty texts and is inserted (count 0) instead of replaced.
    const bool existing = row < static_cast<int>(m_rows.size());
    FlowTexts texts = existing ? m_rows[row] : FlowTexts{};
    (index.column() == kAmount ? texts.amount : texts.count) = value.toString();
    texts = Accepted(texts);
    // No change is still a success, but leaves no undo step: spaces typed over an empty count
    // become empty again and equal the old row.
    if (existing ? texts == m_rows[row] : texts.IsEmpty()) return true;
    Splice(row, existing ? 1 : 0, {texts}, QStringLiteral("入力"));
    return true;
}

void CashFlowModel::Splice(int first, int count, std::vector<FlowTexts> rows, const QString& what)
{
    const int size = static_cast<int>(m_rows.size());
    // With 5 rows, first 3 and count 10 replace rows 3 and 4, while first 5 and count 1 become
    // count 0 and append.
    first = std::clamp(first, 0, size);
    count = std::clamp(count, 0, size - first);
    for (FlowTexts& texts : rows) texts = Accepted(texts);
    std::vector<FlowTexts> before(m_rows.begin() + first, m_rows.begin() + first + count);
    // A step that changes nothing would make a saved document look changed.
    if (before == rows) return;
    m_history.push(new SpliceCommand(*this, first, std::move(before), std::move(rows), what));
}

// Rows [first, first + count) must exist: Splice clamps them, and the undo stack replays its steps
// in order. Rows common to both sides are overwritten and the difference is inserted or removed: 3
// rows in place of 1 at row 2 overwrite row 2 and insert rows 3 and 4.
void CashFlowModel::Apply(int first, int count, const std::vector<FlowTexts>& rows)
{
    const int added = static_cast<int>(rows.size());
    const int common = std::min(count, added);
    std::copy(rows.begin(), rows.begin() + common, m_rows.begin() + first);
    if (common > 0) emit dataChanged(index(first, kAmount), index(first + common - 1, kCount));
    if (added > count) {
        beginInsertRows({}, first + common, first + added - 1);
        m_rows.insert(m_rows.begin() + first + common, rows.begin() + common, rows.end());
        endInsertRows();
    } else if (count > added) {
        beginRemoveRows({}, first + common, first + count - 1);
        m_rows.erase(m_rows.begin() + first + common, m_rows.begin() + first + count);
        endRemoveRows();
    }
    UpdatePeriods();
    // A count moves the periods of every row after it.
    emit dataChanged(index(std::min(first, static_cast<int>(m_rows.size())), kPeriods),
                     index(static_cast<int>(m_rows.size()), kPeriods));
}

void CashFlowModel::Reset(std::vector<FlowTexts> rows)
{
    beginResetModel();
    m_rows.clear();
    for (FlowTexts& texts : rows) m_rows.push_back(Accepted(std::move(texts)));
    UpdatePeriods();
    endResetModel();
    // The old commands hold row positions of the previous document. An emptied stack is also
    // clean, so the new document counts as saved.
    m_history.clear();
}

// Counts 1, 3 and 2 start their rows at periods 0, 1 and 4. From the first refused count on, the
// texts stay empty, as do those of the empty rows at the end.
void CashFlowModel::UpdatePeriods()
{
    const int used = UsedRows();
    m_periods.assign(m_rows.size(), QString());
    int first = 0;
    for (int r = 0; r < used; ++r) {
        const auto count = cf::ReadCount(ToUtf8(m_rows[r].count));
        if (!count) break;  // where the next rows start is not known
        m_periods[r] = FromUtf8(cf::PeriodsText(first, *count));
        first += *count;
    }
}

std::variant<std::vector<core::cashflow::Row>, CellRefusal> CashFlowModel::Read() const
{
    const int used = UsedRows();
    std::vector<cf::Row> rows;
    rows.reserve(used);
    for (int r = 0; r < used; ++r) {
        const auto amount = cf::ReadAmountWithFault(ToUtf8(m_rows[r].amount), m_separator);
        // The amount is read before the count, so a row with both cells wrong reports its amount.
        if (!amount.value) return CellRefusal{r, kAmount, cf::AmountMessage(amount.fault)};
        const auto count = cf::ReadCount(ToUtf8(m_rows[r].count));
        if (!count) return CellRefusal{r, kCount, cf::kCountNotWhole};
        rows.push_back({*amount.value, *count});
    }
    return rows;
}

std::vector<FlowTexts> CashFlowModel::TextsOf(const std::vector<core::cashflow::Row>& rows) const
{
    std::vector<FlowTexts> texts;
    texts.reserve(rows.size());
    for (const cf::Row& row : rows) {
        texts.push_back(
            {FromUtf8(cf::DecimalToText(row.amount, m_separator)), QString::number(row.count)});
    }
    return texts;
}

}  // namespace orvanta::ui
