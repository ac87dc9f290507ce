/*
 * Builds the general help window from a static control table and wires its three buttons. Two of
 * them only forward to the Requests object, while the third closes the window. The texts are not
 * loaded at construction: each help request refills both boxes before the window is presented.
 */
#include "ui/windows/frmHelp.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "help/HelpTexts.h"
#include "ui/kit/HelpText.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmHelp", "ヘルプ", true, 1800, 1680, 7710, 6660};

}  // namespace

// A child's position counts from its frame, so both text boxes use 240, 360 although their frames
// start at 240 and 3120.
const ControlRow<frmHelp::Ui> frmHelp::kRows[] = {
    {"fraHelp1", Kind::Frame, "価値の種別と変換", nullptr, 240, 240, 7215, 2655, 0, kPlain},
    {"txtHelp1", Kind::Memo, nullptr, "fraHelp1", 240, 360, 6735, 2055, 1, kRegular, &Ui::txtHelp1},
    {"fraHelp2", Kind::Frame, "年価の種別", nullptr, 240, 3120, 7215, 2655, 2, kPlain},
    {"txtHelp2", Kind::Memo, nullptr, "fraHelp2", 240, 360, 6735, 2055, 3, kRegular, &Ui::txtHelp2},
    {"cmdReadMe", Kind::Button, "Help", nullptr, 480, 6000, 1695, 375, 4, kPlain, &Ui::cmdReadMe},
    {"cmdExplan", Kind::Button, "解　説", nullptr, 3000, 6000, 1695, 375, 5, kPlain,
     &Ui::cmdExplan},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 5520, 6000, 1695, 375, 6, kDefault,
     &Ui::cmdClose},
};

// The requests object is held by reference and must outlive the window.
frmHelp::frmHelp(Requests& requests)
    : Window(kFrame, kRows), m_requests(requests), m_ui(Handles(kRows))
{
    connect(m_ui.cmdReadMe, &QPushButton::clicked, this, [this] { m_requests.OpenReadme(); });
    connect(m_ui.cmdExplan, &QPushButton::clicked, this, [this] { m_requests.OpenExplanation(); });
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmHelp::ShowGeneralHelp()
{
    m_ui.txtHelp1->setPlainText(DisplayText(help::Help1Text()));
    m_ui.txtHelp2->setPlainText(DisplayText(help::Help2Text()));
    Present();
}

}  // namespace orvanta::ui
