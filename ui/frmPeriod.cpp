#include "ui/frmPeriod.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/App.h"
#include "ui/FieldInput.h"
#include "ui/Pictures.h"
#include "ui/frmHelp2.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmPeriod", "回収期間", true, 1800, 1950, 4590, 3375};

constexpr ControlRow kRows[] = {
    {"lblC", Kind::Label, "投資（C）", nullptr, 240, 240, 1215, 255, 0, kCentred, "txtC"},
    {"lblR", Kind::Label, "報収（R）", nullptr, 240, 600, 1215, 255, 1, kCentred, "txtR"},
    {"lbln", Kind::Label, "回収期間（n）", nullptr, 240, 960, 1215, 255, 2, kCentred, "txtn"},
    {"txtC", Kind::Edit, nullptr, nullptr, 1800, 240, 2535, 270, 3, kPlain},
    {"txtR", Kind::Edit, nullptr, nullptr, 1800, 600, 2535, 270, 4, kPlain},
    {"txtn", Kind::Edit, nullptr, nullptr, 1800, 960, 2535, 270, 5, kPlain},
    {"lbli", Kind::Label, "利率（i）", nullptr, 1680, 1440, 1215, 255, 6, kCentred, "txti"},
    {"txti", Kind::Edit, nullptr, nullptr, 1680, 1680, 1215, 270, 7, kPlain},
    {"cmdCalc", Kind::Button, "計　算", nullptr, 360, 2280, 1815, 375, 8, kDefault},
    {"cmdClear", Kind::Button, "クリア", nullptr, 2400, 2280, 1815, 375, 9, kPlain},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 360, 2760, 1815, 375, 10, kPlain},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2400, 2760, 1815, 375, 11, kPlain},
};

constexpr const char* kFields[] = {"txtC", "txtR", "txtn", "txti"};

}  // namespace

frmPeriod::frmPeriod(App& app) : Window(kFrame, kRows), m_app(app)
{
    setWindowIcon(AppIcon());
    connect(control<QPushButton>("cmdCalc"), &QPushButton::clicked, this, &frmPeriod::onCalc);
    connect(control<QPushButton>("cmdClear"), &QPushButton::clicked, this, &frmPeriod::onClear);
    connect(control<QPushButton>("cmdClose"), &QPushButton::clicked, this, &QWidget::close);
    connect(control<QPushButton>("cmdHelp"), &QPushButton::clicked, this,
            [this] { frmHelp2::ShowPaybackHelp(m_app); });
}

void frmPeriod::prepare()
{
    const core::CalcState& s = m_app.state();
    control<QLineEdit>("txtn")->setEnabled(false);
    const float values[] = {s.C, s.R, s.n, s.i};
    ShowValues(m_app, *this, kFields, values);
}

void frmPeriod::setResultText(const QString& text) { control<QLineEdit>("txtn")->setText(text); }

void frmPeriod::onCalc()
{
    core::CalcState& s = m_app.state();
    const FieldStep steps[] = {
        {"txtC", &s.C, true, "投資が不正です。"},
        {"txtR", &s.R, false, "報収が不正です。"},
        {"txti", &s.i, true, "利率が不正です。"},
    };
    if (StoreFields(m_app, *this, steps)) m_app.calculate();
}

void frmPeriod::onClear() { ClearFields(*this, kFields); }

}  // namespace orvanta::ui
