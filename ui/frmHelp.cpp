/*
 * Shows the general help in two text boxes, with buttons that open the readme and the explanation
 * document. ShowGeneralHelp is static, so a caller needs just the App, which supplies the window
 * itself. The App must outlive the window.
 */
#include "ui/frmHelp.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "help/HelpTexts.h"
#include "ui/App.h"
#include "ui/HelpDocuments.h"
#include "ui/HelpText.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmHelp", "ヘルプ", true, 1800, 1680, 7710, 6660};

constexpr ControlRow kRows[] = {
    {"fraHelp1", Kind::Frame, "価値の種別と変換", nullptr, 240, 240, 7215, 2655, 0, kPlain},
    {"txtHelp1", Kind::Memo, nullptr, "fraHelp1", 240, 360, 6735, 2055, 1, kRegular},
    {"fraHelp2", Kind::Frame, "年価の種別", nullptr, 240, 3120, 7215, 2655, 2, kPlain},
    {"txtHelp2", Kind::Memo, nullptr, "fraHelp2", 240, 360, 6735, 2055, 3, kRegular},
    {"cmdReadMe", Kind::Button, "Help", nullptr, 480, 6000, 1695, 375, 4, kPlain},
    {"cmdExplan", Kind::Button, "解　説", nullptr, 3000, 6000, 1695, 375, 5, kPlain},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 5520, 6000, 1695, 375, 6, kDefault},
};

}  // namespace

// The launcher, the message service and the documents are asked of the App at each click, not
// stored when the window is built.
frmHelp::frmHelp(App& app) : Window(kFrame, kRows), m_app(app)
{
    connect(control<QPushButton>("cmdReadMe"), &QPushButton::clicked, this,
            [this] { OpenReadme(m_app.launcher(), m_app.messages(), m_app.Documents()); });
    connect(control<QPushButton>("cmdExplan"), &QPushButton::clicked, this,
            [this] { OpenExplanation(m_app.launcher(), m_app.messages(), m_app.Documents()); });
    connect(control<QPushButton>("cmdClose"), &QPushButton::clicked, this, &QWidget::close);
}

// Both boxes are filled again at each call, before the window is presented, so it comes up with
// its texts in place.
void frmHelp::ShowGeneralHelp(App& app)
{
    frmHelp& window = app.helpWindow();
    window.control<QPlainTextEdit>("txtHelp1")->setPlainText(DisplayText(help::Help1Text()));
    window.control<QPlainTextEdit>("txtHelp2")->setPlainText(DisplayText(help::Help2Text()));
    window.present();
}

}  // namespace orvanta::ui
