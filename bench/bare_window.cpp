// The toolkit floor for the start-up benchmark: a Qt Widgets window with the
// main window's client size, place and fonts and a few Japanese captions, and
// nothing else. Whatever the program takes beyond this is its own.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(9);
    font.setBold(false);  // explicit, so that a bold frame does not pass bold on
    QFont bold = font;
    bold.setBold(true);

    QWidget window;
    window.setObjectName(QStringLiteral("bareWindow"));
    window.setWindowTitle(QStringLiteral("素のウィンドウ"));
    window.setFont(font);
    window.setGeometry(129, 112, 553, 461);

    auto* frame = new QGroupBox(QStringLiteral("　　価値変換"), &window);
    frame->setFont(bold);
    frame->setGeometry(16, 16, 249, 249);
    const char* const options[] = {"等価", "等差", "等比"};
    for (int k = 0; k < 3; ++k) {
        auto* option = new QRadioButton(QString::fromUtf8(options[k]), frame);
        option->setFont(font);
        option->setGeometry(24 + 56 * k, 48, 49, 17);
        option->setChecked(k == 0);
    }
    auto* label = new QLabel(QStringLiteral("現価・年価・終価"), &window);
    label->setGeometry(280, 16, 257, 17);

    const char* const buttons[] = {"OK", "ヘルプ", "バージョン", "終了"};
    const int lefts[] = {16, 152, 280, 408};
    const int widths[] = {129, 121, 121, 129};
    for (int k = 0; k < 4; ++k) {
        auto* button = new QPushButton(QString::fromUtf8(buttons[k]), &window);
        button->setFont(bold);
        button->setGeometry(lefts[k], 416, widths[k], 25);
    }

    window.show();
    return app.exec();
}
