// The toolkit floor for the start-up benchmark: a Qt Widgets window with the
// main window's controls, captions, places, fonts and start states, built in
// the plainest way, with an empty sunken box where the concept diagram is.
// Whatever the program takes beyond this is its own.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

namespace {

enum Kind { kFrame, kOption, kButton, kBox };
enum : unsigned { kBold = 1, kChecked = 2, kDisabled = 4, kDefault = 8 };

// The main window's rows: kind, caption, container (an earlier row or
// -1), pixels in the container, flags.
struct Row {
    Kind kind;
    const char* caption;
    int container;
    int x, y, w, h;
    unsigned flags;
};

constexpr Row kRows[] = {
    {kFrame, "　　価値変換", -1, 16, 16, 249, 249, kBold},  // 0
    {kFrame, "年価種別", 0, 24, 24, 201, 57, kBold},        // 1
    {kOption, "等価", 1, 24, 24, 49, 17, kChecked},
    {kOption, "等差", 1, 80, 24, 49, 17, 0},
    {kOption, "等比", 1, 136, 24, 49, 17, 0},
    {kFrame, "支払時期", 0, 24, 96, 201, 57, kBold},  // 5
    {kOption, "期末", 5, 24, 24, 49, 17, kChecked},
    {kOption, "期首", 5, 136, 24, 49, 17, 0},
    {kFrame, "基準価値", 0, 24, 168, 201, 57, kBold},  // 8
    {kOption, "現価", 8, 24, 24, 49, 17, kChecked},
    {kOption, "年価", 8, 80, 24, 49, 17, 0},
    {kOption, "終価", 8, 136, 24, 49, 17, 0},
    {kFrame, "　　回収期間", -1, 16, 288, 249, 105, kBold},        // 12
    {kFrame, "支払時期", 12, 24, 24, 201, 57, kBold | kDisabled},  // 13
    {kOption, "期末", 13, 24, 24, 49, 17, kChecked},
    {kOption, "期首", 13, 136, 24, 49, 17, 0},
    {kFrame, "概念図", -1, 280, 16, 257, 377, kBold},  // 16
    {kBox, nullptr, 16, 8, 16, 239, 354, 0},
    {kButton, "OK", -1, 16, 416, 129, 25, kBold | kDefault},
    {kButton, "ヘルプ", -1, 152, 416, 121, 25, kBold},
    {kButton, "バージョン", -1, 280, 416, 121, 25, kBold},
    {kButton, "終了", -1, 408, 416, 129, 25, kBold},
    {kOption, nullptr, -1, 24, 16, 17, 17, kBold | kChecked},
    {kOption, nullptr, -1, 24, 288, 17, 17, kBold},
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    // The program's fonts, asked for as it asks: the installed families of its list.
    const QStringList families{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                               QStringLiteral("Noto Sans CJK JP")};
    QStringList installed;
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) installed << family;
    }
    QFont font;
    font.setFamilies(installed.isEmpty() ? families : installed);
    font.setPointSize(9);
    font.setBold(false);  // explicit, so that a bold frame does not pass bold on
    QFont bold = font;
    bold.setBold(true);

    QWidget window;
    window.setObjectName(QStringLiteral("bareWindow"));
    window.setWindowTitle(QStringLiteral("素のウィンドウ"));
    window.setFont(font);
    window.setGeometry(129, 112, 553, 461);

    QWidget* made[std::size(kRows)] = {};
    for (std::size_t k = 0; k < std::size(kRows); ++k) {
        const Row& row = kRows[k];
        QWidget* parent = row.container < 0 ? &window : made[row.container];
        const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
        QWidget* w = nullptr;
        switch (row.kind) {
            case kFrame: w = new QGroupBox(caption, parent); break;
            case kOption: {
                auto* option = new QRadioButton(caption, parent);
                option->setChecked(row.flags & kChecked);
                w = option;
                break;
            }
            case kButton: {
                auto* button = new QPushButton(caption, parent);
                button->setAutoDefault(false);
                button->setDefault(row.flags & kDefault);
                w = button;
                break;
            }
            case kBox: {
                auto* box = new QFrame(parent);
                box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                box->setLineWidth(2);
                w = box;
                break;
            }
        }
        w->setFont((row.flags & kBold) ? bold : font);
        w->setGeometry(row.x, row.y, row.w, row.h);
        if (row.flags & kDisabled) w->setEnabled(false);
        made[k] = w;
    }

    window.show();
    return app.exec();
}
