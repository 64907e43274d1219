#pragma once
// Whole rewrites of a PDF file into another (or onto itself: the writer
// replaces the target by rename, so a failed write leaves it as it was):
// compacted, with new password security, or without security.
#include <cstdint>
#include <string>

#include "book/BookCompaction.h"

namespace tavro {

// The cipher levels of "Encryption Level".
constexpr int kSecurityRc4 = 3;
constexpr int kSecurityAes128 = 4;
constexpr int kSecurityAes256 = 5;

// Passwords are used up to this many bytes of UTF-8.
constexpr size_t kMaxPasswordBytes = 127;

struct SecurityChoice {
    // UTF-8; empty when not given. Never logged or shown.
    std::string openPassword;
    std::string permissionsPassword;
    bool allowPrint = false;
    bool allowCopy = false;
    bool allowAnnots = false;
    int level = kSecurityRc4;
    // New file identifiers; without it the source's /ID stays.
    bool newIdentifier = true;
};

// P of the standard security handler: the fixed bits, accessibility
// extraction, and what the three choices allow.
int32_t SecurityPermissions(bool allowPrint, bool allowCopy, bool allowAnnots);
// At most kMaxPasswordBytes of the UTF-8 text, cut on a character boundary.
std::string CutPassword(const std::string &utf8);

// The source (opened with password when not empty) written whole with the
// new security; an encrypted source needs its permissions password.
int SaveEncryptedFile(const std::string &source, const std::string &password, const std::string &target,
                      const SecurityChoice &choice);
// The source opened with password written whole without security; an
// encrypted source needs its permissions password.
int SaveDecryptedFile(const std::string &source, const std::string &password, const std::string &target);

// from's bytes written over to, replaced only once complete; false (to
// as it was) when anything failed.
bool CopyFileOver(const std::string &from, const std::string &to);

}  // namespace tavro
