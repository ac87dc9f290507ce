/*
 * Lets the user choose between two modes of calculation and set the options of each, then opens
 * the window for the chosen mode. Each option button writes its code into the calculation state as
 * soon as it is checked, so OK has nothing to collect and only looks at the mode. Everything
 * outside this window, such as opening other windows, showing help or ending the program, goes
 * through the Requests interface, which buttons and menu commands reach by a common table.
 */
#include "ui/windows/frmForm1.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "BuildInfo.h"
#include "ui/kit/Pictures.h"

namespace orvanta::ui {
namespace {

// The menu bar in the Windows manner; its commands do what the buttons do.
constexpr Window::MenuRow kMenu[] = {
    {"mnuCalc", "計算(&C)", nullptr},
    {"mnuCalcRate", "利率を求める(&R)...", "mnuCalc"},
    {"mnuCalcCashFlow", "キャッシュフロー(&F)...", "mnuCalc"},
    {nullptr, nullptr, "mnuCalc"},
    {"mnuCalcEnd", "終了(&X)", "mnuCalc"},
    {"mnuHelp", "ヘルプ(&H)", nullptr},
    {"mnuHelpHelp", "ヘルプ(&H)", "mnuHelp"},
    {"mnuHelpAbout", "バージョン情報(&A)...", "mnuHelp"},
};

// The menu goes to the base class with the frame, so its commands exist by the time the
// constructor looks them up.
constexpr Window::Frame kFrame{"frmForm1", kAppTitle, false, 1935, 1680, 8295, 6915, kMenu};

// Tells which field of the state an option button sets, so that one table and one handler serve
// them all.
enum class Selector { Cat, PayV, PayP, Val };

// The code is cast without a range check, so the codes in the constructor's table must match the
// values of the core enums: optRat with code 2 stores the SeriesKind whose value is 2. PayV and
// PayP have the same type but are separate fields, so each mode keeps its own payment timing.
void Write(core::CalcState& state, Selector selector, std::int16_t code)
{
    switch (selector) {
        case Selector::Cat: state.Cat = static_cast<core::SeriesKind>(code); break;
        case Selector::PayV: state.PayV = static_cast<core::PayTiming>(code); break;
        case Selector::PayP: state.PayP = static_cast<core::PayTiming>(code); break;
        case Selector::Val: state.Val = static_cast<core::BaseValue>(code); break;
    }
}

}  // namespace

// Containers come before their contents; the mode buttons come after the
// frames so that they lie in front of the blank start of the frame captions.
const ControlRow<frmForm1::Ui> frmForm1::kRows[] = {
    {"fraValue", Kind::Frame, "　　価値変換", nullptr, 240, 240, 3735, 3735, 1, kBold,
     &Ui::fraValue},
    {"fraCat", Kind::Frame, "年価種別", "fraValue", 360, 360, 3015, 855, 2, kBold, &Ui::fraCat},
    {"optEqu", Kind::Option, "等価", "fraCat", 360, 360, 735, 255, 3, kSelected, &Ui::optEqu},
    {"optDef", Kind::Option, "等差", "fraCat", 1200, 360, 735, 255, 4, kPlain, &Ui::optDef},
    {"optRat", Kind::Option, "等比", "fraCat", 2040, 360, 735, 255, 5, kPlain, &Ui::optRat},
    {"fraPayV", Kind::Frame, "支払時期", "fraValue", 360, 1440, 3015, 855, 6, kBold, &Ui::fraPayV},
    {"optEndV", Kind::Option, "期末", "fraPayV", 360, 360, 735, 255, 7, kSelected, &Ui::optEndV},
    {"optBegV", Kind::Option, "期首", "fraPayV", 2040, 360, 735, 255, 8, kPlain, &Ui::optBegV},
    {"fraVal", Kind::Frame, "基準価値", "fraValue", 360, 2520, 3015, 855, 9, kBold, &Ui::fraVal},
    {"optP", Kind::Option, "現価", "fraVal", 360, 360, 735, 255, 10, kSelected, &Ui::optP},
    {"optM", Kind::Option, "年価", "fraVal", 1200, 360, 735, 255, 11, kPlain, &Ui::optM},
    {"optS", Kind::Option, "終価", "fraVal", 2040, 360, 735, 255, 12, kPlain, &Ui::optS},
    {"fraPeriod", Kind::Frame, "　　回収期間", nullptr, 240, 4320, 3735, 1575, 14, kBold,
     &Ui::fraPeriod},
    {"fraPayP", Kind::Frame, "支払時期", "fraPeriod", 360, 360, 3015, 855, 15, kDisabled | kBold,
     &Ui::fraPayP},
    {"optEndP", Kind::Option, "期末", "fraPayP", 360, 360, 735, 255, 16, kSelected, &Ui::optEndP},
    {"optBegP", Kind::Option, "期首", "fraPayP", 2040, 360, 735, 255, 17, kPlain, &Ui::optBegP},
    {"fraConcept", Kind::Frame, "概念図", nullptr, 4200, 240, 3855, 5655, 18, kBold,
     &Ui::fraConcept},
    {"picConcept", Kind::Picture, nullptr, "fraConcept", 120, 240, 3585, 5310, 19, kPlain,
     &Ui::picConcept},
    {"cmdOK", Kind::Button, "OK", nullptr, 240, 6240, 1935, 375, 20, kDefault | kBold, &Ui::cmdOK},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2280, 6240, 1815, 375, 21, kBold, &Ui::cmdHelp},
    {"cmdVersion", Kind::Button, "バージョン", nullptr, 4200, 6240, 1815, 375, 22, kBold,
     &Ui::cmdVersion},
    {"cmdEnd", Kind::Button, "終了", nullptr, 6120, 6240, 1935, 375, 23, kBold, &Ui::cmdEnd},
    {"optValue", Kind::Option, nullptr, nullptr, 360, 240, 255, 255, 0, kSelected | kBold,
     &Ui::optValue},
    {"optPeriod", Kind::Option, nullptr, nullptr, 360, 4320, 255, 255, 13, kBold, &Ui::optPeriod},
};

