#pragma once

#include <string>
#include <vector>

namespace orvanta::platform {

// What the windows need to know of the file system where the program runs.
// Paths are UTF-8, in the system's own spelling.

// True when an ordinary file (not a folder) of that name exists.
bool IsFile(const std::string& path);

// The folder of the running program's executable; empty when the system does
// not tell.
std::string ProgramFolder();

// The folders beside the program where its package puts the toolkit's
// translations, to be looked in before the toolkit's own folder.
std::vector<std::string> PackagedTranslationFolders();

// The file address of a local file with an absolute path, as the system's
// help viewer reads it; empty when none can be made.
std::string FileAddress(const std::string& path);

}  // namespace orvanta::platform
