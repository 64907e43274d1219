#pragma once
// The program's folders: where the program lies, the per-user data folders
// under $XDG_DATA_HOME and the work folder for temporary documents.
#include <string>

// The program's folder with a trailing slash (from /proc/self/exe); empty
// when the program's path cannot be read.
std::string GetModuleFolder();
// The same without the trailing slash; cached.
std::string GetProgramFolder();
// Where downloaded, blank and memory documents live: this instance's
// private temporary folder (never a shared name in /tmp); cached.
std::string GetTempWorkFolder();

// "<data folder>/Resource" (made when missing); the fallback folder's
// "Resource" when the data folder cannot be made. Cached.
std::string GetAppResourceFolder(const std::string &fallback);
// "<data folder>/Clipboard" (made when missing); empty when the data folder
// cannot be made (nothing is cached then).
std::string GetAppClipboardFolder();
// Deletes the page clipboard file of the clipboard folder.
bool DeletePageClipboardFile();

namespace tavro {

// The profile name: the folder name of the data folders and the section
// of the settings store.
extern const char kProfileName[];

// "$XDG_DATA_HOME/<profile name>" ($HOME/.local/share when XDG_DATA_HOME
// is unset or relative), made with mode 0700 when missing; empty when it
// cannot be made or is not a directory.
std::string AppDataFolder();

// True when path is folder or lies below it, compared by whole path
// components ("/a/bc" does not lie inside "/a/b").
bool PathLiesInside(const std::string &path, const std::string &folder);

// Makes the folder and its missing parents with the given mode; true when
// it exists as a directory afterwards.
bool MakeFolders(const std::string &folder, unsigned mode);

// Forgets the cached folders (tests and the main frame's start).
void ResetShellFolderCaches();

}  // namespace tavro