frmForm1::frmForm1(core::CalcState& state, Requests& requests)
    : Window(kFrame, kRows), m_state(state), m_requests(requests), m_ui(Handles(kRows))
{
    setWindowIcon(AppIcon());
    // A button already checked when it is connected writes nothing, so the state passed in has to
    // agree with the rows marked kSelected.
    const OptionRow<Ui, Selector> options[] = {
        {&Ui::optEqu, Selector::Cat, 0},   {&Ui::optDef, Selector::Cat, 1},
        {&Ui::optRat, Selector::Cat, 2},   {&Ui::optEndV, Selector::PayV, 0},
        {&Ui::optBegV, Selector::PayV, 1}, {&Ui::optP, Selector::Val, 0},
        {&Ui::optM, Selector::Val, 1},     {&Ui::optS, Selector::Val, 2},
        {&Ui::optEndP, Selector::PayP, 0}, {&Ui::optBegP, Selector::PayP, 1},
    };
    for (const OptionRow<Ui, Selector>& option : options) {
        // The row is captured by value because the table is gone once the constructor returns. A
        // change of choice signals twice, and only the newly checked button may write: going from
        // optEqu to optRat stores 2, while optEqu's signal is ignored.
        connect(m_ui.*option.button, &QRadioButton::toggled, this, [this, option](bool checked) {
            if (checked) Write(m_state, option.selector, option.code);
        });
    }
    // The mode buttons have no caption: each reads as the frame it heads.
    m_ui.optValue->setAccessibleName(m_ui.fraValue->accessibleName());
    m_ui.optPeriod->setAccessibleName(m_ui.fraPeriod->accessibleName());
    m_ui.picConcept->setAccessibleName(m_ui.fraConcept->accessibleName());
    m_ui.picConcept->setAccessibleDescription(QString::fromUtf8(kConceptDescription));
    connect(m_ui.optValue, &QRadioButton::toggled, this, &frmForm1::OnModeToggled);
    connect(m_ui.optPeriod, &QRadioButton::toggled, this, &frmForm1::OnModeToggled);
    // OK stays out of the command table below because the request it makes depends on the mode.
    connect(m_ui.cmdOK, &QPushButton::clicked, this, &frmForm1::OnOK);
    // A button and its menu command ask for the same thing.
    struct Command {
        // Null for a command that only the menu offers.
        QPushButton* button;
        const char* menuCommand;
        void (Requests::*request)();
    };
    const Command commands[] = {
        {m_ui.cmdHelp, "mnuHelpHelp", &Requests::ShowGeneralHelp},
        {m_ui.cmdVersion, "mnuHelpAbout", &Requests::OpenAboutWindow},
        {m_ui.cmdEnd, "mnuCalcEnd", &Requests::EndProgram},
        {nullptr, "mnuCalcRate", &Requests::OpenRateWindow},
        {nullptr, "mnuCalcCashFlow", &Requests::OpenCashFlowWindow},
    };
    for (const Command& command : commands) {
        // Copies the member pointer, since the command table is local too and the lambda outlives
        // it.
        const auto request = [this, r = command.request] { (m_requests.*r)(); };
        if (command.button) connect(command.button, &QPushButton::clicked, this, request);
        // Runs for every row, so each menuCommand must be spelled exactly as in kMenu.
        connect(MenuCommand(command.menuCommand), &QAction::triggered, this, request);
    }
}

