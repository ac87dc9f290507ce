#pragma once

#include <QString>

namespace orvanta::platform {
class Launcher;
}

namespace orvanta::ui {

class Messages;

// Where the general help finds its two documents.
struct DocumentPlaces {
    QString installedReadme;  // the readme that the install put down
    QString explanAddress;    // the explanation document, a build setting
};

// The places of this build's install.
DocumentPlaces InstalledDocumentPlaces();

// The readme in the text editor: orvanta.txt of the current folder first.
// Where the system's opener keeps quiet about a missing file (all but
// Windows), the installed readme stands in when the current folder has none,
// and a message says so when neither exists.
void OpenReadmeDocument(platform::Launcher& launcher, Messages& messages,
                        const DocumentPlaces& places);

// The explanation document in the help viewer; an address of a local file
// that does not exist gives a message instead (all but Windows, as above).
void OpenExplanationDocument(platform::Launcher& launcher, Messages& messages,
                             const DocumentPlaces& places);

}  // namespace orvanta::ui
