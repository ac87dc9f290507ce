#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "FakePlatform.h"
#include "core/CalcState.h"
#include "help/HelpTexts.h"
#include "ui/App.h"
#include "ui/kit/Window.h"

namespace orvanta::ui::test {

// One run of the program: fresh state, the real windows, recorded message
// boxes and program starts.
struct GuiSession {
    core::CalcState state;
    help::HelpTables help;
    MessageRecorder messages;
    LauncherRecorder launcher;
    EmptyRegistry registry;
    std::unique_ptr<App> app;

    // The program as a Japanese user's locale runs it, unless told otherwise.
    explicit GuiSession(const QLocale& locale = QLocale(QLocale::Japanese, QLocale::Japan))
    {
        QLocale::setDefault(locale);
        app = std::make_unique<App>(state, help, messages, launcher, registry);
        app->Start();
    }
    ~GuiSession()
    {
        app.reset();
        settle();
    }

    // Lets closed windows finish deleting themselves.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    template <class T = QWidget>
    static T* find(QWidget* window, const char* name)
    {
        if (!window) return nullptr;
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // A click as the user makes it, on a control found by its name.
    static void click(QWidget* window, const char* name)
    {
        QWidget* w = find(window, name);
        QVERIFY2(w, name);
        QVERIFY2(w->isEnabled(), name);
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
        } else {
            QTest::mouseClick(w, Qt::LeftButton);
        }
    }

    // Replaces a field's text by typing.
    static void type(QWidget* window, const char* field, const QString& text)
    {
        auto* edit = find<QLineEdit>(window, field);
        QVERIFY2(edit, field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!text.isEmpty()) QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
    }

    static int topLevelsNamed(const char* name)
    {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += w->objectName() == QLatin1String(name);
        return count;
    }

    // Ends a test's session: every message box was looked at, every window is gone.
    static void finish(std::unique_ptr<GuiSession>& session)
    {
        QVERIFY2(session->messages.shown.empty() || QTest::currentTestFailed(),
                 "an unexpected message box was left unchecked");
        session.reset();
        QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    }

    static QString text(QWidget* window, const char* field)
    {
        auto* edit = find<QLineEdit>(window, field);
        return edit ? edit->text() : QStringLiteral("<no field %1>").arg(QLatin1String(field));
    }
};

}  // namespace orvanta::ui::test
