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

#include "ui/Fonts.h"

namespace {

enum Kind { kMenuBar, kClient, kFrame, kOption, kButton, kLabel, kEdit, kMemo, kPicture };
enum : unsigned { kBold = 1, kChecked = 2, kDisabled = 4, kDefault = 8 };

struct Place {
    const char* window;
    int left, top, width, height;
};

// A menu of the bar (command nullptr), a command, or a separator (both nullptr).
struct MenuRow {
    const char* window;
    const char* menu;
    const char* command;
    const char* caption;
};

struct Row {
    const char* window;
    const char* name;
    Kind kind;
    const char* container;  // an earlier row, or the window
    int x, y, w, h;
    unsigned flags;
    const char* caption;
};

// Each table takes its rows of the generated file and drops the others.
#define ORVANTA_WINDOW(window, left, top, width, height, caption) \
    {#window, left, top, width, height},
#define ORVANTA_MENU(...)
#define ORVANTA_COMMAND(...)
#define ORVANTA_SEPARATOR(...)
#define ORVANTA_CONTROL(...)
constexpr Place kWindows[] = {
#include "WindowPixels.h"
};
#undef ORVANTA_WINDOW
#undef ORVANTA_MENU
#undef ORVANTA_COMMAND
#undef ORVANTA_SEPARATOR

#define ORVANTA_WINDOW(...)
#define ORVANTA_MENU(window, name, caption) {#window, #name, nullptr, caption},
#define ORVANTA_COMMAND(window, menu, name, caption) {#window, #menu, #name, caption},
#define ORVANTA_SEPARATOR(window, menu) {#window, #menu, nullptr, nullptr},
constexpr MenuRow kMenus[] = {
#include "WindowPixels.h"
};
#undef ORVANTA_MENU
#undef ORVANTA_COMMAND
#undef ORVANTA_SEPARATOR
#undef ORVANTA_CONTROL

#define ORVANTA_MENU(...)
#define ORVANTA_COMMAND(...)
#define ORVANTA_SEPARATOR(...)
#define ORVANTA_CONTROL(window, name, kind, container, x, y, w, h, wx, wy, flags, caption) \
    {#window, #name, k##kind, #container, x, y, w, h, flags, caption},
constexpr Row kRows[] = {
#include "WindowPixels.h"
};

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

QWidget* Make(const Row& row, QWidget* parent)
{
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.kind) {
        case kMenuBar: {
            auto* bar = new QMenuBar(parent);
            FillMenuBar(bar);
            return bar;
        }
        case kClient: return new QWidget(parent);
        case kFrame: return new QGroupBox(caption, parent);
        case kOption: {
            auto* option = new QRadioButton(caption, parent);
            option->setChecked(row.flags & kChecked);
            return option;
        }
        case kButton: {
            auto* button = new QPushButton(caption, parent);
            button->setAutoDefault(false);
            button->setDefault(row.flags & kDefault);
            return button;
        }
        case kLabel: return new QLabel(caption, parent);
        case kEdit: return new QLineEdit(parent);
        case kMemo: return new QPlainTextEdit(parent);
        case kPicture: {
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

    QWidget* made[std::size(kRows)] = {};
    for (std::size_t k = 0; k < std::size(kRows); ++k) {
        const Row& row = kRows[k];
        if (!Is(row.window, kMain)) continue;
        QWidget* parent = &window;
        for (std::size_t c = 0; c < k; ++c) {
            if (made[c] && Is(kRows[c].name, row.container)) parent = made[c];
        }
        QWidget* w = Make(row, parent);
        w->setFont((row.flags & kBold) ? bold : font);
        w->setGeometry(row.x, row.y, row.w, row.h);
        if (row.flags & kDisabled) w->setEnabled(false);
        made[k] = w;
    }

    window.show();
    return app.exec();
}
