/*
 * Describes the value conversion window as a control table and a field table, both handed to
 * CalcWindow by the constructor. Small predicates over the shared state decide which fields take
 * input, so the window keeps no selector of its own. The main window's choice of given value, P, M
 * or S, opens one of three boxes and leaves the other two for results.
 */
#include "ui/windows/frmValue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvanta::ui {
namespace {

using core::BaseValue;
using core::CalcState;
using Q = core::Quantity;

constexpr Window::Frame kFrame{"frmValue", "価値変換", true, 2070, 1815, 4590, 3375};

// The given value is the one field of the three that takes input, both at OK
// and at 計　算, each time as the main window's selectors say then.
bool GivenP(const CalcState& s) { return s.Val == BaseValue::P; }
bool GivenM(const CalcState& s) { return s.Val == BaseValue::M; }
bool GivenS(const CalcState& s) { return s.Val == BaseValue::S; }
// The rate of change h takes input for the Rat series alone; with another kind its box is no
// input.
bool RateOfChange(const CalcState& s) { return s.Cat == core::SeriesKind::Rat; }
// Passed to PeriodicOf as a function, not as a value, so the series kind can be looked up from the
// state when it is needed.
core::SeriesKind SeriesOf(const CalcState& s) { return s.Cat; }

}  // namespace

const ControlRow<frmValue::Ui> frmValue::kRows[] = {
    {"lblP", Kind::Label, "現価（P）", nullptr, 240, 240, 1215, 255, 0, kCentred, &Ui::lblP},
    {"lblM", Kind::Label, "年価（M/U/A）", nullptr, 240, 600, 1455, 255, 1, kCentred, &Ui::lblM},
    {"lblS", Kind::Label, "終価（S）", nullptr, 240, 960, 1215, 255, 2, kCentred, &Ui::lblS},
    {"txtP", Kind::Edit, nullptr, nullptr, 1800, 240, 2535, 270, 3, kPlain, &Ui::txtP},
    {"txtM", Kind::Edit, nullptr, nullptr, 1800, 600, 2535, 270, 4, kPlain, &Ui::txtM},
    {"txtS", Kind::Edit, nullptr, nullptr, 1800, 960, 2535, 270, 5, kPlain, &Ui::txtS},
    {"lbli", Kind::Label, "利率（i）", nullptr, 240, 1440, 1215, 255, 6, kCentred, &Ui::lbli},
    {"lbln", Kind::Label, "期間（n）", nullptr, 1680, 1440, 1215, 255, 7, kCentred, &Ui::lbln},
    {"lblh", Kind::Label, "変動率（h）", nullptr, 3120, 1440, 1215, 255, 8, kCentred, &Ui::lblh},
    {"txti", Kind::Edit, nullptr, nullptr, 240, 1680, 1215, 270, 9, kPlain, &Ui::txti},
    {"txtn", Kind::Edit, nullptr, nullptr, 1680, 1680, 1215, 270, 10, kPlain, &Ui::txtn},
    {"txth", Kind::Edit, nullptr, nullptr, 3120, 1680, 1215, 270, 11, kPlain, &Ui::txth},
    {"cmdCalc", Kind::Button, "計　算", nullptr, 360, 2280, 1815, 375, 12, kDefault, &Ui::cmdCalc},
    {"cmdClear", Kind::Button, "クリア", nullptr, 2400, 2280, 1815, 375, 13, kPlain, &Ui::cmdClear},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 360, 2760, 1815, 375, 14, kPlain, &Ui::cmdClose},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2400, 2760, 1815, 375, 15, kPlain, &Ui::cmdHelp},
};

// With Val at M and Cat at Rat, for example, txtM, txti, txtn and txth take input, while txtP and
// txtS do not. The M row names no fixed quantity, because the periodic value depends on the series
// kind.
const frmValue::FieldRow<frmValue::Ui> frmValue::kFields[] = {
    {&Ui::txtP, &Ui::lblP, {Value(Q::P), GivenP, true, "現価が不正です。"}},
    {&Ui::txtM, &Ui::lblM, {PeriodicOf(SeriesOf), GivenM, false, "年価が不正です。"}},
    {&Ui::txtS, &Ui::lblS, {Value(Q::S), GivenS, true, "終価が不正です。"}},
    {&Ui::txti, &Ui::lbli, {Value(Q::i), Always, true, "利率が不正です。"}},
    {&Ui::txtn, &Ui::lbln, {Value(Q::n), Always, true, "期間が不正です。"}},
    {&Ui::txth, &Ui::lblh, {Value(Q::h), RateOfChange, false, "変動率が不正です。"}},
};

frmValue::frmValue(core::CalcState& state, Messages& messages, Requests& requests)
    : CalcWindow(kFrame, kRows, state, messages), m_requests(requests), m_ui(Handles(kRows))
{
    // The rows hold member pointers into Ui, so m_ui must be filled first.
    UseFields(m_ui, kFields);
}

}  // namespace orvanta::ui
