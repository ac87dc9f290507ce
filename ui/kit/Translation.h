#pragma once

#include <QStringList>

class QTranslator;

namespace orvanta::ui {

// The folders that may hold the toolkit's own Japanese texts (its menus,
// its standard buttons): the ones beside the program where its package puts
// them (on Windows), then Qt's translations folder.
QStringList ToolkitTranslationFolders();

// Installs qtbase_ja.qm from the first of the folders that has it, for the
// whole program. Without one the toolkit speaks English; that is no error.
// The translator belongs to the application; null when none was found.
QTranslator* LoadToolkitTranslation(const QStringList& folders);

}  // namespace orvanta::ui
