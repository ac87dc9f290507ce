#pragma once

#include <QObject>
#include <QString>

class QWidget;

#include <memory>
#include <utility>

#include "platform/Launcher.h"

namespace orvanta::ui {

class Messages;
class ExitRelay;

// Where the general help looks for its two documents.
struct DocumentPlaces {
    QString installedReadme;  // the readme that the install put down
    QString explanAddress;    // the installed explanation document's address, a build setting
    QString programFolder = {};  // the folder of the running program
};

// The places of this build's install and of the running program.
DocumentPlaces InstalledDocumentPlaces();

// Opens the general help's two documents, and says so when one cannot be
// opened: when it is nowhere to be found, when the opener cannot be started,
// or when the opener fails within a few seconds of the click. A later end of
// the opener (an editor the user closes) is no failure. The messages belong to
// the window that asked.
class HelpDocuments {
public:
    // openerReportsMissing: whether the system's editor and viewer say
    // themselves that a document they are given is missing.
    HelpDocuments(platform::Launcher& launcher, Messages& messages,
                  bool openerReportsMissing = platform::OpenerReportsMissingFiles());
    ~HelpDocuments();
    HelpDocuments(const HelpDocuments&) = delete;
    HelpDocuments& operator=(const HelpDocuments&) = delete;

    void SetPlaces(DocumentPlaces places) { m_places = std::move(places); }

    // The readme in the text editor: orvanta.txt of the current folder, as
    // the command the editor has always had for it, else the one beside the
    // program, else the installed one, by its full path. Where none is there,
    // a message says so, unless the editor says it itself (Windows): it is
    // then given the one beside the program.
    void OpenReadme(QWidget* window);

    // The explanation document in the help viewer: orvanta.pdf of the current
    // folder, else the one beside the program, else the installed one. Where
    // none is there, a message says so, unless the viewer says it itself
    // (Windows): it is then given the installed one.
    void OpenExplanation(QWidget* window);

private:
    void Open(const platform::Command& command, QWidget* window, const char* failure);

    platform::Launcher& m_launcher;
    Messages& m_messages;
    DocumentPlaces m_places;
    bool m_openerReportsMissing;
    QObject m_receiver;  // where a failed opener is reported, on this thread
    std::shared_ptr<ExitRelay> m_relay;
};

}  // namespace orvanta::ui