core::Mode frmForm1::SelectedMode() const
{
    if (m_ui.optValue->isChecked()) return core::Mode::ValueConversion;
    if (m_ui.optPeriod->isChecked()) return core::Mode::PaybackPeriod;
    return core::Mode::None;
}

// Runs for both mode buttons, so it reads their states instead of trusting one signal, and running
// twice for one change gives the same result. Disabling a frame disables the buttons in it but
// leaves their choice and the stored codes alone, so optRat is still checked after a visit to the
// other mode. No signal comes for the opening mode, which is why fraPayP is marked kDisabled in
// the control table.
void frmForm1::OnModeToggled()
{
    const bool value = m_ui.optValue->isChecked();
    const bool period = m_ui.optPeriod->isChecked();
    if (value) {
        m_ui.fraCat->setEnabled(true);
        m_ui.fraPayV->setEnabled(true);
        m_ui.fraVal->setEnabled(true);
        m_ui.fraPayP->setEnabled(false);
    } else if (period) {
        m_ui.fraPayP->setEnabled(true);
        m_ui.fraCat->setEnabled(false);
        m_ui.fraPayV->setEnabled(false);
        m_ui.fraVal->setEnabled(false);
    }
    m_requests.RememberMode(SelectedMode());
}

void frmForm1::closeEvent(QCloseEvent* event)
{
    // The calculation windows read the mode here: left open without this
    // window, they would calculate in a mode that can no longer be seen or
    // changed. So the close box ends the program, as 終了 does, or nothing.
    if (!m_requests.MayEnd()) {
        // An ignored close event leaves the window open, and the return keeps the program from
        // being ended.
        event->ignore();
        return;
    }
    Window::closeEvent(event);
    m_requests.EndProgram();
}

// The mode is read at the moment of the click; with neither button checked, nothing opens.
void frmForm1::OnOK()
{
    switch (SelectedMode()) {
        case core::Mode::ValueConversion: m_requests.OpenValueWindow(); break;
        case core::Mode::PaybackPeriod: m_requests.OpenPeriodWindow(); break;
        case core::Mode::None: break;
    }
}

}  // namespace orvanta::ui
