#include "ui/windows/frmRate.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cstdint>

namespace orvanta::ui {
namespace {

using core::CalcState;
using core::KnownPair;
using Q = core::Quantity;

constexpr Window::Frame kFrame{"frmRate", "利率", true, 2370, 1515, 5130, 6255};

// The two known values take input; the third value and the rate are results.
bool KnownP(const CalcState& s) { return s.RKnown != KnownPair::MS; }
bool KnownM(const CalcState& s) { return s.RKnown != KnownPair::PS; }
bool KnownS(const CalcState& s) { return s.RKnown != KnownPair::PM; }
bool RateOfChangeR(const CalcState& s) { return s.RCat == core::SeriesKind::Rat; }
core::SeriesKind SeriesOf(const CalcState& s) { return s.RCat; }

}  // namespace

std::int16_t frmRate::Read(const CalcState& s, Selector selector)
{
    switch (selector) {
        case Selector::Cat: return static_cast<std::int16_t>(s.RCat);
        case Selector::Pay: return static_cast<std::int16_t>(s.RPay);
        case Selector::Known: return static_cast<std::int16_t>(s.RKnown);
    }
    return -1;
}

void frmRate::Write(CalcState& s, Selector selector, std::int16_t code)
{
    switch (selector) {
        case Selector::Cat: s.RCat = static_cast<core::SeriesKind>(code); break;
        case Selector::Pay: s.RPay = static_cast<core::PayTiming>(code); break;
        case Selector::Known: s.RKnown = static_cast<KnownPair>(code); break;
    }
}

// Containers come before their contents. Below the three groups the fields
// stand in rows of caption and box, as P, M and S do in the value conversion
// window, and the buttons as there.
const ControlRow<frmRate::Ui> frmRate::kRows[] = {
    {"fraCatR", Kind::Frame, "年価種別", nullptr, 240, 120, 4650, 735, 0, kPlain, &Ui::fraCatR},
    {"optEquR", Kind::Option, "等価", "fraCatR", 240, 300, 975, 255, 1, kPlain, &Ui::optEquR},
    {"optDefR", Kind::Option, "等差", "fraCatR", 1740, 300, 975, 255, 2, kPlain, &Ui::optDefR},
    {"optRatR", Kind::Option, "等比", "fraCatR", 3240, 300, 975, 255, 3, kPlain, &Ui::optRatR},
    {"fraPayR", Kind::Frame, "支払時期", nullptr, 240, 960, 4650, 735, 4, kPlain, &Ui::fraPayR},
    {"optEndR", Kind::Option, "期末", "fraPayR", 240, 300, 975, 255, 5, kPlain, &Ui::optEndR},
    {"optBegR", Kind::Option, "期首", "fraPayR", 1740, 300, 975, 255, 6, kPlain, &Ui::optBegR},
    // The pairs' longer captions set the columns of all three groups: each
    // option button stands clear of the caption before it.
    {"fraKnown", Kind::Frame, "既知の価値", nullptr, 240, 1800, 4650, 735, 7, kPlain,
     &Ui::fraKnown},
    {"optPM", Kind::Option, "現価と年価", "fraKnown", 240, 300, 1290, 255, 8, kPlain, &Ui::optPM},
    {"optPS", Kind::Option, "現価と終価", "fraKnown", 1740, 300, 1290, 255, 9, kPlain, &Ui::optPS},
    {"optMS", Kind::Option, "年価と終価", "fraKnown", 3240, 300, 1290, 255, 10, kPlain, &Ui::optMS},
    {"lblP", Kind::Label, "現価（P）", nullptr, 240, 2760, 1215, 255, 11, kCentred, &Ui::lblP},
    {"lblM", Kind::Label, "年価（M/U/A）", nullptr, 240, 3120, 1455, 255, 12, kCentred, &Ui::lblM},
    {"lblS", Kind::Label, "終価（S）", nullptr, 240, 3480, 1215, 255, 13, kCentred, &Ui::lblS},
    {"txtP", Kind::Edit, nullptr, nullptr, 1800, 2760, 3090, 270, 14, kPlain, &Ui::txtP},
    {"txtM", Kind::Edit, nullptr, nullptr, 1800, 3120, 3090, 270, 15, kPlain, &Ui::txtM},
    {"txtS", Kind::Edit, nullptr, nullptr, 1800, 3480, 3090, 270, 16, kPlain, &Ui::txtS},
    // The rate is a result as wide as the values, "-2.709302E-09" included, so
    // i, n and h stand in rows like P, M and S.
    {"lbli", Kind::Label, "利率（i）", nullptr, 240, 3840, 1215, 255, 17, kCentred, &Ui::lbli},
    {"txti", Kind::Edit, nullptr, nullptr, 1800, 3840, 3090, 270, 18, kPlain, &Ui::txti},
    {"lbln", Kind::Label, "期間（n）", nullptr, 240, 4200, 1215, 255, 19, kCentred, &Ui::lbln},
    {"txtn", Kind::Edit, nullptr, nullptr, 1800, 4200, 3090, 270, 20, kPlain, &Ui::txtn},
    {"lblh", Kind::Label, "変動率（h）", nullptr, 240, 4560, 1215, 255, 21, kCentred, &Ui::lblh},
    {"txth", Kind::Edit, nullptr, nullptr, 1800, 4560, 3090, 270, 22, kPlain, &Ui::txth},
    {"cmdCalc", Kind::Button, "計　算", nullptr, 630, 5160, 1815, 375, 23, kDefault, &Ui::cmdCalc},
    {"cmdClear", Kind::Button, "クリア", nullptr, 2670, 5160, 1815, 375, 24, kPlain, &Ui::cmdClear},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 630, 5640, 1815, 375, 25, kPlain, &Ui::cmdClose},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2670, 5640, 1815, 375, 26, kPlain, &Ui::cmdHelp},
};

