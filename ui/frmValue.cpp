/*
 * Converts between present, periodic and final value through text fields tied to the shared state.
 * Prepare opens the field of the chosen base value and shows the quantities; OnCalc stores that
 * value with the rate, the period and, for one kind of series, h, then asks Requests for the
 * calculation. Results come back through SetResultText. The state, the messages and the requests
 * must outlive the window.
 */
#include "ui/frmValue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/FieldInput.h"
#include "ui/Pictures.h"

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

}  // namespace

// Names and types must agree with kRows. The label lblM is kept as well, because Prepare builds
// the accessible name of txtM from its text.
frmValue::Ui frmValue::Bind(const Controls& c)
{
    return {
        .lblM = c.Get<QLabel>("lblM"),
        .txtP = c.Get<QLineEdit>("txtP"),
        .txtM = c.Get<QLineEdit>("txtM"),
        .txtS = c.Get<QLineEdit>("txtS"),
        .txti = c.Get<QLineEdit>("txti"),
        .txtn = c.Get<QLineEdit>("txtn"),
        .txth = c.Get<QLineEdit>("txth"),
        .cmdCalc = c.Get<QPushButton>("cmdCalc"),
        .cmdClear = c.Get<QPushButton>("cmdClear"),
        .cmdClose = c.Get<QPushButton>("cmdClose"),
        .cmdHelp = c.Get<QPushButton>("cmdHelp"),
    };
}

frmValue::frmValue(core::CalcState& state, Messages& messages, Requests& requests)
    : Window(kFrame, kRows),
      m_state(state),
      m_messages(messages),
      m_requests(requests),
      m_ui(Bind(AllControls()))
{
    setWindowIcon(AppIcon());
    connect(m_ui.cmdCalc, &QPushButton::clicked, this, &frmValue::OnCalc);
    connect(m_ui.cmdClear, &QPushButton::clicked, this, &frmValue::OnClear);
    connect(m_ui.cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui.cmdHelp, &QPushButton::clicked, this, [this] { m_requests.ShowValueHelp(); });
}

// The arrays in Prepare follow this order by position, so a field added or moved here must be
// added or moved there too.
std::array<QLineEdit*, 6> frmValue::Fields() const
{
    return {m_ui.txtP, m_ui.txtM, m_ui.txtS, m_ui.txti, m_ui.txtn, m_ui.txth};
}

void frmValue::Prepare()
{
    const core::CalcState& s = m_state;
    // Of the first three fields only the base value can be edited; the other two are results. With
    // Val at M and Cat at Rat the row reads false, true, false, true, true, true, so txtP and txtS
    // are closed and txth is open.
    const bool enabled[] = {s.Val == core::BaseValue::P,
                            s.Val == core::BaseValue::M,
                            s.Val == core::BaseValue::S,
                            true,
                            true,
                            s.Cat == core::SeriesKind::Rat};
    // Periodic() stands for the periodic quantity of the state, the same one that OnCalc stores
    // into.
    const float values[] = {s.P, s.Periodic(), s.S, s.i, s.n, s.h};
    const auto fields = Fields();
    for (std::size_t k = 0; k < fields.size(); ++k) fields[k]->setEnabled(enabled[k]);
    ShowValues(fields, values);
    // The periodic field reads as the kind it shows.
    const std::string_view letter = core::QuantityName(core::PeriodicQuantity(s.Cat));
    // The label lists three letters, and the one added here tells a screen reader which applies.
    // The length is passed along because a string_view need not end in a null character.
    m_ui.txtM->setAccessibleName(QStringLiteral("%1: %2").arg(
        m_ui.lblM->text(), QLatin1String(letter.data(), qsizetype(letter.size()))));
}

// Whatever is neither ValueP nor ValueM goes to txtS, so a new result field would need a branch of
// its own.
void frmValue::SetResultText(core::ResultField field, const QString& text)
{
    QLineEdit* edit = field == core::ResultField::ValueP   ? m_ui.txtP
                      : field == core::ResultField::ValueM ? m_ui.txtM
                                                           : m_ui.txtS;
    edit->setText(text);
}

void frmValue::OnCalc()
{
    core::CalcState& s = m_state;
    // Starts with the present value and is replaced when the base value is M or S, so exactly one
    // of the three is taken as input.
    FieldStep given{m_ui.txtP, &s.P, true, "現価が不正です。"};
    if (s.Val == core::BaseValue::M) given = {m_ui.txtM, &s.Periodic(), false, "年価が不正です。"};
    if (s.Val == core::BaseValue::S) given = {m_ui.txtS, &s.S, true, "終価が不正です。"};
    const FieldStep steps[] = {
        given,
        {m_ui.txti, &s.i, true, "利率が不正です。"},
        {m_ui.txtn, &s.n, true, "期間が不正です。"},
        {m_ui.txth, &s.h, false, "変動率が不正です。"},
    };
    // The step for h must stay last, since the span simply cuts it off. For Equ the count is 3:
    // txth is not read and the state keeps the h it had.
    const std::size_t count = s.Cat == core::SeriesKind::Rat ? 4 : 3;
    if (StoreFields(m_messages, std::span(steps, count))) m_requests.RunCalculation();
}

// Clears all six fields, the disabled result fields included, while the state is not passed on and
// keeps its quantities.
void frmValue::OnClear() { ClearFields(Fields()); }

}  // namespace orvanta::ui
