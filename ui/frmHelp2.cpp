#include "ui/frmHelp2.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "help/HelpTexts.h"
#include "ui/App.h"
#include "ui/HelpText.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmHelp2", "ヘルプ", true, 2070, 1410, 7350, 5715};

constexpr ControlRow kRows[] = {
    {"fraFunc", Kind::Frame, "機能", nullptr, 240, 240, 6855, 975, 0, kPlain},
    {"txtFunc", Kind::Memo, nullptr, "fraFunc", 120, 240, 6615, 615, 1, kRegular},
    {"fraForm", Kind::Frame, "算式", nullptr, 240, 1320, 6855, 1575, 2, kPlain},
    {"txtForm", Kind::Memo, nullptr, "fraForm", 120, 240, 6615, 1215, 3, kRegular},
    {"fraComm", Kind::Frame, "注意事項", nullptr, 240, 3000, 6855, 1815, 4, kPlain},
    {"txtComm", Kind::Memo, nullptr, "fraComm", 120, 240, 6615, 1455, 5, kRegular},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 5040, 5040, 1815, 375, 6, kDefault},
};

void Fill(App& app, const std::string& func, const std::string& form)
{
    frmHelp2& window = app.help2Window();
    window.control<QPlainTextEdit>("txtFunc")->setPlainText(DisplayText(func));
    window.control<QPlainTextEdit>("txtForm")->setPlainText(DisplayText(form));
    window.control<QPlainTextEdit>("txtComm")->setPlainText(DisplayText(app.help().CommText()));
    window.present();
}

}  // namespace

frmHelp2::frmHelp2(App&) : Window(kFrame, kRows)
{
    connect(control<QPushButton>("cmdClose"), &QPushButton::clicked, this, &QWidget::close);
}

void frmHelp2::ShowValueHelp(App& app)
{
    const core::CalcState& s = app.state();
    const help::HelpTables& h = app.help();
    Fill(app, h.FuncText(s.Val, s.PayV, s.Cat),
         h.FormText(0, s.Val, s.PayV, s.Cat) + "\r\n\r\n" + h.FormText(1, s.Val, s.PayV, s.Cat));
}

void frmHelp2::ShowPaybackHelp(App& app)
{
    const core::CalcState& s = app.state();
    Fill(app, app.help().FuncTextP(s.PayP), app.help().FormTextP(s.PayP));
}

}  // namespace orvanta::ui
