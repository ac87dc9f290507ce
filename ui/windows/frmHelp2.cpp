#include "ui/windows/frmHelp2.h"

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
#include <limits>

#include "help/HelpTexts.h"
#include "ui/kit/HelpText.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmHelp2", "ヘルプ", true, 2070, 1410, 7350, 5715};

// The two steps' formulas of a case, a blank line between them.
std::string TwoFormulas(const std::string& first, const std::string& second)
{
    return first + "\r\n\r\n" + second;
}

}  // namespace

const ControlRow<frmHelp2::Ui> frmHelp2::kRows[] = {
    {"fraFunc", Kind::Frame, "機能", nullptr, 240, 240, 6855, 975, 0, kPlain, &Ui::fraFunc},
    {"txtFunc", Kind::Memo, nullptr, "fraFunc", 120, 240, 6615, 615, 1, kRegular, &Ui::txtFunc},
    {"fraForm", Kind::Frame, "算式", nullptr, 240, 1320, 6855, 1575, 2, kPlain, &Ui::fraForm},
    {"txtForm", Kind::Memo, nullptr, "fraForm", 120, 240, 6615, 1215, 3, kRegular, &Ui::txtForm},
    {"fraComm", Kind::Frame, "注意事項", nullptr, 240, 3000, 6855, 1815, 4, kPlain, &Ui::fraComm},
    {"txtComm", Kind::Memo, nullptr, "fraComm", 120, 240, 6615, 1455, 5, kRegular, &Ui::txtComm},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 5040, 5040, 1815, 375, 6, kDefault,
     &Ui::cmdClose},
};

frmHelp2::frmHelp2(const core::CalcState& state, const help::HelpTables& help)
    : Window(kFrame, kRows),
      m_state(state),
      m_help(help),
      m_ui(Handles(kRows)),
      m_fitted{{m_ui.fraFunc, m_ui.txtFunc, m_ui.fraFunc->y(), m_ui.fraFunc->height(),
                m_ui.txtFunc->height()},
               {m_ui.fraForm, m_ui.txtForm, m_ui.fraForm->y(), m_ui.fraForm->height(),
                m_ui.txtForm->height()},
               {m_ui.fraComm, m_ui.txtComm, m_ui.fraComm->y(), m_ui.fraComm->height(),
                m_ui.txtComm->height()}},
      m_closeTop(m_ui.cmdClose->y()),
      m_windowHeight(height())
{
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

namespace {

// The pixels a box lacks to show every line, measured on its own layout at its width without
// a scroll bar, against the box at the table's height `tableHeight`.
int MissingHeight(QPlainTextEdit* box, int tableHeight)
{
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QTextDocument& doc = *box->document();
    qreal lines = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines += doc.documentLayout()->blockBoundingRect(block).height();
    // The box scrolls unless its viewport holds the lines below the top margin.
    const int viewport = box->viewport()->height() - (box->height() - tableHeight);
    return std::max(0, qCeil(lines + doc.documentMargin()) + 1 - viewport);
}

}  // namespace

void frmHelp2::FitTexts()
{
    // Never beyond the screen, whose window frame takes some of its height: there the texts
    // scroll, the notes given room first, as each case's own.
    int room = std::numeric_limits<int>::max();
    if (const QScreen* s = screen())
        room = std::max(0, s->availableGeometry().height() * 9 / 10 - m_windowHeight);
    int extra[3] = {};
    for (const int k : {2, 1, 0}) {
        const int missing = MissingHeight(m_fitted[k].box, m_fitted[k].boxHeight);
        extra[k] = std::min(missing, room);
        room -= extra[k];
        if (extra[k] < missing) m_fitted[k].box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    int shift = 0;
    for (int k = 0; k < 3; ++k) {
        const Fitted& f = m_fitted[k];
        f.frame->setGeometry(f.frame->x(), f.frameTop + shift, f.frame->width(),
                             f.frameHeight + extra[k]);
        f.box->resize(f.box->width(), f.boxHeight + extra[k]);
        shift += extra[k];
    }
    m_ui.cmdClose->move(m_ui.cmdClose->x(), m_closeTop + shift);
    resize(width(), m_windowHeight + shift);
}

void frmHelp2::ShowTexts(const std::string& func, const std::string& form, const std::string& comm)
{
    m_ui.txtFunc->setPlainText(DisplayText(func));
    m_ui.txtForm->setPlainText(DisplayText(form));
    m_ui.txtComm->setPlainText(DisplayText(comm));
    // Shown first: the box lays its lines out at its width then.
    Present();
    FitTexts();
}

void frmHelp2::ShowValueHelp()
{
    const core::CalcState& s = m_state;
    const help::HelpTables& h = m_help;
    ShowTexts(h.FuncText(s.Val, s.PayV, s.Cat),
              TwoFormulas(h.FormText(0, s.Val, s.PayV, s.Cat), h.FormText(1, s.Val, s.PayV, s.Cat)),
              h.CommText());
}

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
