/*
 * Builds the main window from a layout table and turns its option buttons into calculation state.
 * A selector that becomes checked writes its code into the App's state, while the two mode buttons
 * enable the frames of their mode and report the mode to the App. OK reads the mode from the
 * buttons, then prepares and presents the matching calculation window. The App is held by
 * reference and must outlive this window.
 */
#include "ui/frmForm1.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "BuildInfo.h"
#include "ui/App.h"
#include "ui/Pictures.h"
#include "ui/frmAbout.h"
#include "ui/frmHelp.h"
#include "ui/frmPeriod.h"
#include "ui/frmValue.h"

namespace orvanta::ui {
namespace {

// Position and size are in twips. At 96 dpi a pixel is 15 twips, so the client area of 8295 by
// 6915 comes to 553 by 461 pixels.
constexpr Window::Frame kFrame{"frmForm1", kAppTitle, false, 1935, 1680, 8295, 6915};

// Containers come before their contents; the mode buttons come after the
// frames so that they lie in front of the blank start of the frame captions.
constexpr ControlRow kRows[] = {
    {"fraValue", Kind::Frame, "　　価値変換", nullptr, 240, 240, 3735, 3735, 1, kBold},
    {"fraCat", Kind::Frame, "年価種別", "fraValue", 360, 360, 3015, 855, 2, kBold},
    {"optEqu", Kind::Option, "等価", "fraCat", 360, 360, 735, 255, 3, kSelected},
    {"optDef", Kind::Option, "等差", "fraCat", 1200, 360, 735, 255, 4, kPlain},
    {"optRat", Kind::Option, "等比", "fraCat", 2040, 360, 735, 255, 5, kPlain},
    {"fraPayV", Kind::Frame, "支払時期", "fraValue", 360, 1440, 3015, 855, 6, kBold},
    {"optEndV", Kind::Option, "期末", "fraPayV", 360, 360, 735, 255, 7, kSelected},
    {"optBegV", Kind::Option, "期首", "fraPayV", 2040, 360, 735, 255, 8, kPlain},
    {"fraVal", Kind::Frame, "基準価値", "fraValue", 360, 2520, 3015, 855, 9, kBold},
    {"optP", Kind::Option, "現価", "fraVal", 360, 360, 735, 255, 10, kSelected},
    {"optM", Kind::Option, "年価", "fraVal", 1200, 360, 735, 255, 11, kPlain},
    {"optS", Kind::Option, "終価", "fraVal", 2040, 360, 735, 255, 12, kPlain},
    {"fraPeriod", Kind::Frame, "　　回収期間", nullptr, 240, 4320, 3735, 1575, 14, kBold},
    {"fraPayP", Kind::Frame, "支払時期", "fraPeriod", 360, 360, 3015, 855, 15, kDisabled | kBold},
    {"optEndP", Kind::Option, "期末", "fraPayP", 360, 360, 735, 255, 16, kSelected},
    {"optBegP", Kind::Option, "期首", "fraPayP", 2040, 360, 735, 255, 17, kPlain},
    {"fraConcept", Kind::Frame, "概念図", nullptr, 4200, 240, 3855, 5655, 18, kBold},
    {"picConcept", Kind::Picture, nullptr, "fraConcept", 120, 240, 3585, 5310, 19, kPlain},
    {"cmdOK", Kind::Button, "OK", nullptr, 240, 6240, 1935, 375, 20, kDefault | kBold},
    {"cmdHelp", Kind::Button, "ヘルプ", nullptr, 2280, 6240, 1815, 375, 21, kBold},
    {"cmdVersion", Kind::Button, "バージョン", nullptr, 4200, 6240, 1815, 375, 22, kBold},
    {"cmdEnd", Kind::Button, "終了", nullptr, 6120, 6240, 1935, 375, 23, kBold},
    {"optValue", Kind::Option, nullptr, nullptr, 360, 240, 255, 255, 0, kSelected | kBold},
    {"optPeriod", Kind::Option, nullptr, nullptr, 360, 4320, 255, 255, 13, kBold},
};

// The state member that an option button sets. The two mode buttons have no entry here, because
// mode() reads them directly.
enum class Selector { Cat, PayV, PayP, Val };

// Ties an option button, by its name in kRows, to the state member it sets and the number stored
// there.
struct OptionCode {
    const char* button;
    Selector selector;
    std::int16_t code;
};

// Each name must match a row of kRows, since the constructor looks the button up by it. The codes
// must match the enumerators in core: optRat, for example, puts 2 into Cat. End and beginning of
// period appear twice because each mode keeps its own timing, PayV or PayP.
constexpr OptionCode kOptionCodes[] = {
    {"optEqu", Selector::Cat, 0},   {"optDef", Selector::Cat, 1},   {"optRat", Selector::Cat, 2},
    {"optEndV", Selector::PayV, 0}, {"optBegV", Selector::PayV, 1}, {"optP", Selector::Val, 0},
    {"optM", Selector::Val, 1},     {"optS", Selector::Val, 2},     {"optEndP", Selector::PayP, 0},
    {"optBegP", Selector::PayP, 1},
};

// The casts are unchecked, so a code without an enumerator would reach the state as it is; the
// codes come from kOptionCodes alone.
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

// The base class has built the controls before this body runs, so a button checked while building
// writes nothing to the state through the connections below; only later toggles do.
frmForm1::frmForm1(App& app) : Window(kFrame, kRows), m_app(app)
{
    setWindowIcon(AppIcon());
    for (const OptionCode& option : kOptionCodes) {
        auto* button = control<QRadioButton>(option.button);
        // Both the button that loses the mark and the one that gains it send the signal, and only
        // the second may write. Going from optEqu to optRat, optEqu's false is ignored and optRat
        // stores 2.
        connect(button, &QRadioButton::toggled, this, [this, option](bool checked) {
            if (checked) Write(m_app.state(), option.selector, option.code);
        });
    }
    // The mode buttons have no caption: each reads as the frame it heads.
    control<QRadioButton>("optValue")
        ->setAccessibleName(control<QGroupBox>("fraValue")->accessibleName());
    control<QRadioButton>("optPeriod")
        ->setAccessibleName(control<QGroupBox>("fraPeriod")->accessibleName());
    QWidget* diagram = control<QWidget>("picConcept");
    diagram->setAccessibleName(control<QGroupBox>("fraConcept")->accessibleName());
    diagram->setAccessibleDescription(QString::fromUtf8(kConceptDescription));
    // Switching the mode runs the handler for each of the two buttons. It reads both buttons
    // instead of the signal's argument, so the repeated run sets the same frames again.
    connect(control<QRadioButton>("optValue"), &QRadioButton::toggled, this,
            &frmForm1::onModeToggled);
    connect(control<QRadioButton>("optPeriod"), &QRadioButton::toggled, this,
            &frmForm1::onModeToggled);
    connect(control<QPushButton>("cmdOK"), &QPushButton::clicked, this, &frmForm1::onOK);
    connect(control<QPushButton>("cmdHelp"), &QPushButton::clicked, this,
            [this] { frmHelp::ShowGeneralHelp(m_app); });
    connect(control<QPushButton>("cmdVersion"), &QPushButton::clicked, this,
            [this] { m_app.aboutWindow().present(); });
    connect(control<QPushButton>("cmdEnd"), &QPushButton::clicked, this,
            [this] { m_app.endProgram(); });
}

// The buttons are the only source of the mode in this class, so there is no copy that could fall
// out of step. With neither checked the result is None, and OK then opens nothing.
core::Mode frmForm1::mode() const
{
    if (control<QRadioButton>("optValue")->isChecked()) return core::Mode::ValueConversion;
    if (control<QRadioButton>("optPeriod")->isChecked()) return core::Mode::PaybackPeriod;
    return core::Mode::None;
}

// Disabling a group box also disables the buttons inside it but keeps their check marks, so a
// selection is still there when its mode comes back. The outer frames are left alone. With neither
// button checked the frames stay as they are, and None is still passed on.
void frmForm1::onModeToggled()
{
    const bool value = control<QRadioButton>("optValue")->isChecked();
    const bool period = control<QRadioButton>("optPeriod")->isChecked();
    if (value) {
        control<QGroupBox>("fraCat")->setEnabled(true);
        control<QGroupBox>("fraPayV")->setEnabled(true);
        control<QGroupBox>("fraVal")->setEnabled(true);
        control<QGroupBox>("fraPayP")->setEnabled(false);
    } else if (period) {
        control<QGroupBox>("fraPayP")->setEnabled(true);
        control<QGroupBox>("fraCat")->setEnabled(false);
        control<QGroupBox>("fraPayV")->setEnabled(false);
        control<QGroupBox>("fraVal")->setEnabled(false);
    }
    m_app.rememberMode(mode());
}

void frmForm1::closeEvent(QCloseEvent* event)
{
    // The calculation windows read the mode here: left open without this
    // window, they would calculate in a mode that can no longer be seen or
    // changed. So the close box ends the program, as 終了 does.
    Window::closeEvent(event);
    m_app.endProgram();
}

// Preparing comes before presenting, so that the fields already show the current state when the
// window appears. It is repeated at each OK because the selectors may have changed since the last
// one.
void frmForm1::onOK()
{
    switch (mode()) {
        case core::Mode::ValueConversion: {
            frmValue& window = m_app.valueWindow();
            window.prepare();
            window.present();
            break;
        }
        case core::Mode::PaybackPeriod: {
            frmPeriod& window = m_app.periodWindow();
            window.prepare();
            window.present();
            break;
        }
        case core::Mode::None: break;
    }
}

}  // namespace orvanta::ui
