// What a screen reader gets from the windows: accessible names, roles and
// relations, and the alert of a refusal.
#include <QAccessible>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "GuiTest.h"
#include "ui/kit/Pictures.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::Accessible;
using orvanta::ui::test::GuiSession;
using orvanta::ui::test::Win;

namespace {

QString Name(QWidget* w) { return Accessible(w)->text(QAccessible::Name); }

// A caption as it reads: "&&" is a literal ampersand, a single "&" marks the access key.
QString WithoutMnemonic(QString caption)
{
    // The pairs are parked as \x01 before the single marks go, since removing every "&" first
    // would lose the literal ones too. "A&&B(&S)" becomes "A\x01B(&S)", then "A\x01B(S)", then
    // "A&B(S)". The caption itself must not contain \x01.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// The first descendant (depth first) with the role and, when given, the name.
QAccessibleInterface* FindDescendant(QAccessibleInterface* root, QAccessible::Role role,
                                     const QString& name = QString())
{
    // A null root finds nothing, so a caller can pass on an interface it did not get.
    if (!root) return nullptr;
    for (int k = 0; k < root->childCount(); ++k) {
        QAccessibleInterface* child = root->child(k);
        // child() may return null for an index within childCount().
        if (!child) continue;
        // A null name, the default, matches whatever the child is called; an empty but non-null
        // one matches just a child without a name. The child is tested before its own descendants,
        // and those before its next sibling.
        if (child->role() == role && (name.isNull() || child->text(QAccessible::Name) == name))
            return child;
        if (QAccessibleInterface* found = FindDescendant(child, role, name)) return found;
    }
    return nullptr;
}

}  // namespace

// Reads the windows through QAccessibleInterface, the way assistive technology meets them, and
// compares that with what the widgets show.
class AccessibilityTest : public test::GuiTest {
    Q_OBJECT

private slots:
    void fieldsReadAsTheirLabels_data()
    {
        QTest::addColumn<Win>("window");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        // Label, field and caption of each row. txtM is left out, as its name changes with the
        // chosen kind and has a test of its own.
        const char* value[][3] = {{"lblP", "txtP", "現価（P）"},
                                  {"lblS", "txtS", "終価（S）"},
                                  {"lbli", "txti", "利率（i）"},
                                  {"lbln", "txtn", "期間（n）"},
                                  {"lblh", "txth", "変動率（h）"}};
        for (const auto& row : value) {
            QTest::addRow("frmValue %s", row[1])
                << Win::Value << row[0] << row[1] << QString::fromUtf8(row[2]);
        }
        // txtn and txti occur in both windows, and n has another caption here, so the row names
        // carry the window.
        const char* period[][3] = {{"lblC", "txtC", "投資（C）"},
                                   {"lblR", "txtR", "報収（R）"},
                                   {"lbln", "txtn", "回収期間（n）"},
                                   {"lbli", "txti", "利率（i）"}};
        for (const auto& row : period) {
            QTest::addRow("frmPeriod %s", row[1])
                << Win::Period << row[0] << row[1] << QString::fromUtf8(row[2]);
        }
    }
    void fieldsReadAsTheirLabels()
    {
        QFETCH(Win, window);
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QWidget* w = ask(window);
        QVERIFY(w);
        auto* l = GuiSession::find<QLabel>(w, qPrintable(label));
        auto* f = GuiSession::find<QLineEdit>(w, qPrintable(field));
        QVERIFY(l && f);
        // Checked against the literal first, so that a changed caption fails here and is not taken
        // for a fault of the accessible name.
        QCOMPARE(l->text(), caption);  // the caption the window shows
        QAccessibleInterface* iface = Accessible(f);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), caption);
        // The label is also the field's "labelled by" relation.
        bool labelled = false;
        // A field can have several relations, so they are searched for one that leads to this very
        // label object; an equal text would not be enough.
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
            // The value window stays open from one kind to the next, so the later rounds check
            // that a refill renews the name, not just that a new window sets it.
            GuiSession::click(main(), "cmdOK");  // opens, then refills the open window
            const QString caption = GuiSession::find<QLabel>(value(), "lblM")->text();
            QCOMPARE(caption, QStringLiteral("年価（M/U/A）"));
            const QString name = Name(GuiSession::find(value(), "txtM"));
            // The name has to begin with the visible caption, and what follows tells the kind.
            QVERIFY2(name.startsWith(caption),
                     qPrintable(QStringLiteral("%1: %2").arg(button, name)));
            // The caption itself contains M, U and A, so it is cut off before the search;
            // otherwise each letter would be found every time.
            const QString rest = name.mid(caption.size());
            for (QChar other : {QChar('M'), QChar('U'), QChar('A')}) {
                // Just the current letter may appear: after optRat the rest must contain A and
                // neither M nor U.
                QVERIFY2(rest.contains(other) == (other == letter), qPrintable(name));
            }
        }
    }

    void windowsReadAsTheirTitles_data() { test::AddWindowRows(); }
    void windowsReadAsTheirTitles()
    {
        QFETCH(Win, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        QAccessibleInterface* iface = Accessible(w);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), w->windowTitle());
        // Without this, a window with no title and no name would pass the comparison above.
        QVERIFY(!w->windowTitle().isEmpty());
    }

    void buttonsReadAsTheirCaptions_data() { test::AddWindowRows(); }
    void buttonsReadAsTheirCaptions()
    {
        QFETCH(Win, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        // Counts the buttons really checked, so the test cannot pass on a window where the loop
        // skipped them all.
        int captioned = 0;
        for (auto* button : w->findChildren<QAbstractButton*>()) {
            // A button without a caption has nothing to compare with; optValue and optPeriod are
            // checked by name in the next test.
            if (button->text().isEmpty()) continue;
            ++captioned;
            QAccessibleInterface* iface = Accessible(button);
            QCOMPARE(iface->text(QAccessible::Name), WithoutMnemonic(button->text()));
            // Whatever is not a radio button must report as a plain button, so a check box added
            // to a window would fail here.
            QCOMPARE(iface->role(), qobject_cast<QRadioButton*>(button) ? QAccessible::RadioButton
                                                                        : QAccessible::Button);
            // Through this interface a screen reader can press the button.
            QVERIFY(iface->actionInterface());
        }
        QVERIFY(captioned >= 1);
    }

    void captionlessControlsReadAsWhatTheyStandFor()
    {
        // The two option buttons take the names that the frames fraValue and fraPeriod have as
        // titles.
        QCOMPARE(Name(GuiSession::find(main(), "optValue")), QStringLiteral("価値変換"));
        QCOMPARE(Name(GuiSession::find(main(), "optPeriod")), QStringLiteral("回収期間"));
        QAccessibleInterface* diagram = Accessible(GuiSession::find(main(), "picConcept"));
        QCOMPARE(diagram->role(), QAccessible::Graphic);
        QCOMPARE(diagram->text(QAccessible::Name), QStringLiteral("概念図"));
        QCOMPARE(diagram->text(QAccessible::Description), QString::fromUtf8(kConceptDescription));
        // The access key is part of the caption, not of the name.
        QAccessibleInterface* sysInfo = Accessible(GuiSession::find(ask(Win::About), "cmdSysInfo"));
        // Spelled out instead of run through WithoutMnemonic, so this holds independently of that
        // helper: the "&" is gone and its letter stays.
        QCOMPARE(sysInfo->text(QAccessible::Name), QStringLiteral("ｼｽﾃﾑ情報(S)..."));
    }

    void framesReadAsTheirTitles_data() { test::AddWindowRows(); }
    void framesReadAsTheirTitles()
    {
        QFETCH(Win, window);
        QWidget* w = ask(window);
        QVERIFY(w);
        // A window without frames passes with nothing compared, unlike the button test, which
        // demands at least one.
        for (auto* frame : w->findChildren<QGroupBox*>()) {
            QAccessibleInterface* iface = Accessible(frame);
            QCOMPARE(iface->role(), QAccessible::Grouping);
            // The name leaves out blanks at either end of the title.
            QCOMPARE(iface->text(QAccessible::Name), frame->title().trimmed());
        }
        // A text box in a frame reads as the frame.
        for (auto* box : w->findChildren<QPlainTextEdit*>()) {
            // The text box must be a direct child of its QGroupBox, because the cast result is
            // used at once. The title is compared untrimmed here.
            QCOMPARE(Name(box), qobject_cast<QGroupBox*>(box->parentWidget())->title());
        }
    }

    void theNestedFramesOfTheMainWindow()
    {
        // Looked up by object name, since the two 支払時期 frames share a title.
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
        // Filled in while the box is open. The role is kept as text so that it stays empty, and
        // fails the comparison below, if no box ever appears.
        QString role, text, label;
        bool pressed = false;
        // The recorder shows nothing itself, so the hook passes the recorded message on to the
        // real MessageBoxes.
        s->messages.onShow = [&] {
            const test::RecordedMessage shown = s->messages.shown.back();
            // Queued before Show, which blocks in the box's own event loop until it closes; the
            // timer fires inside that loop. Set after Show, it would never get to run, as nothing
            // else closes the box. The captured locals outlive it because Show returns first.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box) return;
                QAccessibleInterface* iface = Accessible(box);
                role = QString::number(int(iface->role()));
                // The message is read twice: as the Value of the box and, below, as the Name of
                // the first static text inside it.
                text = iface->text(QAccessible::Value);
                if (QAccessibleInterface* text = FindDescendant(iface, QAccessible::StaticText)) {
                    label = text->text(QAccessible::Name);
                }
                QAccessibleInterface* ok =
                    FindDescendant(iface, QAccessible::Button, QStringLiteral("OK"));
                if (ok && ok->actionInterface()) {
                    // Pressing goes through the accessible action and not a mouse click, as a
                    // screen reader would do it.
                    ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    pressed = true;
                }
                // Reached with the box still open when OK was not found or its action did not
                // close it.
                if (box->isVisible()) box->done(0);  // never leave a test waiting on the box
            });
            MessageBoxes().Show(shown.window, shown.icon, shown.title, shown.text);
        };
        GuiSession::click(main(), "cmdOK");
        // "abc" is not a number, so the calculation is refused with a message about this field.
        GuiSession::type(value(), "txtP", QStringLiteral("abc"));
        GuiSession::click(value(), "cmdCalc");
        // The click returns after the box has closed, so the values read in the timer are ready to
        // compare.
        QCOMPARE(s->messages.texts(), QStringList{QStringLiteral("現価が不正です。")});
        QCOMPARE(role, QString::number(int(QAccessible::AlertMessage)));
        QCOMPARE(text, QStringLiteral("現価が不正です。"));
        QCOMPARE(label, QStringLiteral("現価が不正です。"));
        QVERIFY(pressed);
        s->messages.shown.clear();
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
