// The general help and the context help windows, driven through the buttons
// that fill them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <thread>

#include "GuiTest.h"
#include "platform/Launcher.h"
#include "platform/System.h"
#include "ui/HelpDocuments.h"
#include "ui/windows/frmForm1.h"
#include "ui/windows/frmHelp.h"
#include "ui/windows/frmHelp2.h"
#include "ui/windows/frmPeriod.h"
#include "ui/windows/frmValue.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// A help text as a text box shows it: CR LF becomes a line break.
QString Shown(const std::string& text)
{
    // fromStdString reads the text as UTF-8, which the Japanese parts need. Only the pair is
    // replaced: "a\r\nb" becomes two lines, while a CR standing alone stays in and would make a
    // comparison fail.
    QString out = QString::fromStdString(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString BoxText(QWidget* window, const char* box)
{
    // A box that is not found gives a marker text instead of a null pointer, so the comparison at
    // the caller fails and its message names the box.
    auto* edit = GuiSession::find<QPlainTextEdit>(window, box);
    return edit ? edit->toPlainText() : QStringLiteral("<no box %1>").arg(QLatin1String(box));
}

#ifdef Q_OS_WIN
// notepad.exe and hh.exe say themselves when a document is missing; they are
// given the names as they are.
constexpr bool kOpenersReportMissing = true;
#else
// On these systems a missing document has to be told by a message of the program itself. The two
// document tests use this constant to choose which expected result holds for the button.
constexpr bool kOpenersReportMissing = false;
#endif

// Ends a recorded "program" as the launcher's reaper thread reports it.
void EndOnAnotherThread(const platform::ExitHandler& onExit, int status, int ranForMs)
{
    // The lambda takes the arguments by reference, which is sound because join() waits for it
    // before they go out of scope. When this function returns, the handler has run to its end, but
    // whatever it queued for the GUI thread is still waiting: callers must deliver posted events
    // before they look at the messages.
    std::thread([&] {
        platform::Exit exit;
        exit.status = status;
        exit.ranFor = std::chrono::milliseconds(ranForMs);
        onExit(exit);
    }).join();
}

}  // namespace

// Each slot drives real windows by button name and then reads the boxes or the lists kept by the
// recorders. Slots ending in _data fill the table for the slot of the same name, which then runs
// once per row.
class HelpWindowsTest : public test::GuiTest {
    Q_OBJECT

private:
    // The three ways to ask for help: the main window, frmValue, frmPeriod.
    void request(const QString& from)
    {
        // Any word other than "general" and "value" is taken as payback, so a misspelt row in a
        // table would test the payback window without a warning.
        if (from == QLatin1String("general")) {
            GuiSession::click(main(), "cmdHelp");
        } else if (from == QLatin1String("value")) {
            // OK is pressed only when the window is not open yet, so a second request reuses it
            // and just presses its help button. Nothing here selects the value calculation again:
            // once a payback request has chosen optPeriod, a value window that is not open would
            // not be reached this way. Ask for value first when both are needed.
            if (!value()) GuiSession::click(main(), "cmdOK");
            GuiSession::click(value(), "cmdHelp");
        } else {
            // optPeriod must be chosen before OK, because the selection decides which calculation
            // window OK opens. An open window is reused, as for value.
            if (!period()) {
                GuiSession::click(main(), "optPeriod");
                GuiSession::click(main(), "cmdOK");
            }
            GuiSession::click(period(), "cmdHelp");
        }
    }
    QWidget* helpWindowFor(const QString& from) const
    {
        // Value and payback share one context window, so a request from one refills what the other
        // left there. Tests that compare its texts must know which of the two asked last.
        return from == QLatin1String("general") ? help1() : help2();
    }
    // What the box of the window asked from must show now.
    QString expected(const QString& from, const QString& box) const
    {
        // The state is read when this is called, not when the help was asked for. Call it only
        // while the selection is still the one the window was filled with.
        const core::CalcState& st = s->state;
        if (box == QLatin1String("txtHelp1")) return Shown(help::Help1Text());
        if (box == QLatin1String("txtHelp2")) return Shown(help::Help2Text());
        if (box == QLatin1String("txtComm")) return Shown(s->help.CommText());
        if (from == QLatin1String("value")) {
            // In the value case every box name not handled so far counts as txtForm, the formulas.
            if (box == QLatin1String("txtFunc"))
                return Shown(s->help.FuncText(st.Val, st.PayV, st.Cat));
            // Formulas 0 and 1 are joined by two line breaks, which shows as one blank line
            // between them. With two lines each, the box has 2 + 1 + 2 = 5 lines, the number
            // checked further down.
            return Shown(s->help.FormText(0, st.Val, st.PayV, st.Cat)) + QStringLiteral("\n\n") +
                   Shown(s->help.FormText(1, st.Val, st.PayV, st.Cat));
        }
        // The payback texts depend on the payment timing alone, and there is a single formula
        // text, so nothing is joined here.
        if (box == QLatin1String("txtFunc")) return Shown(s->help.FuncTextP(st.PayP));
        return Shown(s->help.FormTextP(st.PayP));
    }

    // Each test runs in a folder of its own: the current folder, an install's
    // document folder, and room for more.
    std::unique_ptr<QTemporaryDir> m_folder;
    // The current folder belongs to the whole process, so it has to be put back after each test.
    QString m_previousFolder;
    // The paths are built from m_folder and are valid only between beforeSession() and
    // afterSession(). The folder of one test is gone when the next one starts.
    QString root(const QString& name) const { return m_folder->filePath(name); }
    QString here(const QString& name) const { return root(QStringLiteral("here/") + name); }
    QString installed(const QString& name) const
    {
        // This folder is not made in advance. It exists only when a test puts something in it, so
        // a path from here may well name a missing file, which several cases rely on.
        return root(QStringLiteral("installed/") + name);
    }
    // A file with a line in it, or a folder when the name ends in a slash.
    static void put(const QString& path)
    {
        // "here/orvanta.txt/" thus makes a folder called orvanta.txt, the case where the name is
        // there but cannot be opened as a document.
        if (path.endsWith('/')) {
            QVERIFY(QDir().mkpath(path));
            return;
        }
        // Opening a file for writing does not create its folders, so they are made first; mkpath
        // also succeeds when they already exist. A failed check in this helper marks the test as
        // failed but returns only from the helper, so the caller runs on.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Orvanta\n");
    }
    static QStringList Args(const platform::Command& c)
    {
        // The order of the arguments is kept and the program's name is not among them, since it is
        // compared separately.
        QStringList out;
        for (const std::string& a : c.args) out << QString::fromStdString(a);
        return out;
    }
    // The "https:" at its start matters: the test of the explanation document tells a web address
    // from a file by it. The tests that use it go through a recorder, so nothing is fetched.
    static inline const QString kWebAddress = QStringLiteral("https://example.org/doc/orvanta.pdf");

    // Each test in a fresh folder of its own as the current folder.
    void beforeSession() override
    {
        // A new object for every test, so files left by one case cannot be found by the next.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        QVERIFY(QDir().mkpath(here(QString())));
        // This must be read before the folder is changed. Read afterwards, it would name the
        // temporary folder, and afterSession() would try to return to the place it is about to
        // delete.
        m_previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here(QString())));
    }
    void afterSession() override
    {
        // The process leaves the folder before it is deleted. Windows refuses to remove the
        // current folder of a running process, and elsewhere the next test would start in a folder
        // that no longer exists.
        QDir::setCurrent(m_previousFolder);
        m_folder.reset();
    }

