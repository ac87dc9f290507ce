/*
 * Shows the help for one calculation case: its function, its formulas and its notes. Each public
 * method looks up the texts for the selectors in the shared state and hands them to ShowTexts,
 * which fills the boxes, shows the window and then lets FitNotes stretch it. The state and the
 * help tables are held by reference, so both must outlive the window.
 */
#include "ui/frmHelp2.h"

#include <QAbstractTextDocumentLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

#include "help/HelpTexts.h"
#include "ui/HelpText.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmHelp2", "ヘルプ", true, 2070, 1410, 7350, 5715};

// The two steps' formulas of a case, a blank line between them.
std::string TwoFormulas(const std::string& first, const std::string& second)
{
    return first + "\r\n\r\n" + second;
}

}  // namespace

// The last column names the Ui member that receives the control. Two frames, fraFunc and fraForm,
// have none because nothing touches them after building.
const ControlRow<frmHelp2::Ui> frmHelp2::kRows[] = {
    {"fraFunc", Kind::Frame, "機能", nullptr, 240, 240, 6855, 975, 0, kPlain},
    {"txtFunc", Kind::Memo, nullptr, "fraFunc", 120, 240, 6615, 615, 1, kRegular, &Ui::txtFunc},
    {"fraForm", Kind::Frame, "算式", nullptr, 240, 1320, 6855, 1575, 2, kPlain},
    {"txtForm", Kind::Memo, nullptr, "fraForm", 120, 240, 6615, 1215, 3, kRegular, &Ui::txtForm},
    {"fraComm", Kind::Frame, "注意事項", nullptr, 240, 3000, 6855, 1815, 4, kPlain, &Ui::fraComm},
    {"txtComm", Kind::Memo, nullptr, "fraComm", 120, 240, 6615, 1455, 5, kRegular, &Ui::txtComm},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 5040, 5040, 1815, 375, 6, kDefault,
     &Ui::cmdClose},
};

// The sizes are read through m_ui, so m_ui must stay declared before them in the class. They are
// taken here, before FitNotes can change anything.
frmHelp2::frmHelp2(const core::CalcState& state, const help::HelpTables& help)
    : Window(kFrame, kRows),
      m_state(state),
      m_help(help),
      m_ui(Handles(kRows)),
      m_notesHeight(m_ui.txtComm->height()),
      m_frameHeight(m_ui.fraComm->height()),
      m_closeTop(m_ui.cmdClose->y()),
      m_windowHeight(height())
{
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmHelp2::FitNotes()
{
    // Measured on the box's own layout, at its width without a scroll bar.
    QPlainTextEdit* box = m_ui.txtComm;
    // An earlier call may have left the bar on, and its width would make the lines wrap sooner.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QTextDocument& doc = *box->document();
    qreal lines = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines += doc.documentLayout()->blockBoundingRect(block).height();
    // The box scrolls unless its viewport holds the lines below the top margin.
    const int viewport = box->viewport()->height() - (box->height() - m_notesHeight);
    // Example: m_notesHeight is 97 and the box is still 147 high from an earlier call, so a
    // viewport of 145 counts as 95. Lines of 140 and a margin of 4 give 144 + 1 - 95 = 50, and the
    // box stays at 147.
    int extra = std::max(0, qCeil(lines + doc.documentMargin()) + 1 - viewport);
    // Never beyond the screen, whose window frame takes some of its height:
    // there the notes scroll.
    if (const QScreen* s = screen()) {
        // With 1040 pixels available and a window of 381, room is 936 - 381 = 555. A screen that
        // is too low gives 0, so the window never gets smaller than the table's size.
        const int room = std::max(0, s->availableGeometry().height() * 9 / 10 - m_windowHeight);
        if (extra > room) {
            extra = room;
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        }
    }
    // All four sizes start from the recorded ones, not the current ones, so repeated calls do not
    // add up and shorter notes shrink the window again.
    box->resize(box->width(), m_notesHeight + extra);
    m_ui.fraComm->resize(m_ui.fraComm->width(), m_frameHeight + extra);
    m_ui.cmdClose->move(m_ui.cmdClose->x(), m_closeTop + extra);
    resize(width(), m_windowHeight + extra);
}

void frmHelp2::ShowTexts(const std::string& func, const std::string& form, const std::string& comm)
{
    m_ui.txtFunc->setPlainText(DisplayText(func));
    m_ui.txtForm->setPlainText(DisplayText(form));
    m_ui.txtComm->setPlainText(DisplayText(comm));
    // Shown first: the box lays its lines out at its width then.
    Present();
    FitNotes();
}

void frmHelp2::ShowValueHelp()
{
    const core::CalcState& s = m_state;
    const help::HelpTables& h = m_help;
    ShowTexts(h.FuncText(s.Val, s.PayV, s.Cat),
              TwoFormulas(h.FormText(0, s.Val, s.PayV, s.Cat), h.FormText(1, s.Val, s.PayV, s.Cat)),
              h.CommText());
}

// PayP alone selects the case here. There is one formula instead of two, and the notes are the
// same text as for the value conversion.
void frmHelp2::ShowPaybackHelp()
{
    ShowTexts(m_help.FuncTextP(m_state.PayP), m_help.FormTextP(m_state.PayP), m_help.CommText());
}

void frmHelp2::ShowRateHelp()
{
    const core::CalcState& s = m_state;
    const help::HelpTables& h = m_help;
    ShowTexts(h.FuncTextR(s.RKnown, s.RPay, s.RCat),
              TwoFormulas(h.FormTextR(0, s.RKnown, s.RPay, s.RCat),
                          h.FormTextR(1, s.RKnown, s.RPay, s.RCat)),
              h.CommTextR(s.RKnown, s.RPay, s.RCat));
}

void frmHelp2::ShowCashFlowHelp()
{
    ShowTexts(m_help.FuncTextF(), m_help.FormTextF(), m_help.CommTextF());
}

}  // namespace orvanta::ui
