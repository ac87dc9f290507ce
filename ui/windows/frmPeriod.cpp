/*
 * Describes the payback period window as two static tables, one for the controls and one tying
 * each edit box to a quantity of the shared state. The constructor hands both to CalcWindow, and
 * this class adds only the calculation and help requests that its header forwards.
 */
#include "ui/windows/frmPeriod.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvanta::ui {
namespace {

using Q = core::Quantity;

constexpr Window::Frame kFrame{"frmPeriod", "回収期間", true, 1800, 1950, 4590, 3375};

}  // namespace

// The last entry of a row names the Ui member that receives the control. A new control that code
// has to reach needs both the member and this entry.
const ControlRow<frmPeriod::Ui> frmPeriod::kRows[] = {
    {"lblC", Kind::Label, "投資（C）", nullptr, 240, 240, 1215, 255, 0, kCentred, &Ui::lblC},
    {"lblR", Kind::Label, "報収（R）", nullptr, 240, 600, 1215, 255, 1, kCentred, &Ui::lblR},
    {"lbln", Kind::Label, "回収期間（n）", nullptr, 240, 960, 1215, 255, 2, kCentred, &Ui::lbln},
    {"txtC", Kind::Edit, nullptr, nullptr, 1800, 240, 2535, 270, 3, kPlain, &Ui::txtC},
    {"txtR", Kind::Edit, nullptr, nullptr, 1800, 600, 2535, 270, 4, kPlain, &Ui::txtR},
    {"txtn", Kind::Edit, nullptr, nullptr, 1800, 960, 2535, 270, 5, kPlain, &Ui::txtn},
    {"lbli", Kind::Label, "利率（i）", nullptr, 1680, 1440, 1215, 255, 6, kCentred, &Ui::lbli},
    {"txti", Kind::Edit, nullptr, nullptr, 1680, 1680, 1215, 270, 7, kPlain, &Ui::txti},
    {"cmdCalc", Kind::Button, "計　算", nullptr, 360, 2280, 1815, 375, 8, kDefault, &Ui::cmdCalc},
    {"cmdClear", Kind::Button, "クリア", nullptr, 2400, 2280, 1815, 375, 9, kPlain, &Ui::cmdClear},
    {"cmdClose", Kind::Button, "閉じる", nullptr, 360, 2760, 1815, 375, 10, kPlain, &Ui::cmdClose},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2400, 2760, 1815, 375, 11, kPlain, &Ui::cmdHelp},
};

// The period is the result: never enabled, never read.
const frmPeriod::FieldRow<frmPeriod::Ui> frmPeriod::kFields[] = {
    {&Ui::txtC, &Ui::lblC, {Value(Q::C), Always, true, "投資が不正です。"}},
    {&Ui::txtR, &Ui::lblR, {Value(Q::R), Always, false, "報収が不正です。"}},
    {&Ui::txtn, &Ui::lbln, {Value(Q::n), Never, false, nullptr}},
    {&Ui::txti, &Ui::lbli, {Value(Q::i), Always, true, "利率が不正です。"}},
};

// State, messages and requests are kept or passed on as references, so they must outlive the
// window.
frmPeriod::frmPeriod(core::CalcState& state, Messages& messages, Requests& requests)
    : CalcWindow(kFrame, kRows, state, messages), m_requests(requests), m_ui(Handles(kRows))
{
    // Must follow the initialisation of m_ui, since the field rows reach their boxes and captions
    // through its pointers.
    UseFields(m_ui, kFields);
}

}  // namespace orvanta::ui
