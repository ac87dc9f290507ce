// The toolkit floor for the start-up benchmark: a Qt Widgets window with the
// main window's menu bar, controls, captions, places, fonts and start states,
// built in the plainest way, with an empty sunken box where the concept
// diagram is. Whatever the program takes beyond this is its own. The rows come
// from the program's generated WindowPixels.h, so that a layout change moves
// this window with it.
#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <cstring>

#include "ui/kit/Fonts.h"
#include "ui/kit/PixelRows.h"

namespace {

using orvanta::pixels::Control;
using orvanta::pixels::kBold;
using orvanta::pixels::kChecked;
using orvanta::pixels::kControls;
using orvanta::pixels::kDefault;
using orvanta::pixels::kDisabled;
using orvanta::pixels::Kind;
using orvanta::pixels::kMenus;
using orvanta::pixels::kWindows;
using orvanta::pixels::MenuRow;
using orvanta::pixels::Place;

constexpr char kMain[] = "frmForm1";

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void FillMenuBar(QMenuBar* bar)
{
    bar->setNativeMenuBar(false);
    QMenu* menu = nullptr;
    for (const MenuRow& row : kMenus) {
        if (!Is(row.window, kMain)) continue;
        if (!row.command && row.caption) {
            menu = bar->addMenu(QString::fromUtf8(row.caption));
        } else if (!row.command) {
            menu->addSeparator();
        } else {
            menu->addAction(QString::fromUtf8(row.caption));
        }
    }
}

QWidget* Make(const Control& row, QWidget* parent)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.kind) {
        case Kind::MenuBar: {
            auto* bar = new QMenuBar(parent);
            FillMenuBar(bar);
            return bar;
        }
        case Kind::Client: return new QWidget(parent);
        case Kind::Frame: return new QGroupBox(caption, parent);
        case Kind::Option: {
            auto* option = new QRadioButton(caption, parent);
            option->setChecked(row.flags & kChecked);
            return option;
        }
        case Kind::Button: {
            auto* button = new QPushButton(caption, parent);
            button->setAutoDefault(false);
            button->setDefault(row.flags & kDefault);
            return button;
        }
        case Kind::Label: return new QLabel(caption, parent);
        case Kind::Edit: return new QLineEdit(parent);
        case Kind::Memo: return new QPlainTextEdit(parent);
        case Kind::Picture: {
            auto* box = new QFrame(parent);
            box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            box->setLineWidth(2);
            return box;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    // The program's fonts, asked for as it asks.
    QFont font;
    font.setFamilies(orvanta::ui::InstalledGothicFamilies());
    font.setPointSize(9);
    font.setBold(false);  // explicit, so that a bold frame does not pass bold on
    QFont bold = font;
    bold.setBold(true);

    QWidget window;
    window.setObjectName(QStringLiteral("bareWindow"));
    window.setWindowTitle(QStringLiteral("素のウィンドウ"));
    window.setFont(font);
    for (const Place& place : kWindows) {
        if (Is(place.window, kMain))
            window.setGeometry(place.left, place.top, place.width, place.height);
    }

    QWidget* made[std::size(kControls)] = {};
    for (std::size_t k = 0; k < std::size(kControls); ++k) {
        const Control& row = kControls[k];
        if (!Is(row.window, kMain)) continue;
        QWidget* parent = &window;
        for (std::size_t c = 0; c < k; ++c) {
            if (made[c] && Is(kControls[c].name, row.container)) parent = made[c];
        }
        QWidget* w = Make(row, parent);
        w->setFont((row.flags & kBold) ? bold : font);
        w->setGeometry(row.x, row.y, row.width, row.height);
        if (row.flags & kDisabled) w->setEnabled(false);
        made[k] = w;
    }

    window.show();
    return app.exec();
}
