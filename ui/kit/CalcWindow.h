#pragma once

#include <QString>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/CalcState.h"
#include "ui/kit/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta::ui {

class Messages;

// The user's decimal separator, for every number text.
std::string DecimalSeparator();

// A calculation window: number fields over 計　算, クリア, 閉じる and ヘルプ.
// One field table per window, a row per field in tab order, says what each
// field holds and when; the base runs every click from it: OK's fill
// (Prepare), 計　算's test-and-store steps, クリア, the results that
// Calculate writes back, and copying the fields out: Ctrl+C without a
// selection and すべてコピー give every field, and the context menu of a field,
// a disabled result field too, copies that field. A field that shows a
// result only in some cases is read-only there, not disabled: Tab reaches it
// and its text can be selected; it is emptied whenever its window's selectors
// change, an input is edited, or 計　算 refuses one.
//
// To add a window:
// - derive from CalcWindow; give its Ui struct the base's Buttons as its base,
//   so that the four buttons' rows carry &Ui::cmdCalc and the others;
// - write its layout table (a row per control) and its field table (a row per
//   field: the box, its label and its rule), both static members, as frmValue does; the
//   predicates take the CalcState, so a window with selectors of its own
//   reads them there;
// - construct CalcWindow with the frame and the layout table, take m_ui from
//   Handles(kRows), then call UseFields(m_ui, kFields) in the body;
// - implement Solve (what 計　算 does once the inputs are stored) and Help.
// A window whose selectors change while it is open (its own option buttons)
// calls EnableFields, and ShowStoredValue for a field whose quantity changed.
class CalcWindow : public Window {
    Q_OBJECT
public:
    using When = bool (*)(const core::CalcState&);

    // What a field shows and stores: one quantity of the state, or the
    // periodic value of the series kind that a selector of the state names
    // (the field then reads as that kind's letter).
    struct Holds {
        core::Quantity quantity;
        core::SeriesKind (*kind)(const core::CalcState&) = nullptr;
        core::Quantity Of(const core::CalcState& state) const
        {
            return kind ? core::PeriodicQuantity(kind(state)) : quantity;
        }
    };
    static constexpr Holds Value(core::Quantity q) { return {q}; }
    static constexpr Holds PeriodicOf(core::SeriesKind (*kind)(const core::CalcState&))
    {
        return {core::Quantity::M, kind};
    }

    static bool Always(const core::CalcState&) { return true; }
    static bool Never(const core::CalcState&) { return false; }

    struct Buttons {
        QPushButton *cmdCalc, *cmdClear, *cmdClose, *cmdHelp;
    };

    // What a field holds and when it takes input. takesInput is asked with the
    // selectors of each moment: OK enables the field by it, and 計　算 reads the
    // field by it at its click, so a given value chosen on the main window since
    // OK is the field that 計　算 reads.
    struct FieldRule {
        Holds holds;
        When takesInput;
        bool refuseNegative;  // tested after the value is stored
        const char* message;  // shown when refused; nullptr for a field never read
        // Where it takes no input it shows a result: read-only rather than disabled.
        bool resultElsewhere = false;
        When copied = Always;  // has a line in the copied block
    };

    // One field: the box, its label (which names it, as its buddy) and its rule.
    template <class Ui>
    struct FieldRow {
        QLineEdit* Ui::*field;
        QLabel* Ui::*caption;
        FieldRule rule;
    };

    // OK: every field shows its quantity from the state, enabled as the table says.
    void Prepare();

    // Calculate writes a result into the field that holds `quantity`.
    void SetResultText(core::Quantity quantity, const QString& text);

    // What copying all gives: the window's case line, if it has one, then a
    // line "caption<TAB>text" per field in tab order, the text without the
    // blanks and line breaks around it that the number reader drops too; each
    // line ends in CR LF, the line end of the program's texts and of a block
    // of cells on the Windows clipboard; spreadsheets take it as two columns
    // on every system.
    QString FieldsText() const;

protected:
    template <class Ui, std::size_t N>
    CalcWindow(const Frame& frame, const ControlRow<Ui> (&rows)[N], core::CalcState& state,
               Messages& messages)
        : Window(frame, rows), m_state(state), m_messages(messages)
    {
        SetUp();
    }

    template <class Ui, std::size_t N>
    void UseFields(const Ui& ui, const FieldRow<Ui> (&rows)[N])
    {
        for (const FieldRow<Ui>& row : rows) {
            m_fields.push_back({row.rule, ui.*row.field, ui.*row.caption});
            NameByLabel(ui.*row.caption, ui.*row.field);
            (ui.*row.field)->installEventFilter(this);
        }
        Connect(ui);
    }

    // The enabled states of the table for the state as it is now.
    void EnableFields();
    // After a click on the window's own selectors: the enabled states anew,
    // the results emptied, and a field that showed a result and now takes
    // input filled from the state, as at opening.
    void SelectorsChanged();
    // The input field that holds `quantity` shows its stored value (a kind
    // chosen in the window itself refills the periodic field).
    void ShowStoredValue(core::Quantity quantity);
    // The first line of the copied block, naming the case; none by default. A
    // block with a case line names the periodic value's kind in its caption.
    virtual QString CaseLine() const { return {}; }

    // 計　算 after every field it reads was stored.
    virtual void Solve() = 0;
    virtual void Help() = 0;

    core::CalcState& m_state;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Field : FieldRule {
        QLineEdit* edit;
        QLabel* label;
    };

    bool ShowsResult(const Field& field) const;
    void ClearResults();
    void SetUp();
    void Show(const Field& field, const std::string& decimalSeparator);
    void Connect(const Buttons& buttons);
    void OnCalc();
    void OnClear();
    void CopyAll() const;
    const Field* FieldAt(const QObject* widget) const;
    void ShowFieldMenu(const Field& field, const QPoint& globalPos);

    Messages& m_messages;
    std::vector<Field> m_fields;
};

}  // namespace orvanta::ui
