#pragma once
// Replacing a file whole through base/ReplacedFile.h (a temporary file in
// the same folder, flushed to disk, then renamed over the old one), so a
// reader sees the old or the new file and never a part of either. A new
// file is private to its owner; an existing one keeps its mode.
#include <string>
#include <string_view>

namespace plat {

// Makes missing parent folders. On failure the old file is untouched, the
// temporary file is gone and *error (when given) says why.
bool ReplaceFileAtomically(const std::string &path, std::string_view bytes, std::string *error = nullptr);

// Makes a folder and its parents (mode 0700 for new ones).
bool MakeFolders(const std::string &folder);

}  // namespace plat
