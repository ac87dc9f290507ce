// What a screen reader, a keyboard user and a high-DPI screen get from the
// windows: accessible names and roles, focus and key handling, and the windows
// rendered at the common scale factors.
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

#include "GuiTest.h"
#include "ui/Pictures.h"
#include "ui/frmAbout.h"
#include "ui/frmForm1.h"
#include "ui/frmHelp.h"
#include "ui/frmHelp2.h"
#include "ui/frmPeriod.h"
#include "ui/frmValue.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

QAccessibleInterface* Accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

QString Name(QWidget* w) { return Accessible(w)->text(QAccessible::Name); }

// A caption as it reads: "&&" is a literal ampersand, a single "&" marks the access key.
QString WithoutMnemonic(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// The first descendant (depth first) with the role and, when given, the name.
QAccessibleInterface* FindDescendant(QAccessibleInterface* root, QAccessible::Role role,
                                     const QString& name = QString())
{
    if (!root) return nullptr;
    for (int k = 0; k < root->childCount(); ++k) {
        QAccessibleInterface* child = root->child(k);
        if (!child) continue;
        if (child->role() == role && (name.isNull() || child->text(QAccessible::Name) == name))
            return child;
        if (QAccessibleInterface* found = FindDescendant(child, role, name)) return found;
    }
    return nullptr;
}

QString Selectors(const core::CalcState& s, core::Mode mode)
{
    return QStringLiteral("Cat=%1 PayV=%2 Val=%3 PayP=%4 %5")
        .arg(int(s.Cat))
        .arg(int(s.PayV))
        .arg(int(s.Val))
        .arg(int(s.PayP))
        .arg(mode == core::Mode::PaybackPeriod ? QStringLiteral("payback")
                                               : QStringLiteral("value"));
}

// Whether some 2 x 2 block of device pixels, aligned to the logical pixel grid,
// is not one colour: a picture enlarged from its own size has none.
bool HasDetailFinerThanALogicalPixel(const QImage& image, const QRect& deviceArea)
{
    for (int y = deviceArea.top(); y + 1 <= deviceArea.bottom(); y += 2) {
        for (int x = deviceArea.left(); x + 1 <= deviceArea.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c ||
                image.pixel(x + 1, y + 1) != c) {
                return true;
            }
        }
    }
    return false;
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kCyan = qRgb(0, 255, 255);

}  // namespace

class AccessibilityTest : public test::GuiTest {
    Q_OBJECT

private:
    std::map<QString, std::unique_ptr<QTemporaryDir>> m_shots;  // by scale factor

