/*
 * Lists the folders that may hold Qt's own translations, the program's first on Windows, and
 * installs the first Japanese one that loads. The application object must already exist, since it
 * supplies the program folder and owns the translator.
 */
#include "ui/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvanta::ui {

QStringList ToolkitTranslationFolders()
{
    QStringList folders;
#ifdef Q_OS_WIN
    folders
        << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
#endif
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folders;
}

QTranslator* LoadToolkitTranslation(const QStringList& folders)
{
    // Every text of the program is Japanese, whatever the user's locale says.
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral("qtbase_ja"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return translator;
        }
        // Nothing from a folder that failed stays behind when the next one is tried.
        delete translator;
    }
    // Null means that no folder worked and no translator was installed.
    return nullptr;
}

}  // namespace orvanta::ui
