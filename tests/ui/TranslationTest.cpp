// The toolkit's own texts, here the context menu of a text field, in the
// program's language, and the program without them.
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>

#include "GuiTest.h"
#include "ui/kit/Translation.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::ui::test::GuiSession;

namespace {

// Right-clicks the field as a user does and reads the menu that comes up,
// then dismisses it.
QStringList ContextMenuOf(QLineEdit* field)
{
    const QPoint at(field->width() / 2, field->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);  // the menu pops up and stays
    QStringList texts;
    QMenu* menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) menu = m;
    }
    if (!menu) return {QStringLiteral("<no menu>")};
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts << action->text();
    }
    menu->close();
    GuiSession::settle();  // it deletes itself when closed
    return texts;
}

}  // namespace

class TranslationTest : public test::GuiTest {
    Q_OBJECT

private:
    QLineEdit* openTxtP()
    {
        GuiSession::click(main(), "cmdOK");
        return GuiSession::find<QLineEdit>(value(), "txtP");
    }

private slots:
    void initTestCase() { test::InstallRaiseWarningFilter(); }
    void cleanupTestCase() { test::RemoveRaiseWarningFilter(); }

    // Runs first, before any translation is installed.
    void withoutTheTranslationTheProgramRunsInEnglishMenus()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QCOMPARE(LoadToolkitTranslation({empty.path(), empty.filePath("missing")}), nullptr);
        QLineEdit* field = openTxtP();
        QVERIFY(field);
        const QStringList menu = ContextMenuOf(field);
        QCOMPARE(menu.size(), 8);
        QVERIFY2(menu.first().startsWith(QStringLiteral("&Undo")), qPrintable(menu.join('|')));
        QCOMPARE(menu.last(), QStringLiteral("すべてコピー(&A)"));  // the program's own entry
        QVERIFY(s->messages.shown.empty());                         // nothing to report
    }

    void theContextMenuOfTxtPReadsJapanese()
    {
#ifdef Q_OS_WIN
        // Shipped in translations/ beside the program; the test run puts it there too.
        const QString qm =
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations/qtbase_ja.qm");
#else
        const QString qm =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
        if (!QFileInfo::exists(qm)) QSKIP("qtbase_ja.qm is not installed (qt6-translations-l10n)");
#endif
        QTranslator* translator = LoadToolkitTranslation(ToolkitTranslationFolders());
        QVERIFY(translator);
        QCOMPARE(translator->filePath(), QFileInfo(qm).absoluteFilePath());
        QLineEdit* field = openTxtP();
        QVERIFY(field);
        const QStringList want = {
            QStringLiteral("元に戻す(&U)\tCtrl+Z"), QStringLiteral("やり直す(&R)\tCtrl+Y"),
            QStringLiteral("切り取り(&T)\tCtrl+X"), QStringLiteral("コピー(&C)\tCtrl+C"),
            QStringLiteral("貼り付け(&P)\tCtrl+V"), QStringLiteral("削除"),
            QStringLiteral("すべてを選択\tCtrl+A"), QStringLiteral("すべてコピー(&A)"),
        };
        QCOMPARE(ContextMenuOf(field), want);
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
};

QTEST_MAIN(TranslationTest)
#include "TranslationTest.moc"
