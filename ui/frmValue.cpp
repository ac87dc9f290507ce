#include "ui/frmValue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/App.h"
#include "ui/FieldInput.h"
#include "ui/Pictures.h"
#include "ui/frmHelp2.h"

namespace orvanta::ui {
namespace {

constexpr Window::Frame kFrame{"frmValue", "価値変換", true, 2070, 1815, 4590, 3375};

constexpr ControlRow kRows[] = {
    {"lblP", Kind::Label, "現価（P）", nullptr, 240, 240, 1215, 255, 0, kCentred, "txtP"},
    {"lblM", Kind::Label, "年価（M/U/A）", nullptr, 240, 600, 1455, 255, 1, kCentred, "txtM"},
    {"lblS", Kind::Label, "終価（S）", nullptr, 240, 960, 1215, 255, 2, kCentred, "txtS"},
    {"txtP", Kind::Edit, nullptr, nullptr, 1800, 240, 2535, 270, 3, kPlain},
    {"txtM", Kind::Edit, nullptr, nullptr, 1800, 600, 2535, 270, 4, kPlain},
    {"txtS", Kind::Edit, nullptr, nullptr, 1800, 960, 2535, 270, 5, kPlain},
    {"lbli", Kind::Label, "利率（i）", nullptr, 240, 1440, 1215, 255, 6, kCentred, "txti"},
    {"lbln", Kind::Label, "期間（n）", nullptr, 1680, 1440, 1215, 255, 7, kCentred, "txtn"},
    {"lblh", Kind::Label, "変動率（h）", nullptr, 3120, 1440, 1215, 255, 8, kCentred, "txth"},
    {"txti", Kind::Edit, nullptr, nullptr, 240, 1680, 1215, 270, 9, kPlain},
    {"txtn", Kind::Edit, nullptr, nullptr, 1680, 1680, 1215, 270, 10, kPlain},
    {"txth", Kind::Edit, nullptr, nullptr, 3120, 1680, 1215, 270, 11, kPlain},
    {"cmdCalc", Kind::Button, "計　算", nullptr, 360, 2280, 1815, 375, 12, kDefault},
    {"cmdClear", Kind::Button, "クリア", nullptr, 2400, 2280, 1815, 375, 13, kPlain},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 360, 2760, 1815, 375, 14, kPlain},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2400, 2760, 1815, 375, 15, kPlain},
};

constexpr const char* kFields[] = {"txtP", "txtM", "txtS", "txti", "txtn", "txth"};

const char* PeriodicLetter(core::SeriesKind cat)
{
    return cat == core::SeriesKind::Equ ? "M" : cat == core::SeriesKind::Def ? "U" : "A";
}

}  // namespace

frmValue::frmValue(App& app) : Window(kFrame, kRows), m_app(app)
{
    setWindowIcon(AppIcon());
    connect(control<QPushButton>("cmdCalc"), &QPushButton::clicked, this, &frmValue::onCalc);
    connect(control<QPushButton>("cmdClear"), &QPushButton::clicked, this, &frmValue::onClear);
    connect(control<QPushButton>("cmdClose"), &QPushButton::clicked, this, &QWidget::close);
    connect(control<QPushButton>("cmdHelp"), &QPushButton::clicked, this,
            [this] { frmHelp2::ShowValueHelp(m_app); });
}

void frmValue::prepare()
{
    const core::CalcState& s = m_app.state();
    const bool enabled[] = {s.Val == core::BaseValue::P,
                            s.Val == core::BaseValue::M,
                            s.Val == core::BaseValue::S,
                            true,
                            true,
                            s.Cat == core::SeriesKind::Rat};
    const float values[] = {s.P, s.Periodic(), s.S, s.i, s.n, s.h};
    for (std::size_t k = 0; k < std::size(kFields); ++k)
        control<QLineEdit>(kFields[k])->setEnabled(enabled[k]);
    ShowValues(m_app, *this, kFields, values);
    // The periodic field reads as the kind it shows.
    control<QLineEdit>("txtM")->setAccessibleName(QStringLiteral("%1: %2").arg(
        control<QLabel>("lblM")->text(), QLatin1String(PeriodicLetter(s.Cat))));
}

void frmValue::setResultText(core::ResultField field, const QString& text)
{
    const char* name = field == core::ResultField::ValueP   ? "txtP"
                       : field == core::ResultField::ValueM ? "txtM"
                                                            : "txtS";
    control<QLineEdit>(name)->setText(text);
}

void frmValue::onCalc()
{
    core::CalcState& s = m_app.state();
    FieldStep given{"txtP", &s.P, true, "現価が不正です。"};
    if (s.Val == core::BaseValue::M) given = {"txtM", &s.Periodic(), false, "年価が不正です。"};
    if (s.Val == core::BaseValue::S) given = {"txtS", &s.S, true, "終価が不正です。"};
    const FieldStep steps[] = {
        given,
        {"txti", &s.i, true, "利率が不正です。"},
        {"txtn", &s.n, true, "期間が不正です。"},
        {"txth", &s.h, false, "変動率が不正です。"},
    };
    const std::size_t count = s.Cat == core::SeriesKind::Rat ? 4 : 3;
    if (StoreFields(m_app, *this, std::span(steps, count))) m_app.calculate();
}

void frmValue::onClear() { ClearFields(*this, kFields); }

}  // namespace orvanta::ui