    // Opens a window and gives it the keyboard, as the window system does for
    // the window in front.
    QWidget* openActive(const QString& name)
    {
        QWidget* w = ask(name);
        if (!w) return nullptr;
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) return nullptr;
        return w;
    }

    static void addWindows()
    {
        QTest::addColumn<QString>("window");
        for (const char* name :
             {"frmForm1", "frmValue", "frmPeriod", "frmHelp", "frmHelp2", "frmAbout"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    // The windows as the screenshot program renders them with QT_SCALE_FACTOR
    // set, in a process of its own: the factor is fixed when a process starts.
    QString screenshots(const QString& factor)
    {
        auto& dir = m_shots[factor];
        if (dir) return dir->path();
        dir = std::make_unique<QTemporaryDir>();
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(ORVANTA_SCREENSHOTS), {dir->path()});
        if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            qWarning("%s", tool.readAll().constData());
            dir.reset();
            return QString();
        }
        return dir->path();
    }

private slots:
    void init() { s = std::make_unique<GuiSession>(); }
    void cleanup()
    {
        s.reset();
        QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    }

    // --- Names -----------------------------------------------------------------

    void fieldsReadAsTheirLabels_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        const char* value[][3] = {{"lblP", "txtP", "現価（P）"},
                                  {"lblS", "txtS", "終価（S）"},
                                  {"lbli", "txti", "利率（i）"},
                                  {"lbln", "txtn", "期間（n）"},
                                  {"lblh", "txth", "変動率（h）"}};
        for (const auto& row : value) {
            QTest::addRow("frmValue %s", row[1])
                << "frmValue" << row[0] << row[1] << QString::fromUtf8(row[2]);
        }
        const char* period[][3] = {{"lblC", "txtC", "投資（C）"},
                                   {"lblR", "txtR", "報収（R）"},
                                   {"lbln", "txtn", "回収期間（n）"},
                                   {"lbli", "txti", "利率（i）"}};
        for (const auto& row : period) {
            QTest::addRow("frmPeriod %s", row[1])
                << "frmPeriod" << row[0] << row[1] << QString::fromUtf8(row[2]);
        }
    }
    void fieldsReadAsTheirLabels()
    {
        QFETCH(QString, window);
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QWidget* w = ask(window);
        QVERIFY(w);
        auto* l = GuiSession::find<QLabel>(w, qPrintable(label));
        auto* f = GuiSession::find<QLineEdit>(w, qPrintable(field));
        QVERIFY(l && f);
        QCOMPARE(l->text(), caption);  // the caption the window shows
        QAccessibleInterface* iface = Accessible(f);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), caption);
        // The label is also the field's "labelled by" relation.
        bool labelled = false;
        for (const auto& [other, relation] : iface->relations(QAccessible::Label)) {
            labelled = labelled || other->object() == l;
        }
        QVERIFY(labelled);
    }

    void periodicFieldNamesTheCurrentKind()
    {
        const std::pair<const char*, QChar> kinds[] = {
            {"optEqu", 'M'}, {"optRat", 'A'}, {"optDef", 'U'}};
        for (const auto& [button, letter] : kinds) {
            GuiSession::click(main(), button);
            GuiSession::click(main(), "cmdOK");  // opens, then refills the open window
            const QString caption = GuiSession::find<QLabel>(value(), "lblM")->text();
            QCOMPARE(caption, QStringLiteral("年価（M/U/A）"));
            const QString name = Name(GuiSession::find(value(), "txtM"));
            QVERIFY2(name.startsWith(caption),
                     qPrintable(QStringLiteral("%1: %2").arg(button, name)));
            const QString rest = name.mid(caption.size());
            for (QChar other : {QChar('M'), QChar('U'), QChar('A')}) {
                QVERIFY2(rest.contains(other) == (other == letter), qPrintable(name));
            }
        }
    }

    void windowsReadAsTheirTitles_data() { addWindows(); }
    void windowsReadAsTheirTitles()
    {
        QFETCH(QString, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        QAccessibleInterface* iface = Accessible(w);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), w->windowTitle());
        QVERIFY(!w->windowTitle().isEmpty());
    }

    void buttonsReadAsTheirCaptions_data() { addWindows(); }
    void buttonsReadAsTheirCaptions()
    {
        QFETCH(QString, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        int captioned = 0;
        for (auto* button : w->findChildren<QAbstractButton*>()) {
            if (button->text().isEmpty()) continue;
            ++captioned;
            QAccessibleInterface* iface = Accessible(button);
            QCOMPARE(iface->text(QAccessible::Name), WithoutMnemonic(button->text()));
            QCOMPARE(iface->role(), qobject_cast<QRadioButton*>(button) ? QAccessible::RadioButton
                                                                        : QAccessible::Button);
            QVERIFY(iface->actionInterface());
        }
        QVERIFY(captioned >= 1);
    }

    void captionlessControlsReadAsWhatTheyStandFor()
    {
        QCOMPARE(Name(GuiSession::find(main(), "optValue")), QStringLiteral("価値変換"));
        QCOMPARE(Name(GuiSession::find(main(), "optPeriod")), QStringLiteral("回収期間"));
        QAccessibleInterface* diagram = Accessible(GuiSession::find(main(), "picConcept"));
        QCOMPARE(diagram->role(), QAccessible::Graphic);
        QCOMPARE(diagram->text(QAccessible::Name), QStringLiteral("概念図"));
        QCOMPARE(diagram->text(QAccessible::Description), QString::fromUtf8(kConceptDescription));
        // The access key is part of the caption, not of the name.
        QAccessibleInterface* sysInfo =
            Accessible(GuiSession::find(ask("frmAbout"), "cmdSysInfo"));
        QCOMPARE(sysInfo->text(QAccessible::Name), QStringLiteral("ｼｽﾃﾑ情報(S)..."));
    }

    void framesReadAsTheirTitles_data() { addWindows(); }
    void framesReadAsTheirTitles()
    {
        QFETCH(QString, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        for (auto* frame : w->findChildren<QGroupBox*>()) {
            QAccessibleInterface* iface = Accessible(frame);
            QCOMPARE(iface->role(), QAccessible::Grouping);
            QCOMPARE(iface->text(QAccessible::Name), frame->title().trimmed());
        }
        // A text box in a frame reads as the frame.
        for (auto* box : w->findChildren<QPlainTextEdit*>()) {
            QCOMPARE(Name(box), qobject_cast<QGroupBox*>(box->parentWidget())->title());
        }
    }

    void theNestedFramesOfTheMainWindow()
    {
        const std::pair<const char*, const char*> frames[] = {
            {"fraValue", "価値変換"}, {"fraCat", "年価種別"},    {"fraPayV", "支払時期"},
            {"fraVal", "基準価値"},   {"fraPeriod", "回収期間"}, {"fraPayP", "支払時期"},
            {"fraConcept", "概念図"}};
        for (const auto& [frame, name] : frames)
            QCOMPARE(Name(GuiSession::find(main(), frame)), QString::fromUtf8(name));
    }

    // A refusal shows a standard message box: an alert whose text is the
    // message, closed through its OK button's press action.
    void aRefusalIsAnnouncedAsAnAlert()
    {
        QString role, text, label;
        bool pressed = false;
        s->messages.onShow = [&] {
            const test::RecordedMessage shown = s->messages.shown.back();
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box) return;
                QAccessibleInterface* iface = Accessible(box);
                role = QString::number(int(iface->role()));
                text = iface->text(QAccessible::Value);
                if (QAccessibleInterface* text = FindDescendant(iface, QAccessible::StaticText)) {
                    label = text->text(QAccessible::Name);
                }
                QAccessibleInterface* ok =
                    FindDescendant(iface, QAccessible::Button, QStringLiteral("OK"));
                if (ok && ok->actionInterface()) {
                    ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    pressed = true;
                }
                if (box->isVisible()) box->done(0);  // never leave a test waiting on the box
            });
            MessageBoxes().Show(shown.icon, shown.title, shown.text);
        };
        GuiSession::click(main(), "cmdOK");
        GuiSession::type(value(), "txtP", QStringLiteral("abc"));
        GuiSession::click(value(), "cmdCalc");
        QCOMPARE(s->messages.texts(), QStringList{QStringLiteral("現価が不正です。")});
        QCOMPARE(role, QString::number(int(QAccessible::AlertMessage)));
        QCOMPARE(text, QStringLiteral("現価が不正です。"));
        QCOMPARE(label, QStringLiteral("現価が不正です。"));
        QVERIFY(pressed);
        s->messages.shown.clear();
    }

    // --- Keyboard --------------------------------------------------------------

    // Tab visits every enabled field and button, and each option group once, at
    // its selected button; Shift+Tab goes the same way back.
    void tabReachesEveryAction_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("clicks");  // on the main window first
        QTest::addColumn<QStringList>("order");
        QTest::newRow("frmForm1 value mode")
            << "frmForm1" << QStringList{}
            << QStringList{"optValue", "optEqu",  "optEndV",    "optP",
                           "cmdOK",    "cmdHelp", "cmdVersion", "cmdEnd"};
        QTest::newRow("frmForm1 other selections")
            << "frmForm1" << QStringList{"optRat", "optBegV", "optS"}
            << QStringList{"optValue", "optRat",  "optBegV",    "optS",
                           "cmdOK",    "cmdHelp", "cmdVersion", "cmdEnd"};
        QTest::newRow("frmForm1 payback mode")
            << "frmForm1" << QStringList{"optPeriod"}
            << QStringList{"optPeriod", "optEndP", "cmdOK", "cmdHelp", "cmdVersion", "cmdEnd"};
        QTest::newRow("frmValue given P")
            << "frmValue" << QStringList{}
            << QStringList{"txtP", "txti", "txtn", "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        QTest::newRow("frmValue given M, rate of change")
            << "frmValue" << QStringList{"optRat", "optM"}
            << QStringList{"txtM",    "txti",     "txtn",     "txth",
                           "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        QTest::newRow("frmPeriod")
            << "frmPeriod" << QStringList{}
            << QStringList{"txtC", "txtR", "txti", "cmdCalc", "cmdClear", "cmdClose", "cmdHelp"};
        QTest::newRow("frmHelp") << "frmHelp" << QStringList{}
                                 << QStringList{"txtHelp1", "txtHelp2", "cmdReadMe", "cmdExplan",
                                                "cmdClose"};
        QTest::newRow("frmHelp2") << "frmHelp2" << QStringList{}
                                  << QStringList{"txtFunc", "txtForm", "txtComm", "cmdClose"};
        QTest::newRow("frmAbout") << "frmAbout" << QStringList{}
                                  << QStringList{"cmdOK", "cmdSysInfo"};
    }
    void tabReachesEveryAction()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, order);
        for (const QString& name : clicks) GuiSession::click(main(), qPrintable(name));
        QWidget* w = openActive(window);
        QVERIFY(w);
        if (w == main())
            GuiSession::find(w, qPrintable(order.first()))->setFocus(Qt::TabFocusReason);
        const auto walk = [&](Qt::KeyboardModifiers modifiers) {
            QStringList seen;
            for (qsizetype k = 0; k <= order.size(); ++k) {
                if (k > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                QWidget* focus = QApplication::focusWidget();
                seen << (focus ? focus->objectName() : QStringLiteral("<none>"));
            }
            return seen;
        };
        // A window opens with the focus on the first control of its order.
        QCOMPARE(walk(Qt::NoModifier), order + QStringList{order.first()});
        QStringList back{order.first()};
        for (qsizetype k = order.size() - 1; k >= 0; --k) back << order[k];
        QCOMPARE(walk(Qt::ShiftModifier), back);
    }

    // In every group Up and Left select the previous button, Down and Right the
    // next, wrapping round at the ends; the new button writes its selector, and
    // the keys never leave the group.
    void arrowKeysMoveWithinAnOptionGroup_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("selectors");
        const int right = Qt::Key_Right, left = Qt::Key_Left, up = Qt::Key_Up, down = Qt::Key_Down;
        QTest::newRow("kind right") << QStringList{} << "optEqu" << QList{right} << "optDef"
                                    << "Cat=1 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("kind past the end wraps to the first")
            << QStringList{} << "optEqu" << QList{right, right, right} << "optEqu"
            << "Cat=0 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("kind before the first wraps to the last")
            << QStringList{} << "optEqu" << QList{left} << "optRat"
            << "Cat=2 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("kind back left")
            << QStringList{"optRat"} << "optRat" << QList{left} << "optDef"
            << "Cat=1 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("down in a row is the next")
            << QStringList{} << "optEqu" << QList{down} << "optDef"
            << "Cat=1 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("up in a row is the previous")
            << QStringList{} << "optS" << QList{up, up} << "optP"
            << "Cat=0 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("a pair wraps both ways")
            << QStringList{} << "optEndV" << QList{down, down, up} << "optBegV"
            << "Cat=0 PayV=1 Val=0 PayP=0 value";
        QTest::newRow("value timing") << QStringList{} << "optEndV" << QList{right} << "optBegV"
                                      << "Cat=0 PayV=1 Val=0 PayP=0 value";
        QTest::newRow("given value")
            << QStringList{} << "optP" << QList{right, right, left} << "optM"
            << "Cat=0 PayV=0 Val=1 PayP=0 value";
        QTest::newRow("mode down") << QStringList{} << "optValue" << QList{down} << "optPeriod"
                                   << "Cat=0 PayV=0 Val=0 PayP=0 payback";
        QTest::newRow("mode up") << QStringList{"optPeriod"} << "optPeriod" << QList{up}
                                 << "optValue"
                                 << "Cat=0 PayV=0 Val=0 PayP=0 value";
        QTest::newRow("mode right, as down")
            << QStringList{} << "optValue" << QList{right} << "optPeriod"
            << "Cat=0 PayV=0 Val=0 PayP=0 payback";
        QTest::newRow("mode left from the first wraps")
            << QStringList{} << "optValue" << QList{left} << "optPeriod"
            << "Cat=0 PayV=0 Val=0 PayP=0 payback";
        QTest::newRow("keypad arrows too")
            << QStringList{} << "optP" << QList{int(Qt::Key_Down) | int(Qt::KeypadModifier)}
            << "optM"
            << "Cat=0 PayV=0 Val=1 PayP=0 value";
        QTest::newRow("payback timing")
            << QStringList{"optPeriod"} << "optEndP" << QList{right} << "optBegP"
            << "Cat=0 PayV=0 Val=0 PayP=1 payback";
    }
    void arrowKeysMoveWithinAnOptionGroup()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, start);
        QFETCH(QList<int>, keys);
        QFETCH(QString, focus);
        QFETCH(QString, selectors);
        for (const QString& name : clicks) GuiSession::click(main(), qPrintable(name));
        QWidget* w = openActive("frmForm1");
        QVERIFY(w);
        GuiSession::find(w, qPrintable(start))->setFocus(Qt::TabFocusReason);
        for (int key : keys) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(GuiSession::find<QRadioButton>(w, qPrintable(focus))->isChecked());
        QCOMPARE(Selectors(s->state, s->app->CurrentMode()), selectors);
        // The mode buttons switch the frames as a click does.
        const bool payback = s->app->CurrentMode() == core::Mode::PaybackPeriod;
        QCOMPARE(GuiSession::find(w, "fraPayP")->isEnabled(), payback);
        QCOMPARE(GuiSession::find(w, "fraCat")->isEnabled(), !payback);
    }

    // Enter presses the focused button, else the default button; Esc presses
    // the cancel button, which only the About window has.
    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        const int enter = Qt::Key_Return, esc = Qt::Key_Escape;
        QTest::newRow("main: Enter on an option presses OK")
            << "frmForm1"
            << "optP" << enter << "opened frmValue";
        QTest::newRow("main: Enter on a button presses it")
            << "frmForm1"
            << "cmdHelp" << enter << "opened frmHelp";
        QTest::newRow("main: Esc does nothing") << "frmForm1"
                                                << "cmdOK" << esc << "open";
        QTest::newRow("value: Enter in a field calculates") << "frmValue"
                                                            << "txtn" << enter << "txtS=1.343916";
        QTest::newRow("value: keypad Enter too") << "frmValue"
                                                 << "txtP" << int(Qt::Key_Enter) << "txtS=1.343916";
        QTest::newRow("value: Enter on クリア clears") << "frmValue"
                                                       << "cmdClear" << enter << "txtS=";
        QTest::newRow("value: Esc does nothing") << "frmValue"
                                                 << "txtP" << esc << "open";
        QTest::newRow("payback: Enter in a field calculates") << "frmPeriod"
                                                              << "txti" << enter << "txtn=12.06662";
        QTest::newRow("payback: Esc does nothing") << "frmPeriod"
                                                   << "txtC" << esc << "open";
        QTest::newRow("help: Enter in a text closes") << "frmHelp"
                                                      << "txtHelp1" << enter << "closed";
        QTest::newRow("help: Enter on 解説 starts it") << "frmHelp"
                                                       << "cmdExplan" << enter << "started";
        QTest::newRow("help: Esc does nothing") << "frmHelp"
                                                << "cmdClose" << esc << "open";
        QTest::newRow("context help: Enter in a text closes") << "frmHelp2"
                                                              << "txtForm" << enter << "closed";
        QTest::newRow("context help: Esc does nothing") << "frmHelp2"
                                                        << "txtFunc" << esc << "open";
        QTest::newRow("about: Enter on OK closes") << "frmAbout"
                                                   << "cmdOK" << enter << "closed";
        QTest::newRow("about: Esc closes") << "frmAbout"
                                           << "cmdSysInfo" << esc << "closed";
        QTest::newRow("about: Enter on ｼｽﾃﾑ情報 runs it") << "frmAbout"
                                                          << "cmdSysInfo" << enter << "unavailable";
    }
    void enterAndEscape()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        // A web address: the viewer is started without a look for the file.
        s->app->SetDocuments({QString(), QStringLiteral("https://example.org/doc/orvanta.pdf")});
        QWidget* w = openActive(window);
        QVERIFY(w);
        QPointer<QWidget> guard(w);
        QWidget* target = GuiSession::find(w, qPrintable(focus));
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        const int windowsBefore = int(QApplication::topLevelWidgets().size());
        QTest::keyClick(target, Qt::Key(key));
        GuiSession::settle();

        if (outcome == "open") {
            QVERIFY(guard && guard->isVisible());
            QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
        } else if (outcome == "closed") {
            QVERIFY(!guard);
        } else if (outcome.startsWith("opened ")) {
            QWidget* opened = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == outcome.mid(7) && top->isVisible()) opened = top;
            }
            QVERIFY(opened);
        } else if (outcome == "started") {
            QCOMPARE(s->launcher.started.size(), std::size_t(1));
        } else if (outcome == "unavailable") {
            QCOMPARE(s->messages.texts(),
                     QStringList{QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません")});
            QVERIFY(guard && guard->isVisible());
        } else {
            const QStringList field = outcome.split('=');
            QCOMPARE(GuiSession::text(w, qPrintable(field[0])), field[1]);
        }
        if (outcome != "unavailable") QVERIFY(s->messages.shown.empty());
        s->messages.shown.clear();
    }

    // The default role stays with the table's default button while another
    // button has the focus (drawn and announced so), and Enter with Shift or
    // Ctrl in a field presses it as plain Enter does.
    void theDefaultButtonKeepsItsRole()
    {
        QWidget* w = openActive("frmValue");
        QVERIFY(w);
        auto* calc = GuiSession::find<QPushButton>(w, "cmdCalc");
        auto* clear = GuiSession::find<QPushButton>(w, "cmdClear");
        clear->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), clear);
        QVERIFY(calc->isDefault());
        QVERIFY(!clear->isDefault());
        QVERIFY(Accessible(calc)->state().defaultButton);
        QVERIFY(!Accessible(clear)->state().defaultButton);
        auto* n = GuiSession::find<QLineEdit>(w, "txtn");
        for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
            GuiSession::find<QLineEdit>(w, "txtS")->clear();
            n->setFocus(Qt::TabFocusReason);
            QTest::keyClick(n, Qt::Key_Return, modifier);
            QCOMPARE(GuiSession::text(w, "txtS"), QStringLiteral("1.343916"));
        }
        QVERIFY(s->messages.shown.empty());
    }

    void newLineInAHelpTextWithCtrlEnter()
    {
        QWidget* w = openActive("frmHelp");
        QVERIFY(w);
        auto* box = GuiSession::find<QPlainTextEdit>(w, "txtHelp1");
        box->setFocus(Qt::TabFocusReason);
        const int lines = box->blockCount();
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(box->blockCount(), lines + 1);
        QVERIFY(w->isVisible());
    }

    // --- High DPI --------------------------------------------------------------

    void windowsKeepTheirProportions_data()
    {
        QTest::addColumn<QString>("factor");
        for (const char* factor : {"1", "1.25", "1.5", "2"})
            QTest::newRow(factor) << QString::fromLatin1(factor);
    }
    void windowsKeepTheirProportions()
    {
        QFETCH(QString, factor);
        const qreal f = factor.toDouble();
        const QString dir = screenshots(factor);
        QVERIFY2(!dir.isEmpty(), "the screenshot program failed");
        for (const char* name :
             {"frmForm1", "frmValue", "frmPeriod", "frmHelp", "frmHelp2", "frmAbout"}) {
            QWidget* w = ask(QString::fromLatin1(name));
            const QImage shot(QDir(dir).filePath(QString::fromLatin1(name) + ".png"));
            QVERIFY2(!shot.isNull(), name);
            // Image size over the factor is the window's logical size.
            QVERIFY2(qAbs(shot.width() / f - w->width()) < 1 &&
                         qAbs(shot.height() / f - w->height()) < 1,
                     qPrintable(QStringLiteral("%1: %2x%3 at %4 for %5x%6")
                                    .arg(name)
                                    .arg(shot.width())
                                    .arg(shot.height())
                                    .arg(factor)
                                    .arg(w->width())
                                    .arg(w->height())));
            s = std::make_unique<GuiSession>();
        }
        // The diagram scales with the window: sample the centres of picture pixels.
        auto* box = GuiSession::find<QFrame>(main(), "picConcept");
        const QPointF origin = box->mapTo(main(), box->contentsRect().topLeft());
        const QImage shot(QDir(dir).filePath("frmForm1.png"));
        const auto at = [&](qreal x, qreal y) {
            const QPointF device = (origin + QPointF(x + 0.5, y + 0.5)) * f;
            return shot.pixel(int(device.x()), int(device.y()));
        };
        // Between whole device pixels a one-pixel outline is smoothed, but stays dark.
        const auto dark = [](QRgb c) { return qGray(c) < 128; };
        QCOMPARE(at(10, 10), kWhite);  // ground
        QVERIFY(dark(at(87, 34)));     // left outline of the 年価 face
        QCOMPARE(at(100, 34), kCyan);  // its face
        QVERIFY(dark(at(141, 34)));    // right outline
        QCOMPARE(at(150, 34), kWhite);
    }

    // At 200 % the diagram is drawn for the screen, not enlarged: its outlines
    // meet the fill with at most one device pixel of smoothing, and text has
    // detail finer than a logical pixel.
    void theDiagramIsSharpAtTwice()
    {
        const QString dir = screenshots(QStringLiteral("2"));
        QVERIFY(!dir.isEmpty());
        const QImage shot(QDir(dir).filePath("frmForm1.png"));
        auto* box = GuiSession::find<QFrame>(main(), "picConcept");
        const QPoint origin = box->mapTo(main(), box->contentsRect().topLeft()) * 2;
        // Across the top of the 年価 face, from the white ground through its
        // outline into the cyan.
        const int y = origin.y() + 2 * 34;
        int firstBlack = -1, lastBlack = -1, firstCyan = -1, lastWhite = -1;
        for (int x = origin.x() + 2 * 80; x < origin.x() + 2 * 100; ++x) {
            const QRgb c = shot.pixel(x, y);
            if (c == kWhite && firstBlack < 0) lastWhite = x;
            if (c == kBlack && firstCyan < 0) {
                if (firstBlack < 0) firstBlack = x;
                lastBlack = x;
            }
            if (c == kCyan && firstCyan < 0 && firstBlack >= 0) firstCyan = x;
        }
        QVERIFY2(lastWhite >= 0 && firstBlack >= 0 && firstCyan >= 0,
                 "no white, black and cyan on the line");
        QVERIFY2(lastBlack - firstBlack + 1 >= 2, "the outline is thinner than at 100 %");
        QVERIFY2(firstBlack - lastWhite - 1 <= 1, "a blurred band between ground and outline");
        QVERIFY2(firstCyan - lastBlack - 1 <= 1, "a blurred band between outline and fill");
        // The label 年価 in the face.
        const QRect label(origin + QPoint(2 * 88, 2 * 36), QSize(2 * 53, 2 * 24));
        QVERIFY(HasDetailFinerThanALogicalPixel(shot, label));
    }

    void iconsAreDrawnForTheScale()
    {
        for (QWidget* w : {ask("frmForm1"), ask("frmValue"), ask("frmPeriod")}) {
            const QPixmap icon = w->windowIcon().pixmap(QSize(32, 32), 2.0);
            QVERIFY2(icon.size() == QSize(64, 64), qPrintable(w->objectName()));
            QVERIFY2(HasDetailFinerThanALogicalPixel(icon.toImage(), QRect(0, 0, 64, 64)),
                     qPrintable(w->objectName()));
        }
        // The About window's picture, rendered as the window paints it at 200 %.
        QWidget* picture = GuiSession::find(ask("frmAbout"), "picIcon");
        QImage image(picture->size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        picture->render(&image);
        const QRect inside = qobject_cast<QFrame*>(picture)->contentsRect();
        QVERIFY(
            HasDetailFinerThanALogicalPixel(image, QRect(inside.topLeft() * 2, inside.size() * 2)));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
