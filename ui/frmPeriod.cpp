/*
 * Moves the four payback quantities between text fields and the shared state. Prepare fills the
 * fields, OnCalc stores the inputs and asks Requests for the calculation, and the resulting period
 * comes back through SetResultText. The state, the messages and the requests are held by reference
 * and must outlive the window.
 */
#include "ui/frmPeriod.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/FieldInput.h"
#include "ui/Pictures.h"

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

}  // namespace

// The names must match those in kRows, and the initialisers must follow the order in which Ui
// declares its members.
frmPeriod::Ui frmPeriod::Bind(const Controls& c)
{
    return {
        .txtC = c.Get<QLineEdit>("txtC"),
        .txtR = c.Get<QLineEdit>("txtR"),
        .txtn = c.Get<QLineEdit>("txtn"),
        .txti = c.Get<QLineEdit>("txti"),
        .cmdCalc = c.Get<QPushButton>("cmdCalc"),
        .cmdClear = c.Get<QPushButton>("cmdClear"),
        .cmdClose = c.Get<QPushButton>("cmdClose"),
        .cmdHelp = c.Get<QPushButton>("cmdHelp"),
    };
}

// Bind can run in the initialiser list because the base class has already built the controls from
// kRows.
frmPeriod::frmPeriod(core::CalcState& state, Messages& messages, Requests& requests)
    : Window(kFrame, kRows),
      m_state(state),
      m_messages(messages),
      m_requests(requests),
      m_ui(Bind(AllControls()))
{
    setWindowIcon(AppIcon());
    connect(m_ui.cmdCalc, &QPushButton::clicked, this, &frmPeriod::OnCalc);
    connect(m_ui.cmdClear, &QPushButton::clicked, this, &frmPeriod::OnClear);
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui.cmdHelp, &QPushButton::clicked, this, [this] { m_requests.ShowPaybackHelp(); });
}

// Prepare pairs this order with its values by position, so both must change together.
std::array<QLineEdit*, 4> frmPeriod::Fields() const
{
    return {m_ui.txtC, m_ui.txtR, m_ui.txtn, m_ui.txti};
}

void frmPeriod::Prepare()
{
    const core::CalcState& s = m_state;
    // The period is the result of the calculation, so the user cannot type into it.
    m_ui.txtn->setEnabled(false);
    const float values[] = {s.C, s.R, s.n, s.i};
    ShowValues(Fields(), values);
}

void frmPeriod::SetResultText(const QString& text) { m_ui.txtn->setText(text); }

void frmPeriod::OnCalc()
{
    core::CalcState& s = m_state;
    // Each step pairs a field with the state member it fills and the message for a refused input.
    // The period has no step because it is not an input.
    const FieldStep steps[] = {
        {m_ui.txtC, &s.C, true, "投資が不正です。"},
        {m_ui.txtR, &s.R, false, "報収が不正です。"},
        {m_ui.txti, &s.i, true, "利率が不正です。"},
    };
    // RunCalculation counts on the inputs being in the state, so it is not asked for when
    // StoreFields returns false.
    if (StoreFields(m_messages, steps)) m_requests.RunCalculation();
}

// Only the fields are handed over, so the quantities in the state stay and the next Prepare passes
// them to the fields again.
void frmPeriod::OnClear() { ClearFields(Fields()); }

}  // namespace orvanta::ui