private slots:
    void generalHelpTwiceLeavesOneWindowWithBothTexts()
    {
        QCOMPARE(help1(), nullptr);
        GuiSession::click(main(), "cmdHelp");
        // A QPointer becomes null when its window is destroyed. The check after the second click
        // therefore shows that the first window lived on, and was not replaced by a new one.
        QPointer<QWidget> first = help1();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("ヘルプ"));
        GuiSession::click(main(), "cmdHelp");
        QVERIFY(first);
        QCOMPARE(help1(), first.data());
        // The count is needed besides the pointer: help1() names one window and would not show
        // that a second one had been opened next to it.
        QCOMPARE(GuiSession::topLevelsNamed("frmHelp"), 1);
        QCOMPARE(GuiSession::topLevelsNamed("frmHelp2"), 0);
        for (const char* box : {"txtHelp1", "txtHelp2"}) {
            const QString text = BoxText(first, box);
            QCOMPARE(text, expected(QStringLiteral("general"), QLatin1String(box)));
            // These two checks guard the comparison above, where both sides could be wrong in the
            // same way. No CR may be left over, and the text must really fall into several lines.
            QVERIFY2(!text.contains('\r'), box);
            QVERIFY2(GuiSession::find<QPlainTextEdit>(first, box)->blockCount() > 1, box);
        }
    }

    void valueHelpThenPaybackHelpLeavesOnePaybackWindow()
    {
        request(QStringLiteral("value"));
        QPointer<QWidget> context = help2();
        QVERIFY(context && context->isVisible());
        // Kept so that the end of the test can show that the payback text replaced this one and
        // was not added below it.
        const QString valueForm = BoxText(context, "txtForm");
        request(QStringLiteral("payback"));
        QVERIFY(context);
        QCOMPARE(help2(), context.data());
        QCOMPARE(GuiSession::topLevelsNamed("frmHelp2"), 1);
        QCOMPARE(help1(), nullptr);
        // No timing option is clicked in this test, so the expected texts are those of the start
        // selection, payment at the end.
        QCOMPARE(BoxText(context, "txtFunc"), Shown(s->help.FuncTextP(core::PayTiming::End)));
        QCOMPARE(BoxText(context, "txtForm"), Shown(s->help.FormTextP(core::PayTiming::End)));
        QCOMPARE(BoxText(context, "txtComm"), Shown(s->help.CommText()));
        QVERIFY(!BoxText(context, "txtForm").contains(valueForm));
    }

    // The value conversion window stays as OK opened it (等価, 期末, 現価);
    // only the main window's selection changes before ヘルプ.
    void contextHelpFollowsTheSelectionAtTheClick_data()
    {
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<QString>("val");
        QTest::addColumn<int>("catCode");
        QTest::addColumn<int>("payCode");
        QTest::addColumn<int>("valCode");
        // The position in each array is also the code that the test casts to the enum, so the
        // order here must follow the order of the enum values. The row "optDef optBegV optS"
        // carries 1, 1 and 2. The loops give 3 * 2 * 3 = 18 rows.
        const char* cats[] = {"optEqu", "optDef", "optRat"};
        const char* pays[] = {"optEndV", "optBegV"};
        const char* vals[] = {"optP", "optM", "optS"};
        for (int c = 0; c < 3; ++c) {
            for (int p = 0; p < 2; ++p) {
                for (int v = 0; v < 3; ++v) {
                    QTest::addRow("%s %s %s", cats[c], pays[p], vals[v])
                        << cats[c] << pays[p] << vals[v] << c << p << v;
                }
            }
        }
    }
    void contextHelpFollowsTheSelectionAtTheClick()
    {
        QFETCH(QString, cat);
        QFETCH(QString, pay);
        QFETCH(QString, val);
        QFETCH(int, catCode);
        QFETCH(int, payCode);
        QFETCH(int, valCode);
        request(QStringLiteral("value"));  // shows the texts of the start selection first
        // The options are clicked on the main window while the value window stays open. Help is
        // then pressed in the value window, so its texts match only if the selection is read at
        // that click, not when the window was opened.
        for (const QString& option : {cat, pay, val}) GuiSession::click(main(), qPrintable(option));
        GuiSession::click(value(), "cmdHelp");
        const auto c = static_cast<core::SeriesKind>(catCode);
        const auto p = static_cast<core::PayTiming>(payCode);
        const auto v = static_cast<core::BaseValue>(valCode);
        QCOMPARE(BoxText(help2(), "txtFunc"), Shown(s->help.FuncText(v, p, c)));
        QCOMPARE(BoxText(help2(), "txtForm"), Shown(s->help.FormText(0, v, p, c)) + "\n\n" +
                                                  Shown(s->help.FormText(1, v, p, c)));
        QCOMPARE(BoxText(help2(), "txtComm"), Shown(s->help.CommText()));
        // Two formulas of two lines each and the blank line between them. This holds for all 18
        // rows.
        QCOMPARE(GuiSession::find<QPlainTextEdit>(help2(), "txtForm")->blockCount(), 5);
    }

    void theFormulasOfFuturePaymentsAtTheEnd()
    {
        // The option is chosen before the value window is opened, and the timing is left at the
        // start selection, the end of the period.
        GuiSession::click(main(), "optS");
        request(QStringLiteral("value"));
        // The texts are written out here, so a wrong formula is noticed; a comparison with s->help
        // would agree with its own mistake. Checked with S = 100, i = 0.1, n = 2: M = 10 / 0.21 =
        // 47.62, and P = 47.62 * (1 - 1 / 1.21) / 0.1 = 82.64, the same as 100 / 1.21.
        const QStringList want = {
            QStringLiteral("M = S * i / ((1 + i) ^ n - 1)"),
            QStringLiteral("＜ M = 年価, S = 終価, i = 利率, n = 期間 ＞"),
            QString(),
            QStringLiteral("P = M * (1 - (1 + i) ^ -n) / i"),
            QStringLiteral("＜ P = 現価, M = 年価, i = 利率, n = 期間 ＞"),
        };
        // Splitting keeps empty parts, so the blank line between the formulas is the empty third
        // entry.
        QCOMPARE(BoxText(help2(), "txtForm").split('\n'), want);
    }

    void paybackHelpFollowsTheTimingAtTheClick()
    {
        request(QStringLiteral("payback"));  // opened for 期末
        GuiSession::click(main(), "optBegP");
        GuiSession::click(period(), "cmdHelp");
        // With C = 100, i = 0.1 and R = 52.381 the denominator is 57.619 - 10 = 47.619, the
        // quotient 1.1, and n = 1 + 1 = 2. That fits: 52.381 now and 52.381 / 1.1 = 47.619 a
        // period later make 100.
        QCOMPARE(BoxText(help2(), "txtForm"),
                 QStringLiteral("n = (LOG(R / (R * (1 + i) - i * C)) / LOG(1 + i)) + 1"));
        QCOMPARE(BoxText(help2(), "txtFunc"), Shown(s->help.FuncTextP(core::PayTiming::Beg)));
        // Switching back shows that the window follows the selection in both directions, not just
        // away from the start.
        GuiSession::click(main(), "optEndP");
        GuiSession::click(period(), "cmdHelp");
        QCOMPARE(BoxText(help2(), "txtForm"), Shown(s->help.FormTextP(core::PayTiming::End)));
        // If both timings had the same formula text, the comparisons in this test would prove
        // nothing. This rules that out.
        QVERIFY(BoxText(help2(), "txtForm") != Shown(s->help.FormTextP(core::PayTiming::Beg)));
    }

    void closingTheCalculationWindowKeepsTheContextHelp_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("value") << "value";
        QTest::newRow("payback") << "payback";
    }
    void closingTheCalculationWindowKeepsTheContextHelp()
    {
        QFETCH(QString, from);
        request(from);
        // This pointer is used only until the window is closed. The context help is held by a
        // QPointer instead, because whether it survives is the question.
        QWidget* calc = from == QLatin1String("value") ? value() : period();
        QPointer<QWidget> context = help2();
        QStringList before;
        for (const char* box : {"txtFunc", "txtForm", "txtComm"}) before << BoxText(context, box);
        GuiSession::click(calc, "cmdClose");
        // Qt may put off the deletion of a closed window until events are handled, so the checks
        // wait until the events are through. Without this the test could look at windows that are
        // about to go.
        GuiSession::settle();
        QCOMPARE(from == QLatin1String("value") ? value() : period(), nullptr);
        QVERIFY2(context, "the context help went with the window it was asked from");
        QCOMPARE(help2(), context.data());
        QVERIFY(context->isVisible());
        QStringList after;
        for (const char* box : {"txtFunc", "txtForm", "txtComm"}) after << BoxText(context, box);
        QCOMPARE(after, before);
    }

    // The five rows cover each of the five text boxes once, over all three ways to ask.
    void typedTextIsLostAndOverwritten_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("box");
        QTest::newRow("general, first box") << "general"
                                            << "txtHelp1";
        QTest::newRow("general, second box") << "general"
                                             << "txtHelp2";
        QTest::newRow("value, function") << "value"
                                         << "txtFunc";
        QTest::newRow("value, formulas") << "value"
                                         << "txtForm";
        QTest::newRow("payback, notes") << "payback"
                                        << "txtComm";
    }
    void typedTextIsLostAndOverwritten()
    {
        QFETCH(QString, from);
        QFETCH(QString, box);
        const QString note = QStringLiteral("note 123");
        const auto typeInto = [&] {
            auto* edit = GuiSession::find<QPlainTextEdit>(helpWindowFor(from), qPrintable(box));
            QVERIFY(edit);
            edit->setFocus();
            // The cursor is moved behind the last character because the check below expects the
            // note at the end of the text.
            edit->moveCursor(QTextCursor::End);
            QTest::keyClicks(edit, note);
            QVERIFY(edit->toPlainText().endsWith(note));  // the box accepts typing
        };

        request(from);
        QPointer<QWidget> window = helpWindowFor(from);
        typeInto();
        // A failed check inside the lambda leaves only the lambda. Without this line the test
        // would go on as if the note had been typed, and the refill would then prove nothing.
        if (QTest::currentTestFailed()) return;
        request(from);  // the same window, refilled
        QVERIFY(window);
        QCOMPARE(helpWindowFor(from), window.data());
        // An exact comparison: the note must be gone, and nothing may be added to the standard
        // text.
        QCOMPARE(BoxText(window, qPrintable(box)), expected(from, box));

        typeInto();
        if (QTest::currentTestFailed()) return;
        GuiSession::click(window, "cmdClose");
        GuiSession::settle();
        QCOMPARE(helpWindowFor(from), nullptr);  // destroyed with its texts
        // This time a new window is made. It must be filled from the help texts and bring back
        // nothing of what was typed into the old one.
        request(from);
        QVERIFY(helpWindowFor(from));
        QCOMPARE(BoxText(helpWindowFor(from), qPrintable(box)), expected(from, box));
    }

    void eachClickStartsOneMoreProgram_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