// The window's own selectors decide which fields take input: a click on an
// option button re-enables the fields, so what is enabled is what is read.
// The value of the three that is not known, and the rate, are results.
const frmRate::FieldRow<frmRate::Ui> frmRate::kFields[] = {
    {&Ui::txtP, &Ui::lblP, {Value(Q::P), KnownP, true, "現価が不正です。", true}},
    {&Ui::txtM, &Ui::lblM, {PeriodicOf(SeriesOf), KnownM, false, "年価が不正です。", true}},
    {&Ui::txtS, &Ui::lblS, {Value(Q::S), KnownS, true, "終価が不正です。", true}},
    {&Ui::txti, &Ui::lbli, {Value(Q::i), Never, false, nullptr, true}},
    {&Ui::txtn, &Ui::lbln, {Value(Q::n), Always, true, "期間が不正です。"}},
    {&Ui::txth,
     &Ui::lblh,
     {Value(Q::h), RateOfChangeR, false, "変動率が不正です。", false, RateOfChangeR}},
};

const OptionRow<frmRate::Ui, frmRate::Selector> frmRate::kOptions[] = {
    {&Ui::optEquR, Selector::Cat, 0}, {&Ui::optDefR, Selector::Cat, 1},
    {&Ui::optRatR, Selector::Cat, 2}, {&Ui::optEndR, Selector::Pay, 0},
    {&Ui::optBegR, Selector::Pay, 1}, {&Ui::optPM, Selector::Known, 0},
    {&Ui::optPS, Selector::Known, 1}, {&Ui::optMS, Selector::Known, 2},
};

frmRate::frmRate(core::CalcState& state, Messages& messages, Requests& requests)
    : CalcWindow(kFrame, kRows, state, messages), m_requests(requests), m_ui(Handles(kRows))
{
    UseFields(m_ui, kFields);
    for (const OptionRow<Ui, Selector>& option : kOptions) {
        connect(m_ui.*option.button, &QRadioButton::toggled, this, [this, option](bool checked) {
            if (!checked) return;
            Write(m_state, option.selector, option.code);
            SelectorsChanged();
            // A kind's periodic value is a quantity of its own.
            if (option.selector == Selector::Cat)
                ShowStoredValue(core::PeriodicQuantity(m_state.RCat));
        });
    }
}

QString frmRate::CaseLine() const
{
    // "利率<TAB>等比・期首・年価と終価": the captions of the selected buttons.
    QString line = windowTitle() + QLatin1Char('\t');
    for (const Selector selector : {Selector::Cat, Selector::Pay, Selector::Known}) {
        if (selector != Selector::Cat) line += QStringLiteral("・");
        for (const OptionRow<Ui, Selector>& option : kOptions) {
            if (option.selector == selector && Read(m_state, selector) == option.code)
                line += (m_ui.*option.button)->text();
        }
    }
    return line;
}

void frmRate::Prepare()
{
    // The buttons follow the state here; they write it only when clicked.
    for (const OptionRow<Ui, Selector>& option : kOptions) {
        if (Read(m_state, option.selector) != option.code) continue;
        QRadioButton* button = m_ui.*option.button;
        const QSignalBlocker blocker(button);
        button->setChecked(true);
    }
    CalcWindow::Prepare();
}

}  // namespace orvanta::ui
