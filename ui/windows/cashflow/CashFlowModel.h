#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QUndoStack>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/cashflow/Table.h"

namespace orvanta::ui {

// One row of the table as it is shown: an accepted amount or count in the
// core's plain text, anything else as typed, so that a wrong cell can be put
// right instead of being lost.
struct FlowTexts {
    QString amount;
    QString count;  // empty: 1
    bool IsEmpty() const { return amount.trimmed().isEmpty() && count.trimmed().isEmpty(); }
    friend bool operator==(const FlowTexts&, const FlowTexts&) = default;
};

// The first cell of the table that the core refuses: its row and column (of
// the model) and the core's message for that cell.
struct CellRefusal {
    int row = 0;
    int column = 0;
    std::string_view message;
};

// The table of the cash-flow window: 期 (the periods a row covers, read only),
// 金額 and 回数, and always one empty row at the end to type into. Every edit
// goes through the undo stack, one step each, and the stack's clean state is
// the document's saved state.
class CashFlowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kPeriods, kAmount, kCount, kColumns };

    explicit CashFlowModel(std::string decimalSeparator, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed cell: one undo step; an amount or count that the core accepts is
    // kept in its plain text.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The rows as shown, without the empty row at the end.
    const std::vector<FlowTexts>& Rows() const { return m_rows; }
    // The last row with anything in it, plus one.
    int UsedRows() const;

    // Replaces rows [first, first + count) by `rows`, as one undo step (the
    // empty row at the end counts as a row past the last).
    void Splice(int first, int count, std::vector<FlowTexts> rows, const QString& what);

    // A new document: these rows, nothing to undo, saved.
    void Reset(std::vector<FlowTexts> rows);

    QUndoStack& History() { return m_history; }

    // The rows as the core reads them; empty rows at the end are left out, so an empty table
    // reads as no rows. Either every row, or the first cell refused, row by row.
    std::variant<std::vector<core::cashflow::Row>, CellRefusal> Read() const;

    // The rows of the core in the table's texts.
    std::vector<FlowTexts> TextsOf(const std::vector<core::cashflow::Row>& rows) const;

private:
    class SpliceCommand;
    void Apply(int first, int count, const std::vector<FlowTexts>& rows);
    FlowTexts Accepted(FlowTexts texts) const;
    void UpdatePeriods();

    std::string m_separator;
    std::vector<FlowTexts> m_rows;
    std::vector<QString> m_periods;  // the 期 text of each row, empty after a wrong count
    QUndoStack m_history;
};

}  // namespace orvanta::ui