#ifdef Q_OS_WIN
        // The system folder's programs, by their full paths.
        QTest::newRow("Help") << "cmdReadMe"
                              << ":\\windows\\system32\\notepad.exe" << QStringList{"orvanta.txt"};
        QTest::newRow("解　説") << "cmdExplan"
                                << ":\\windows\\hh.exe" << QStringList{kWebAddress};
#else
        QTest::newRow("Help") << "cmdReadMe"
                              << "xdg-open" << QStringList{"here/orvanta.txt"};
        QTest::newRow("解　説") << "cmdExplan"
                                << "xdg-open" << QStringList{kWebAddress};
#endif
    }
    void eachClickStartsOneMoreProgram()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        // The rows can hold only a relative name, as each test has a folder of its own. The real
        // path is put in here: "here/orvanta.txt" becomes the full path inside the test's folder.
        if (args[0].startsWith(QStringLiteral("here/"))) args[0] = root(args[0]);
        // The readme lies in the current folder, the first place looked at. No orvanta.pdf is
        // made, so the button for the explanation falls through to the web address.
        put(here("orvanta.txt"));
        s->app->SetDocuments({QString(), kWebAddress});
        request(QStringLiteral("general"));
        // The recorder never ends a program: each earlier one still "runs".
        for (std::size_t clicks = 1; clicks <= 3; ++clicks) {
            // Nothing reports an end between the clicks, so this also shows that a running program
            // does not block the next start.
            GuiSession::click(help1(), qPrintable(button));
            QCOMPARE(s->launcher.started.size(), clicks);
        }
        for (const platform::Command& c : s->launcher.started) {
#ifdef Q_OS_WIN
            // The drive letter is cut off before comparing, since Windows may be installed on any
            // drive, and the case is evened out: "C:\Windows\hh.exe" becomes ":\windows\hh.exe".
            QVERIFY2(QString::fromStdString(c.program).mid(1).toLower() == program,
                     c.program.c_str());
#else
            QCOMPARE(QString::fromStdString(c.program), program);
#endif
            QCOMPARE(Args(c), args);
        }
        QVERIFY(help1()->isVisible());
    }

    // The build's two documents lie side by side in the install's folder, and
    // the program's folder is the one the toolkit sees.
    void theExplanationIsTheInstalledOrvantaDocument()
    {
        const DocumentPlaces places = InstalledDocumentPlaces();
        // Compared as files, not as texts, so that two spellings of the same folder count as
        // equal.
        QVERIFY2(
            QFileInfo(places.programFolder) == QFileInfo(QCoreApplication::applicationDirPath()),
            qPrintable(places.programFolder));
        // The address may be that of a local file or one on the web, so only its end is fixed.
        QVERIFY2(places.explanAddress.endsWith(QStringLiteral("/orvanta.pdf")),
                 qPrintable(places.explanAddress));
        QCOMPARE(QFileInfo(places.installedReadme).fileName(), QStringLiteral("orvanta.txt"));
        QVERIFY(QFileInfo(places.installedReadme).isAbsolute());
        const QUrl address(places.explanAddress);
        // A web address has no folder to compare, so lying side by side is checked for a local
        // file only.
        if (address.isLocalFile()) {
            QCOMPARE(QFileInfo(address.toLocalFile()).path(),
                     QFileInfo(places.installedReadme).path());
        }
    }

    // Started from any folder, Help finds a readme: the current folder's by
    // the editor's usual command, else the one beside the program, else the
    // installed one, by its full path. Without any, a message, or, where the
    // editor says itself that a file is missing (Windows), the one beside the
    // program. Each case is run with an editor of either kind.
    void theReadmeIsFoundFromAnyFolder_data()
    {
        // Inside the test's folder: here/ is the current folder, installed/ the install's.
        QTest::addColumn<QStringList>("files");   // made before the click
        // An empty name reaches the program as an empty folder, not as the test's own folder.
        QTest::addColumn<QString>("program");     // the program's folder; empty: not known
        QTest::addColumn<QString>("opened");      // "here": the usual command; empty: a message
        QTest::addColumn<QString>("whenEditorSays");  // opened by an editor that says it
        QTest::newRow("the current folder's first")
            << QStringList{"here/orvanta.txt", "program/orvanta.txt", "installed/orvanta.txt"}
            << "program" << "here" << "here";
        QTest::newRow("the one beside the program when the current folder has none")
            << QStringList{"program/orvanta.txt", "installed/orvanta.txt"} << "program"
            << "program/orvanta.txt" << "program/orvanta.txt";
        QTest::newRow("beside the program in a folder with blanks and Japanese")
            << QStringList{"ポータブル 版/計算 ツール/orvanta.txt"} << "ポータブル 版/計算 ツール"
            << "ポータブル 版/計算 ツール/orvanta.txt" << "ポータブル 版/計算 ツール/orvanta.txt";
        QTest::newRow("the installed one last")
            << QStringList{"installed/orvanta.txt"} << "program" << "installed/orvanta.txt"
            << "installed/orvanta.txt";
        QTest::newRow("the installed one when the program's folder is not known")
            << QStringList{"installed/orvanta.txt"} << QString() << "installed/orvanta.txt"
            << "installed/orvanta.txt";
        // The trailing slashes make put() create folders instead of files. Both must be passed
        // over, and the search goes on to the installed file.
        QTest::newRow("a folder of that name is no readme")
            << QStringList{"here/orvanta.txt/", "program/orvanta.txt/", "installed/orvanta.txt"}
            << "program" << "installed/orvanta.txt" << "installed/orvanta.txt";
        // The last column names a file that does not exist. That is intended: such an editor is
        // given the path all the same and tells the user itself.
        QTest::newRow("none: a message, or the one beside the program")
            << QStringList{} << "program" << QString() << "program/orvanta.txt";
        QTest::newRow("the installed folder without it")
            << QStringList{"installed/other.txt"} << "program" << QString()
            << "program/orvanta.txt";
        // Without a program folder there is no path beside the program to hand over, so the
        // installed path is given, although nothing is there.
        QTest::newRow("none, and the program's folder not known")
            << QStringList{} << QString() << QString() << "installed/orvanta.txt";
    }
    void theReadmeIsFoundFromAnyFolder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, program);
        QFETCH(QString, opened);
        QFETCH(QString, whenEditorSays);
        for (const QString& f : files) put(root(f));
        // An unknown folder has to stay empty. root() of an empty name would be the test's own
        // folder, which is a known place.
        const DocumentPlaces places{installed("orvanta.txt"), kWebAddress,
                                    program.isEmpty() ? QString() : root(program)};
        // The kind of editor is passed to HelpDocuments as an argument, so both kinds are tried on
        // every system, whatever the one at hand is like.
        for (const bool editorSays : {false, true}) {
            const QString want = editorSays ? whenEditorSays : opened;
            const QByteArray kind = editorSays ? "an editor that says it" : "a quiet opener";
            // New recorders for each pass, so the second pass does not count what the first one
            // started or showed.
            test::LauncherRecorder launcher;
            test::MessageRecorder messages;
            HelpDocuments documents(launcher, messages, editorSays);
            documents.SetPlaces(places);
            QWidget asking;
            documents.OpenReadme(&asking);
            if (want.isEmpty()) {
                QVERIFY2(launcher.started.empty(), kind);
                QCOMPARE(messages.texts(),
                         QStringList{QStringLiteral("ヘルプ文書 orvanta.txt が見つかりません。")});
                QCOMPARE(messages.shown[0].icon, Messages::Icon::Warning);
                // There is no command to look at in this case, and started[0] below would reach
                // into an empty list.
                continue;
            }
            QVERIFY2(messages.shown.empty(), kind);
            QCOMPARE(launcher.started.size(), std::size_t{1});
            const platform::Command& command = launcher.started[0];
            // The expected program is taken from the platform's own readme command, so the test
            // holds on every system.
            QCOMPARE(command.program, platform::ReadmeCommand().program);
            // "here" is a mark, not a path: the usual command must be used unchanged, with no full
            // path put in.
            if (want == QLatin1String("here")) {
                // On Windows the bare name, which the editor looks up in its current folder.
                QCOMPARE(Args(command), Args(platform::ReadmeCommand()));
            } else {
                QCOMPARE(Args(command), QStringList{QDir::toNativeSeparators(root(want))});
            }
        }
        // Through the help window's button, with the system's own kind of editor.
        s->app->SetDocuments(places);
        request(QStringLiteral("general"));
        GuiSession::click(help1(), "cmdReadMe");
        // The constructor argument is no longer chosen by the test here, so the expected column
        // depends on the system.
        const QString want = kOpenersReportMissing ? whenEditorSays : opened;
        // Exactly one of the two happens: a program is started and no message is shown, or the
        // other way round.
        QCOMPARE(s->launcher.started.size(), want.isEmpty() ? std::size_t{0} : std::size_t{1});
        QCOMPARE(s->messages.texts().size(), want.isEmpty() ? 1 : 0);
        s->messages.shown.clear();
        QVERIFY(help1()->isVisible());
    }

    // Where the explanation document is looked for: the current folder, the
    // folder of the running program, the installed copy, in this order.
    void theExplanationDocumentIsLookedFor_data()
    {
        // Inside the test's folder: here/ is the current folder, installed/ the install's.
        QTest::addColumn<QStringList>("files");     // made before the click
        QTest::addColumn<QString>("program");       // the program's folder
        QTest::addColumn<QString>("installedDoc");  // a file, or the address of one on the web
        QTest::addColumn<QString>("opened");        // the one opened; empty: none, a message
        const QString program = QStringLiteral("program");
        const QString installedPdf = QStringLiteral("installed/orvanta.pdf");
        QTest::newRow("the current folder's first")
            << QStringList{"here/orvanta.pdf", "program/orvanta.pdf", installedPdf} << program
            << installedPdf << "here/orvanta.pdf";
        QTest::newRow("the one beside the program when the current folder has none")
            << QStringList{"program/orvanta.pdf", installedPdf} << program << installedPdf
            << "program/orvanta.pdf";
        QTest::newRow("the installed one last")
            << QStringList{installedPdf} << program << installedPdf << installedPdf;
        QTest::newRow("a folder of that name is no document")
            << QStringList{"here/orvanta.pdf/", "program/orvanta.pdf"} << program << installedPdf
            << "program/orvanta.pdf";
        QTest::newRow("beside the program in a folder with blanks and Japanese")
            << QStringList{"ポータブル 版/計算 ツール/orvanta.pdf"} << "ポータブル 版/計算 ツール"
            << installedPdf << "ポータブル 版/計算 ツール/orvanta.pdf";
        // Here the last place is a web address. A document on the disk must still win over it, so
        // that the help can be read without a connection.
        QTest::newRow("a file found comes before a web address")
            << QStringList{"program/orvanta.pdf"} << program << kWebAddress
            << "program/orvanta.pdf";
        QTest::newRow("a web address when no file is there")
            << QStringList{} << program << kWebAddress << kWebAddress;
        // The installed address names a file that was never made, so all three places fail. Where
        // the viewer reports that itself, the test changes the expectation below.
        QTest::newRow("none: a message") << QStringList{} << program << installedPdf << QString();
    }
    void theExplanationDocumentIsLookedFor()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, program);
        QFETCH(QString, installedDoc);
        QFETCH(QString, opened);
        for (const QString& f : files) put(root(f));
        // A name that is not a web address is turned into a file address in the test's folder, the
        // form in which SetDocuments() is given an installed document.
        const bool web = installedDoc.startsWith(QStringLiteral("https:"));
        const QString installedAddress =
            web ? installedDoc : QUrl::fromLocalFile(root(installedDoc)).toString();
        s->app->SetDocuments({installed("orvanta.txt"), installedAddress, root(program)});
        // opened is a local copy of the table's value, so changing it touches this run only. In
        // the row "none: a message" it turns from empty to installed/orvanta.pdf, although that
        // file does not exist.
        if (opened.isEmpty() && kOpenersReportMissing) {
            opened = installedDoc;  // hh.exe is given the installed one and says that it is missing
        }
        request(QStringLiteral("general"));
        GuiSession::click(help1(), "cmdExplan");
        if (opened.isEmpty()) {
            QCOMPARE(s->launcher.started.size(), std::size_t{0});
            QCOMPARE(s->messages.texts(),
                     QStringList{QStringLiteral("解説文書 orvanta.pdf が見つかりません。")});
            QCOMPARE(s->messages.shown[0].icon, Messages::Icon::Warning);
            s->messages.shown.clear();
            return;
        }
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(s->launcher.started.size(), std::size_t{1});
        const QStringList args = Args(s->launcher.started[0]);
        QCOMPARE(args.size(), 1);
        // A web address must arrive letter for letter. A file address is parsed first and compared
        // as a file, because blanks and Japanese letters may be percent-encoded in the text of the
        // address.
        if (opened == kWebAddress) {
            QCOMPARE(args[0], kWebAddress);
        } else {
            const QUrl address(args[0]);
            QVERIFY2(address.isLocalFile(), qPrintable(args[0]));
            QVERIFY2(QFileInfo(address.toLocalFile()) == QFileInfo(root(opened)),
                     qPrintable(args[0]));
        }
    }

    // The message names what could not be opened, not the program behind it.
    void aFailedStartNamesTheDocument_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // The explanation is opened by its web address in this test, yet its message still names
        // orvanta.pdf.
        QTest::newRow("Help") << "cmdReadMe"
                              << "ヘルプ文書 orvanta.txt を開けませんでした。";
        QTest::newRow("解　説") << "cmdExplan"
                                << "解説文書 orvanta.pdf を開けませんでした。";
    }
    void aFailedStartNamesTheDocument()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        put(here("orvanta.txt"));
        s->app->SetDocuments({QString(), kWebAddress});
        // Set before the click, so the start itself fails. The recorder lists the attempt all the
        // same, which is why two are counted below.
        s->launcher.succeed = false;
        request(QStringLiteral("general"));
        GuiSession::click(help1(), qPrintable(button));
        QCOMPARE(s->messages.texts(), QStringList{message});
        QCOMPARE(s->messages.shown[0].icon, Messages::Icon::Warning);
        // The text shown was just found equal to this one, so the check speaks for what the user
        // sees.
        QVERIFY(!message.contains(QStringLiteral("xdg-open")));
        GuiSession::click(help1(), qPrintable(button));  // nothing is remembered of the failure
        QCOMPARE(s->launcher.started.size(), std::size_t{2});
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(s->messages.texts(), (QStringList{message, message}));
        s->messages.shown.clear();
        QVERIFY(help1() && help1()->isVisible());
    }

    // An opener that fails soon after the click is reported as one that
    // cannot be started; a good end, or a late one (an editor the user
    // closes), says nothing. The end is reported from the launcher's thread.
    void aFailingOpenerIsReported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("ranForMs");
        QTest::addColumn<QString>("message");  // empty: none
        const QString readme = QStringLiteral("ヘルプ文書 orvanta.txt を開けませんでした。");
        const QString explan = QStringLiteral("解説文書 orvanta.pdf を開けませんでした。");
        // A row expects a message when the status is not 0 and the run was short. The limit itself
        // is not tested: the rows lie well to either side of it, at 150 ms and at 60000 ms.
        QTest::newRow("Help, no method available") << "cmdReadMe" << 3 << 150 << readme;
        QTest::newRow("解　説, no method available") << "cmdExplan" << 3 << 150 << explan;
        // 128 + 9 = 137 is how a shell reports a program ended by signal 9. It counts as a failure
        // like any other status but 0.
        QTest::newRow("解　説, killed at once") << "cmdExplan" << 128 + 9 << 40 << explan;
        QTest::newRow("Help, a good end") << "cmdReadMe" << 0 << 150 << QString();
        QTest::newRow("Help, an editor that fails a minute later")
            << "cmdReadMe" << 1 << 60000 << QString();
        QTest::newRow("解　説, a viewer that fails a minute later")
            << "cmdExplan" << 4 << 60000 << QString();
    }
    void aFailingOpenerIsReported()
    {
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(int, ranForMs);
        QFETCH(QString, message);
        put(here("orvanta.txt"));
        put(here("orvanta.pdf"));
        request(QStringLiteral("general"));
        GuiSession::click(help1(), qPrintable(button));
        // The start went well, so nothing may be shown before the end is reported.
        QCOMPARE(s->messages.texts(), QStringList{});
        QCOMPARE(s->launcher.exitHandlers.size(), std::size_t{1});
        // The handler must be there before it is called on the other thread; a failed check stops
        // the test here.
        QVERIFY(s->launcher.exitHandlers[0]);
        EndOnAnotherThread(s->launcher.exitHandlers[0], status, ranForMs);
        // The report has to cross from the other thread to this one. Delivering the posted events
        // here lets it arrive before the messages are compared.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(s->messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(s->messages.shown[0].icon, Messages::Icon::Warning);
        s->messages.shown.clear();
        QVERIFY(help1() && help1()->isVisible());
    }

    // An opener may outlive the program's windows; its end then finds nobody.
    void anOpenerThatFailsAfterTheProgramEndedIsNotReported()
    {
        put(here("orvanta.txt"));
        request(QStringLiteral("general"));
        GuiSession::click(help1(), "cmdReadMe");
        QCOMPARE(s->launcher.exitHandlers.size(), std::size_t{1});
        // The handler is copied and called only after s->app has been dropped. Status 3 after 100
        // ms is an end that would bring a message if the help window were still there.
        const platform::ExitHandler onExit = s->launcher.exitHandlers[0];
        s->app.reset();
        EndOnAnotherThread(onExit, 3, 100);
        // Deliver what may have been queued, so that a message on its way could not slip past the
        // comparison.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(s->messages.texts(), QStringList{});
    }

    // The real launcher, with a stand-in xdg-open on the PATH that records its
    // argument and ends with the status it is told, from a folder that holds
    // both documents, as an unpacked build is started.
    void theRealOpenerFindsTheDocumentsHereAndItsFailureIsReported()
    {
#ifdef Q_OS_WIN
        QSKIP("notepad.exe and hh.exe report their own failures");
#else
        const QString bin = root(QStringLiteral("bin"));
        const QString opener = bin + QStringLiteral("/xdg-open");
        // Makes the bin folder and a file with a line in it; the script is written over that file
        // next.
        put(opener);
        {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The shell gives the script its own path as $0, so the status and log files lie
            // beside it. The status is read before the argument is logged. Once a line is in the
            // log, that run has its status, and the test may set another one without changing it.
            script.write(
                "#!/bin/sh\n"
                "status=$(cat \"$0.status\")\n"
                "printf '%s\\n' \"$1\" >>\"$0.log\"\n"
                "exit \"$status\"\n");
            // Closing writes the text out. It must also come before the first start, because Linux
            // refuses to run a file that is still open for writing.
            script.close();
            // Without the right to execute, the search along the PATH would pass over this file.
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Opening for writing empties the file, so "3" replaces "0". The file is closed when the
        // lambda ends, so the next opener reads the whole value.
        const auto tell = [&](const char* status) {
            QFile file(opener + QStringLiteral(".status"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(status);
        };
        // Before the first opener has written, there is no log file. That gives an empty list, so
        // the waiting comparisons below can go on asking.
        const auto log = [&] {
            QFile file(opener + QStringLiteral(".log"));
            return file.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                       : QStringList{};
        };
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        // The PATH belongs to the whole process, and a failed comparison returns early. The guard
        // puts it back on every way out.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        put(here("orvanta.txt"));
        put(here("orvanta.pdf"));

        HelpDocuments documents(platform::SystemLauncher(), s->messages);
        documents.SetPlaces({installed("orvanta.txt"),
                             QUrl::fromLocalFile(installed("orvanta.pdf")).toString(),
                             root("program")});
        QWidget asking;  // the window whose buttons ask
        tell("0");
        documents.OpenReadme(&asking);
        QTRY_COMPARE(log().size(), 1);  // the two openers would write in either order
        documents.OpenExplanation(&asking);
        QTRY_COMPARE(log().size(), 2);
        // The readme is passed as a plain path, the explanation as a file address. Both come from
        // the current folder, although SetPlaces() names an installed place for each.
        QCOMPARE(log(), (QStringList{here("orvanta.txt"), "file://" + here("orvanta.pdf")}));

        tell("3");
        documents.OpenReadme(&asking);
        // A real process has to end first, and its end is reported from another thread. The
        // waiting form keeps handling events, so the report can get through.
        QTRY_COMPARE(s->messages.texts(),
                     QStringList{QStringLiteral("ヘルプ文書 orvanta.txt を開けませんでした。")});
        documents.OpenExplanation(&asking);
        // The list was not cleared in between, so it must now hold both messages in the order of
        // the clicks.
        QTRY_COMPARE(s->messages.texts(),
                     (QStringList{QStringLiteral("ヘルプ文書 orvanta.txt を開けませんでした。"),
                                  QStringLiteral("解説文書 orvanta.pdf を開けませんでした。")}));
        QCOMPARE(log().size(), 4);  // one process per click
        // A late failure still belongs to the window that asked.
        for (const test::RecordedMessage& m : s->messages.shown) QCOMPARE(m.window.data(), &asking);
        s->messages.shown.clear();
#endif
    }

    void theFirstTextBoxHasTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("box");
        QTest::newRow("general") << "general"
                                 << "txtHelp1";
        QTest::newRow("value") << "value"
                               << "txtFunc";
        QTest::newRow("payback") << "payback"
                                 << "txtFunc";
    }
    void theFirstTextBoxHasTheFocus()
    {
        QFETCH(QString, from);
        QFETCH(QString, box);
        request(from);
        QWidget* window = helpWindowFor(from);
        // The window's own focusWidget() is asked, not the application's. It also gives an answer
        // when the window is not the active one, as can happen in a test run without a desktop.
        QCOMPARE(window->focusWidget(), GuiSession::find(window, qPrintable(box)));
    }

    void closingDestroysTheWindowOnly_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("frameBox");  // closed through the frame rather than 閉じる
        QTest::newRow("general, 閉じる") << "general" << false;
        QTest::newRow("general, frame") << "general" << true;
        QTest::newRow("value, 閉じる") << "value" << false;
        QTest::newRow("payback, frame") << "payback" << true;
    }
    void closingDestroysTheWindowOnly()
    {
        QFETCH(QString, from);
        QFETCH(bool, frameBox);
        // All the windows are opened first, so that the end can show which of them stayed. Value
        // comes before payback because opening the payback window changes the selection that OK
        // goes by. "value" and "payback" then name the same context window.
        request(QStringLiteral("general"));
        request(QStringLiteral("value"));
        request(QStringLiteral("payback"));
        // The help window that is not closed. It is held by a QPointer so that its destruction
        // would be noticed.
        QPointer<QWidget> other = from == QLatin1String("general") ? help2() : help1();
        QPointer<QWidget> window = helpWindowFor(from);
        if (frameBox) {
            window->close();
        } else {
            GuiSession::click(window, "cmdClose");
        }
        GuiSession::settle();
        QVERIFY(window.isNull());
        QCOMPARE(helpWindowFor(from), nullptr);
        // Counted by name as well, so that a window which help1() or help2() no longer gives, but
        // which is still there, would be found.
        QCOMPARE(
            GuiSession::topLevelsNamed(from == QLatin1String("general") ? "frmHelp" : "frmHelp2"),
            0);
        QVERIFY(other && other->isVisible());
        // Closing a help window must leave the main window and both calculation windows open.
        QVERIFY(main() && value() && period());
    }
};

// The macro writes main() and makes the application object the windows need. The include below
// brings in the meta-object code, which a class with Q_OBJECT declared in a .cpp file needs there.
QTEST_MAIN(HelpWindowsTest)
#include "HelpWindowsTest.moc"
