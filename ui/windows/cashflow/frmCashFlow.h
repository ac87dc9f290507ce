#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cashflow/Table.h"
#include "ui/kit/Window.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvanta::ui {

class CashFlowDialogs;
class CashFlowModel;
class FlowPicture;
class Messages;
class ProfilePicture;
struct CellRefusal;

// The cash-flow window: a table of amounts and counts, three rates, 計　算's
// results and two pictures. Its document is its own (the rows, saved to a
// file, and the rates' texts); the shared state only gives the rate it opens
// with. It can be resized, for the table and the pictures need room.
class frmCashFlow : public Window {
    Q_OBJECT
public:
    // What the window asks of the rest of the program.
    class Requests {
    public:
        virtual void ShowCashFlowHelp() = 0;

    protected:
        ~Requests() = default;
    };

    // `rateText`: the shared i's text, which the three rates start from.
    frmCashFlow(Messages& messages, CashFlowDialogs& dialogs, Requests& requests,
                const QString& rateText);
    ~frmCashFlow() override;

    // Shows the window with the focus in the table.
    void Present();

    // Reads a file into the table, replacing it; a bad line or a file that
    // cannot be read is refused with a message and leaves the table as it was.
    bool OpenFile(const QString& path);

    // The file of the document; empty for a new table.
    const QString& FilePath() const { return m_path; }

    // What すべてコピー gives: the table, an empty line, then a caption and its
    // text per field in tab order, each further rate of return on a line of
    // its own; CR LF after every line.
    QString CopyText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Ui {
        QLabel *lblRate, *lblFinance, *lblReinvest, *lblNpv, *lblNav, *lblNfv, *lblIrr, *lblMirr,
            *lblPayback, *lblDiscPayback, *lblPi, *lblNote;
        QLineEdit *txtRate, *txtFinance, *txtReinvest, *txtNpv, *txtNav, *txtNfv, *txtMirr,
            *txtPayback, *txtDiscPayback, *txtPi;
        QPlainTextEdit* txtIrr;
        QPushButton *cmdCalc, *cmdHelp, *cmdClose;
        QGroupBox *fraFlow, *fraProfile;
    };
    static const ControlRow<Ui> kRows[];
    // The first fields of the table with a caption are the three rates; the results follow.
    static constexpr std::size_t kRateFields = 3;

    void BuildLayout();
    void ConnectMenu();

    // 計　算.
    void OnCalc();
    void ClearResults();
    void ShowFlowPicture();

    // The refusal box, then the focus where the fault is.
    void Refuse(std::string_view message, QWidget* focus);
    void RefuseCell(const CellRefusal& refusal);

    // The document.
    void NewDocument();
    void OpenDocument();
    bool Save();
    bool SaveAs();
    bool WriteFile(const QString& path);
    // The question when there are unsaved changes; false: the user cancelled.
    bool MayDiscard();
    void UpdateTitle();

    // The table's editing commands.
    void InsertRow();
    void DeleteRows();
    void ClearCells();
    void Paste();
    void Copy();
    void CopyAll() const;
    QString SelectedCellsText() const;
    // Enter in the table: the cell below, as in a spreadsheet.
    void MoveDown();

    Messages& m_messages;
    CashFlowDialogs& m_dialogs;
    Requests& m_requests;
    const std::string m_separator;
    const Ui m_ui;
    std::vector<std::pair<QLabel*, QWidget*>> m_fields;
    CashFlowModel* m_model;
    QTableView* m_grid;
    FlowPicture* m_flow;
    ProfilePicture* m_profile;
    QString m_path;
};

}  // namespace orvanta::ui
