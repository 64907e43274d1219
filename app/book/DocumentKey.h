#pragma once
// The document key (32 upper-case hex digits of an MD5 digest) that names a
// document's temporary folder, talk file and script document, and the
// per-document temporary folder itself.
#include <string>

// Key of a path, address or name. A local path is hashed as given (paths
// compare exactly here, so two files differing only in letter case keep
// apart) with the file's modification time appended when it exists; an
// address ("http://", "https://") is upper-cased and never timed.
std::string MakeDocumentKey(const std::string &text);

// The folder for the key inside this instance's private temporary folder,
// made when missing; empty when it cannot be made. Each book passes its own
// serial, so two books of one process (a preview of the same file) keep
// apart while one book reopening a file finds its folder again.
std::string MakeDocTempFolder(const std::string &key, unsigned serial);

namespace tavro {

// Whether text starts with "http://" or "https://" in any letter case.
bool IsWebAddress(const std::string &text);

// The same inside another parent folder (tests).
std::string MakeDocTempFolderIn(const std::string &parent, const std::string &key, unsigned serial);

}  // namespace tavro
