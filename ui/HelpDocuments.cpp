#include "ui/HelpDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "BuildInfo.h"
#include "platform/Launcher.h"
#include "ui/Messages.h"

namespace orvanta::ui {
namespace {

// The messages name what the user asked for, not the program behind it.
constexpr char kReadmeMissing[] = "ヘルプ文書 orvanta.txt が見つかりません。";
constexpr char kReadmeNotOpened[] = "ヘルプ文書 orvanta.txt を開けませんでした。";
constexpr char kExplanMissing[] = "解説文書 orvanta.pdf が見つかりません。";
constexpr char kExplanNotOpened[] = "解説文書 orvanta.pdf を開けませんでした。";

#ifdef Q_OS_WIN
constexpr bool kOpenerReportsMissingFiles = true;  // notepad.exe and hh.exe say so themselves
#else
constexpr bool kOpenerReportsMissingFiles = false;  // xdg-open tells nobody
#endif

void Warn(Messages& messages, const char* text)
{
    messages.Show(Messages::Icon::Warning, QString(), QString::fromUtf8(text));
}

void Start(platform::Launcher& launcher, Messages& messages, const platform::Command& command,
           const char* failure)
{
    if (!launcher.Start(command)) Warn(messages, failure);
}

bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

DocumentPlaces InstalledDocumentPlaces()
{
    return {QDir(QString::fromUtf8(kInstalledDocDir))
                .filePath(QString::fromUtf8(platform::kReadmeFileName)),
            QString::fromUtf8(kExplanUrl)};
}

void OpenReadmeDocument(platform::Launcher& launcher, Messages& messages,
                        const DocumentPlaces& places)
{
    platform::Command command = platform::ReadmeCommand();
    if (!kOpenerReportsMissingFiles &&
        !IsFile(QDir::current().filePath(QString::fromUtf8(platform::kReadmeFileName)))) {
        if (!IsFile(places.installedReadme)) return Warn(messages, kReadmeMissing);
        // The readme is the command's one argument.
        command.args = {places.installedReadme.toStdString()};
    }
    Start(launcher, messages, command, kReadmeNotOpened);
}

void OpenExplanationDocument(platform::Launcher& launcher, Messages& messages,
                             const DocumentPlaces& places)
{
    const QUrl address(places.explanAddress);
    if (!kOpenerReportsMissingFiles && address.isLocalFile() && !IsFile(address.toLocalFile()))
        return Warn(messages, kExplanMissing);
    Start(launcher, messages, platform::ExplanCommand(places.explanAddress.toStdString()),
          kExplanNotOpened);
}

}  // namespace orvanta::ui
