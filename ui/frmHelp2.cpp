#include "ui/frmHelp2.h"

#include <QPlainTextEdit>
#include <QPushButton>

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

const ControlRow<frmHelp2::Ui> frmHelp2::kRows[] = {
    {"fraFunc", Kind::Frame, "機能", nullptr, 240, 240, 6855, 975, 0, kPlain},
    {"txtFunc", Kind::Memo, nullptr, "fraFunc", 120, 240, 6615, 615, 1, kRegular, &Ui::txtFunc},
    {"fraForm", Kind::Frame, "算式", nullptr, 240, 1320, 6855, 1575, 2, kPlain},
    {"txtForm", Kind::Memo, nullptr, "fraForm", 120, 240, 6615, 1215, 3, kRegular, &Ui::txtForm},
    {"fraComm", Kind::Frame, "注意事項", nullptr, 240, 3000, 6855, 1815, 4, kPlain},
    {"txtComm", Kind::Memo, nullptr, "fraComm", 120, 240, 6615, 1455, 5, kRegular, &Ui::txtComm},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 5040, 5040, 1815, 375, 6, kDefault,
     &Ui::cmdClose},
};

frmHelp2::frmHelp2(const core::CalcState& state, const help::HelpTables& help)
    : Window(kFrame, kRows), m_state(state), m_help(help), m_ui(Handles(kRows))
{
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmHelp2::ShowTexts(const std::string& func, const std::string& form, const std::string& comm)
{
    m_ui.txtFunc->setPlainText(DisplayText(func));
    m_ui.txtForm->setPlainText(DisplayText(form));
    m_ui.txtComm->setPlainText(DisplayText(comm));
    Present();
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
              h.CommTextR());
}

void frmHelp2::ShowCashFlowHelp()
{
    ShowTexts(m_help.FuncTextF(), m_help.FormTextF(), m_help.CommTextF());
}

}  // namespace orvanta::ui
