#include "ui/HelpDocuments.h"

#include <QDir>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <mutex>
#include <utility>

#include "BuildInfo.h"
#include "platform/Files.h"
#include "platform/Launcher.h"
#include "ui/kit/Messages.h"

namespace orvanta::ui {

// Carries a call from the launcher's thread to the receiver's, until the
// receiver's owner cuts it on its way out.
class ExitRelay {
public:
    explicit ExitRelay(QObject* receiver) : m_receiver(receiver) {}

    template <class Call>
    void Post(Call call)
    {
        const std::lock_guard lock(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
    }

    void Cut()
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

namespace {

// The messages name what the user asked for, not the program behind it.
constexpr char kReadmeMissing[] = "ヘルプ文書 orvanta.txt が見つかりません。";
constexpr char kReadmeNotOpened[] = "ヘルプ文書 orvanta.txt を開けませんでした。";
constexpr char kExplanMissing[] = "解説文書 orvanta.pdf が見つかりません。";
constexpr char kExplanNotOpened[] = "解説文書 orvanta.pdf を開けませんでした。";
constexpr char kExplanFileName[] = "orvanta.pdf";

// An opener that fails does so at once (xdg-open finds no handler); an editor
// that xdg-open runs in the foreground may end with any status much later.
constexpr auto kQuickFailure = std::chrono::seconds(5);

void Warn(Messages& messages, QWidget* window, const char* text)
{
    messages.Show(window, Messages::Icon::Warning, QString(), QString::fromUtf8(text));
}

bool IsFile(const QString& path) { return platform::IsFile(path.toStdString()); }

QString InFolder(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromUtf8(name));
}

// The first of the paths that names a file; empty when none does.
QString FirstFile(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (IsFile(path)) return path;
    }
    return {};
}

}  // namespace

DocumentPlaces InstalledDocumentPlaces()
{
    return {InFolder(QString::fromUtf8(kInstalledDocDir), platform::kReadmeFileName),
            QString::fromUtf8(kExplanUrl),
            QDir::fromNativeSeparators(QString::fromStdString(platform::ProgramFolder()))};
}

HelpDocuments::HelpDocuments(platform::Launcher& launcher, Messages& messages,
                             bool openerReportsMissing)
    : m_launcher(launcher),
      m_messages(messages),
      m_places(InstalledDocumentPlaces()),
      m_openerReportsMissing(openerReportsMissing),
      m_relay(std::make_shared<ExitRelay>(&m_receiver))
{
}

// An opener that ends after this finds nobody to tell.
HelpDocuments::~HelpDocuments() { m_relay->Cut(); }

void HelpDocuments::Open(const platform::Command& command, QWidget* window, const char* failure)
{
    // A late failure finds its window only if it is still open.
    const auto onExit = [relay = m_relay, &messages = m_messages, owner = QPointer<QWidget>(window),
                         failure](const platform::Exit& exit) {
        if (exit.status == 0 || exit.ranFor >= kQuickFailure) return;
        relay->Post([&messages, owner, failure] { Warn(messages, owner, failure); });
    };
    if (!m_launcher.StartWatched(command, onExit)) Warn(m_messages, window, failure);
}

void HelpDocuments::OpenReadme(QWidget* window)
{
    if (IsFile(InFolder(QDir::currentPath(), platform::kReadmeFileName)))
        return Open(platform::ReadmeCommand(), window, kReadmeNotOpened);
    QStringList candidates;
    if (!m_places.programFolder.isEmpty())
        candidates << InFolder(m_places.programFolder, platform::kReadmeFileName);
    if (!m_places.installedReadme.isEmpty()) candidates << m_places.installedReadme;
    QString found = FirstFile(candidates);
    if (found.isEmpty()) {
        if (!m_openerReportsMissing) return Warn(m_messages, window, kReadmeMissing);
        // The editor says that it is missing, and where it looked.
        if (candidates.isEmpty()) return Open(platform::ReadmeCommand(), window, kReadmeNotOpened);
        found = candidates.front();
    }
    Open(platform::ReadmeCommand(QDir::toNativeSeparators(found).toStdString()), window,
         kReadmeNotOpened);
}

void HelpDocuments::OpenExplanation(QWidget* window)
{
    const QUrl installed(m_places.explanAddress);
    QStringList candidates = {InFolder(QDir::currentPath(), kExplanFileName)};
    if (!m_places.programFolder.isEmpty())
        candidates << InFolder(m_places.programFolder, kExplanFileName);
    if (installed.isLocalFile()) candidates << installed.toLocalFile();

    QString found = FirstFile(candidates);
    if (found.isEmpty()) {
        // An address on the web is the viewer's to reach.
        if (!installed.isEmpty() && !installed.isLocalFile())
            return Open(platform::ExplanCommand(m_places.explanAddress.toStdString()), window,
                        kExplanNotOpened);
        if (!installed.isLocalFile() || !m_openerReportsMissing)
            return Warn(m_messages, window, kExplanMissing);
        found = installed.toLocalFile();  // the viewer says that it is missing
    }
    const std::string address =
        platform::FileAddress(QDir::toNativeSeparators(found).toStdString());
    if (address.empty()) return Warn(m_messages, window, kExplanNotOpened);
    Open(platform::ExplanCommand(address), window, kExplanNotOpened);
}

}  // namespace orvanta::ui
