/*
 * Shows the program's title, version and description in a window of fixed size, with a button that
 * starts the system-information tool. The base class builds the controls from a table; the
 * constructor then connects the buttons and fills in the title and version from build constants.
 * The separator is no control but is painted with each paint event. The registry, launcher and
 * message references are kept, so all three must outlive the window.
 */
#include "ui/windows/frmAbout.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "BuildInfo.h"
#include "platform/SysInfo.h"
#include "ui/kit/Messages.h"

namespace orvanta::ui {
namespace {

// In the same units as the rows below, whose farthest edges are 4260 + 1310 = 5570 across and 3075
// + 345 = 3420 down: a control that moves or grows has to stay within 5730 by 3555.
constexpr Window::Frame kFrame{"frmAbout", nullptr, false, 2340, 1935, 5730, 3555};

// The etched separator: a grey line with a white one below it (twips).
struct Line {
    int x1, y1, x2, y2;
    QColor colour;
    int width;  // pixels
};
const Line kLines[] = {
    {90, 2445, 5654, 2445, QColor(128, 128, 128), 1},
    {105, 2460, 5654, 2460, QColor(255, 255, 255), 2},
};

// A fixed frame with a title and a close box only. An ordinary window rather
// than a tool window: window managers that offer to minimize it all the same
// then give it a taskbar entry to come back from.
constexpr Qt::WindowFlags kDialogFrame = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

}  // namespace

const ControlRow<frmAbout::Ui> frmAbout::kRows[] = {
    {"cmdOK", Kind::Button, "OK", nullptr, 4260, 2625, 1310, 345, 0, kDefault | kCancel | kBold,
     &Ui::cmdOK},
    {"picIcon", Kind::Picture, nullptr, nullptr, 240, 240, 540, 540, 1, kPlain},
    {"cmdSysInfo", Kind::Button, "ｼｽﾃﾑ情報(&S)...", nullptr, 4260, 3075, 1310, 345, 2, kPlain,
     &Ui::cmdSysInfo},
    {"lblTitle", Kind::Label, nullptr, nullptr, 1050, 240, 3885, 480, -1, kCentred | kBold,
     &Ui::lblTitle},
    {"lblVersion", Kind::Label, nullptr, nullptr, 1050, 780, 3885, 225, -1, kCentred | kBold,
     &Ui::lblVersion},
    {"lblDescription", Kind::Label, "いろいろな価値の相互変換を行う", nullptr, 1050, 1125, 3885,
     1170, -1, kCentred | kBold, &Ui::lblDescription},
    {"lblDisclaimer", Kind::Label, kCopyright, nullptr, 255, 2625, 3870, 825, -1, kCentred,
     &Ui::lblDisclaimer},
};

frmAbout::frmAbout(platform::Registry& registry, platform::Launcher& launcher, Messages& messages)
    : Window(kFrame, kRows, kDialogFrame),
      m_registry(registry),
      m_launcher(launcher),
      m_messages(messages),
      m_ui(Handles(kRows))
{
    // Freezes the size the base class has given the window; the separator's coordinates are
    // constants and would not follow a resize.
    setFixedSize(size());
    m_ui.lblDisclaimer->setWordWrap(true);
    m_ui.lblDescription->setWordWrap(true);
    connect(m_ui.cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui.cmdSysInfo, &QPushButton::clicked, this, &frmAbout::OnSysInfo);

    // Load steps.
    const QString title = QString::fromUtf8(kAppTitle);
    setWindowTitle(title + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in this order: 1, 2
    // and 3 give 1.2.3.
    m_ui.lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
                                 .arg(kVersionMajor)
                                 .arg(kVersionMinor)
                                 .arg(kVersionRevision));
    m_ui.lblTitle->setText(title);
}

void frmAbout::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that nothing it draws can cover the separator.
    Window::paintEvent(event);
    QPainter p(this);
    for (const Line& line : kLines) {
        p.setPen(QPen(line.colour, line.width));
        p.drawLine(Px(line.x1), Px(line.y1), Px(line.x2), Px(line.y2));
    }
}

void frmAbout::OnSysInfo()
{
    if (!platform::StartSysInfo(m_registry, m_launcher)) {
        m_messages.Show(this, Messages::Icon::None, QString(),
                        QString::fromUtf8(platform::kSysInfoUnavailable));
    }
}

}  // namespace orvanta::ui
