/*
 * Runs a function in a child process and checks from the parent that it died the way a fatal
 * message kills a program. Both branches share one path: the child restores the default abort
 * action and message handler, runs the fault and leaves with 0 if it survives, while the parent
 * collects its stderr, then checks how it ended and what it printed.
 */
#include "FatalTest.h"

#include <QByteArray>
#include <QTest>

#ifdef _WIN32
#include <QCoreApplication>
#include <QProcess>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdlib>

namespace orvanta::ui::test {

void ExpectFatal(const std::function<void()>& fault, const QString& message)
{
#ifdef _WIN32
    // The second start comes back to this same call; the variable makes it run the fault instead
    // of starting another child.
    if (qEnvironmentVariableIsSet("ORVANTA_FAULT_CHILD")) {
        std::signal(SIGABRT, SIG_DFL);
        qInstallMessageHandler(nullptr);
        fault();
        std::_Exit(0);  // survived the fault
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANTA_FAULT_CHILD"), QStringLiteral("1"));
    // qFatal writes to the debugger channel on Windows unless told otherwise.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Qt Test picks one data row by function:row.
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag()) function += u':' + QString::fromUtf8(QTest::currentDataTag());
    child.start(QCoreApplication::applicationFilePath(), {function});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardError();
    // Qt's fatal message ends a Windows program as a fail-fast crash
    // (STATUS_FAIL_FAST_EXCEPTION).
    QVERIFY2(child.exitStatus() == QProcess::CrashExit &&
                 static_cast<unsigned>(child.exitCode()) == 0xC0000602u,
             qPrintable(QStringLiteral("exit code %1, %2")
                            .arg(static_cast<unsigned>(child.exitCode()), 0, 16)
                            .arg(QString::fromUtf8(output))));
    QVERIFY2(QString::fromUtf8(output).contains(message), output.constData());
#else
    int pipe[2];
    QCOMPARE(::pipe(pipe), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Qt Test's own crash and message handlers would report the abort.
        std::signal(SIGABRT, SIG_DFL);
        qInstallMessageHandler(nullptr);
        dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        fault();
        _exit(0);  // survived the fault
    }
    ::close(pipe[1]);
    // Reading to the end before waitpid keeps a child that prints much from blocking on a full
    // pipe. The loop can end because the parent has closed its own write end.
    QByteArray output;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, output.constData());
    QVERIFY2(QString::fromUtf8(output).contains(message), output.constData());
#endif
}

}  // namespace orvanta::ui::test
