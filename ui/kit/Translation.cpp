/*
 * Builds the ordered list of translation folders and installs Qt's Japanese texts from the first
 * that works, so a packaged copy wins over Qt's own.
 */
#include "ui/kit/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/Files.h"

namespace orvanta::ui {

QStringList ToolkitTranslationFolders()
{
    QStringList folders;
    for (const std::string& folder : platform::PackagedTranslationFolders())
        folders << QDir::fromNativeSeparators(QString::fromStdString(folder));
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folders;
}

QTranslator* LoadToolkitTranslation(const QStringList& folders)
{
    // Every text of the program is Japanese, whatever the user's locale says.
    for (const QString& folder : folders) {
        // Installing takes no ownership; the application as parent frees the translator at exit.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral("qtbase_ja"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return translator;
        }
        // Otherwise each failed try would stay a child of the application until exit.
        delete translator;
    }
    return nullptr;
}

}  // namespace orvanta::ui
