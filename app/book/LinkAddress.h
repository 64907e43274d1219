#pragma once
// What a URI action's address is to this program: a web address (http or
// https with a host), a mail address, a file of this machine (a file:
// address with no host or "localhost", its path percent-decoded), or
// something it never opens (any other scheme, control characters or
// blanks, a bad escape, a decoded NUL).
#include <string>

namespace tavro {

// ASCII letters made small (scheme names and file suffixes compare so).
std::string AsciiLower(std::string text);

enum class LinkAddressKind { Invalid, Web, Mail, File };

// path: the file's path for File, else left as it is.
LinkAddressKind ClassifyLinkAddress(const std::string &address, std::string *path);

}  // namespace tavro
