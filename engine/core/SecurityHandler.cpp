#include "core/SecurityHandler.h"

#include <stringprep.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "core/CryptPrimitives.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/PDFDocEncoding.h"
#include "core/PDFValue.h"
#include "core/PasswordPrompt.h"
#include "core/ResourceText.h"
#include "core/XRefTable.h"

namespace {

const uint8_t *const kPasswordPad = tavro::kStandardPasswordPad;

const int kResUnsupportedRevision = 3204;
const int kResStandardSecurity = 3205;
const int kResBadSecurityInfo = 3211;
const int kMaxPasswordPrompts = 3;
const int kMaxUtf8Password = 127;

const uint8_t *Bytes(const DynString *s) { return reinterpret_cast<const uint8_t *>(s->getCString()); }

void PadPassword(const uint8_t *password, int length, uint8_t *out) {
    tavro::PadStandardPassword(password, length, out);
}

void Rc4(const uint8_t *key, int keyLength, uint8_t *data, int length) {
    tavro::Rc4InPlace(key, keyLength, data, length);
}

// RC4 20 times, with every key byte XOR 19, then 18, ... down to 0.
void Rc4Twenty(const uint8_t *key, int keyLength, uint8_t *data, int length) {
    uint8_t round[16];
    for (int i = 19; i >= 0; --i) {
        for (int j = 0; j < keyLength; ++j) round[j] = static_cast<uint8_t>(key[j] ^ i);
        Rc4(round, keyLength, data, length);
    }
}

// SHA-256 for revision 5, the iterated hash for revision 6.
void RevisionHash(int revision, const uint8_t *password, int passwordLength, const uint8_t *salt,
                  const uint8_t *userKey, uint8_t *out) {
    if (revision == 6) {
        ComputeRev6Hash(password, passwordLength, salt, userKey, out);
        return;
    }
    std::vector<uint8_t> input(password, password + passwordLength);
    input.insert(input.end(), salt, salt + 8);
    if (userKey) input.insert(input.end(), userKey, userKey + 48);
    ComputeSHA256(input.data(), int(input.size()), out);
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
        } else {
            return false;
        }
        if (s.size() - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// P as the 32 bits it stands for: some writers give it unsigned
// (4294967292 for -4), which parses as a real.
bool ReadPermissions(const PDFValue *p, int32_t *out) {
    if (p->isInt()) {
        *out = p->getInt();
        return true;
    }
    if (!p->isReal()) return false;
    const double v = p->getReal();
    if (!(v >= double(INT32_MIN) && v <= double(UINT32_MAX)) || v != double(int64_t(v))) return false;
    *out = int32_t(uint32_t(int64_t(v) & 0xffffffff));
    return true;
}

// Applies the crypt filter `name` of CF as the standard security runs it:
// V2 is RC4 and AESV2 AES-128 (both as version 2, revision 3), AESV3
// AES-256; its Length, in bytes, replaces the key length. False, with
// nothing changed, for another CFM.
bool ApplyCryptFilter(const PDFValue *cf, const char *name, int32_t *version, int32_t *revision, int32_t *algorithm,
                      int32_t *keyLength) {
    tavro::ScopedValue filterDict, cfm;
    cf->dictGetResolved(name, &filterDict);
    if (!filterDict->isDict()) return false;
    filterDict->dictGetResolved("CFM", &cfm);
    if (cfm->isName("V2") || cfm->isName("AESV2")) {
        *version = 2;
        *revision = 3;
        *algorithm = cfm->isName("V2") ? 0 : 1;
    } else if (cfm->isName("AESV3")) {
        *version = 5;
        if (*revision != 5 && *revision != 6) *revision = 6;
        *algorithm = 2;
    } else {
        return false;
    }
    tavro::ScopedValue length;
    filterDict->dictGetResolved("Length", &length);
    if (length->isInt()) *keyLength = length->getInt();
    return true;
}

// The cipher of one kind of data whose crypt filter is `name`: none for
// Identity (and CFM None), else that of its CFM; an unknown CFM keeps the
// handler's own.
int32_t CryptFilterAlgorithm(const PDFValue *cf, const char *name, int32_t handlerAlgorithm) {
    if (std::strcmp(name, "Identity") == 0) return kCryptIdentity;
    tavro::ScopedValue filterDict, cfm;
    cf->dictGetResolved(name, &filterDict);
    if (filterDict->isDict()) filterDict->dictGetResolved("CFM", &cfm);
    if (cfm->isName("None")) return kCryptIdentity;
    if (cfm->isName("V2")) return 0;
    if (cfm->isName("AESV2")) return 1;
    if (cfm->isName("AESV3")) return 2;
    return handlerAlgorithm;
}

}  // namespace

namespace tavro {

const uint8_t kStandardPasswordPad[32] = {0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e,
                                          0x56, 0xff, 0xfa, 0x01, 0x08, 0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68,
                                          0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a};

void PadStandardPassword(const uint8_t *password, int length, uint8_t *out) {
    if (length > 32) length = 32;
    if (length < 0) length = 0;
    if (length > 0) std::memcpy(out, password, size_t(length));
    std::memcpy(out + length, kStandardPasswordPad, size_t(32 - length));
}

void Rc4InPlace(const uint8_t *key, int keyLength, uint8_t *data, int length) {
    Rc4State state;
    Rc4Init(key, keyLength, state.perm);
    state.x = state.y = 0;
    Rc4CryptBuffer(&state, data, data, length);
}

DynStringList PasswordCandidates(int revision, const DynString *password) {
    DynStringList out;
    auto add = [&](const std::string &bytes) {
        for (const DynStringPtr &s : out)
            if (s->view() == bytes) return;
        out.push_back(MakeDynString(std::string_view(bytes)));
    };
    const std::string raw = password ? password->toStdString() : std::string();
    if (IsValidUtf8(raw)) {
        if (revision >= 5) {
            char *prepared = nullptr;
            if (stringprep_profile(raw.c_str(), &prepared, "SASLprep", Stringprep_profile_flags(0)) == STRINGPREP_OK &&
                prepared) {
                std::string p(prepared);
                if (p.size() > size_t(kMaxUtf8Password)) p.resize(size_t(kMaxUtf8Password));
                add(p);
            }
            free(prepared);
        } else {
            std::u16string wide = plat::Utf8ToUtf16(raw);
            if (IsPDFDocEncodable(wide.data(), int(wide.size()))) {
                std::string doc;
                for (char16_t c : wide) doc.push_back(static_cast<char>(EncodePDFDocChar(c)));
                add(doc);
            }
        }
    }
    add(raw);
    return out;
}

}  // namespace tavro

// ---------------------------------------------------------------------------
// The password checks

void ComputeRev6Hash(const uint8_t *password, int passwordLength, const uint8_t *salt, const uint8_t *userKey,
                     uint8_t *out) {
    if (passwordLength > kMaxUtf8Password) passwordLength = kMaxUtf8Password;
    if (passwordLength < 0) passwordLength = 0;
    const int userLength = userKey ? 48 : 0;
    uint8_t k[64];
    int kLength = 32;
    {
        std::vector<uint8_t> input(password, password + passwordLength);
        input.insert(input.end(), salt, salt + 8);
        if (userKey) input.insert(input.end(), userKey, userKey + 48);
        ComputeSHA256(input.data(), int(input.size()), k);
    }
    std::vector<uint8_t> k1;
    std::vector<uint8_t> e;
    for (int round = 1;; ++round) {
        const int unit = passwordLength + kLength + userLength;
        k1.resize(size_t(unit) * 64);
        for (int i = 0; i < 64; ++i) {
            uint8_t *p = k1.data() + size_t(i) * size_t(unit);
            if (passwordLength) std::memcpy(p, password, size_t(passwordLength));
            std::memcpy(p + passwordLength, k, size_t(kLength));
            if (userKey) std::memcpy(p + passwordLength + kLength, userKey, 48);
        }
        e.resize(k1.size());
        uint8_t chain[16];
        std::memcpy(chain, k + 16, 16);
        tavro::Aes128CbcEncrypt(k, chain, k1.data(), int(k1.size()), e.data());
        int sum = 0;
        for (int i = 0; i < 16; ++i) sum += e[size_t(i)];
        switch (sum % 3) {
            case 0:
                ComputeSHA256(e.data(), int(e.size()), k);
                kLength = 32;
                break;
            case 1:
                ComputeSHA384(e.data(), int(e.size()), k);
                kLength = 48;
                break;
            default:
                ComputeSHA512(e.data(), int(e.size()), k);
                kLength = 64;
                break;
        }
        if (round >= 64 && int(e.back()) <= round - 32) break;
    }
    std::memcpy(out, k, 32);
}

bool CheckUserPasswordRC4(int revision, int keyLength, const DynString *ownerKey, const DynString *userKey,
                          int32_t permissions, const DynString *fileId, const uint8_t *password, int passwordLength,
                          uint8_t *fileKey, bool encryptMetadata) {
    if (keyLength < 1 || keyLength > 16 || ownerKey->getLength() < 32 || userKey->getLength() < 32) return false;
    std::vector<uint8_t> input(32);
    PadPassword(password, passwordLength, input.data());
    input.insert(input.end(), Bytes(ownerKey), Bytes(ownerKey) + 32);
    const uint32_t p = static_cast<uint32_t>(permissions);
    for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(p >> (8 * i)));
    if (fileId) input.insert(input.end(), Bytes(fileId), Bytes(fileId) + fileId->getLength());
    if (!encryptMetadata) input.insert(input.end(), 4, 0xff);
    uint8_t digest[16];
    MD5Digest(input.data(), int(input.size()), digest);
    if (revision == 3) {
        for (int i = 0; i < 50; ++i) MD5Digest(digest, keyLength, digest);
    }
    std::memcpy(fileKey, digest, size_t(keyLength));

    uint8_t check[32];
    std::memcpy(check, Bytes(userKey), 32);
    if (revision == 2) {
        Rc4(fileKey, keyLength, check, 32);
        return std::memcmp(check, kPasswordPad, 32) == 0;
    }
    if (revision == 3) {
        Rc4Twenty(fileKey, keyLength, check, 32);
        std::vector<uint8_t> expectInput(kPasswordPad, kPasswordPad + 32);
        if (fileId) expectInput.insert(expectInput.end(), Bytes(fileId), Bytes(fileId) + fileId->getLength());
        uint8_t expect[16];
        MD5Digest(expectInput.data(), int(expectInput.size()), expect);
        return std::memcmp(check, expect, 16) == 0;
    }
    return false;
}

bool CheckStandardPasswords(int revision, int keyLength, const DynString *ownerKey, const DynString *userKey,
                            const DynString *ownerEncKey, const DynString *userEncKey, int32_t permissions,
                            const DynString *fileId, const DynString *ownerPassword, const DynString *userPassword,
                            uint8_t *fileKey, bool encryptMetadata, int32_t *ownerOk) {
    *ownerOk = 0;
    if (!ownerKey || !userKey) return false;
    if (revision == 2 || revision == 3) {
        if (keyLength < 1 || keyLength > 16 || ownerKey->getLength() < 32) return false;
        if (ownerPassword) {
            uint8_t padded[32];
            PadPassword(Bytes(ownerPassword), ownerPassword->getLength(), padded);
            uint8_t key[16];
            MD5Digest(padded, 32, key);
            if (revision == 3) {
                for (int i = 0; i < 50; ++i) MD5Digest(key, 16, key);
            }
            uint8_t candidate[32];
            std::memcpy(candidate, Bytes(ownerKey), 32);
            if (revision == 2) {
                Rc4(key, keyLength, candidate, 32);
            } else {
                Rc4Twenty(key, keyLength, candidate, 32);
            }
            if (CheckUserPasswordRC4(revision, keyLength, ownerKey, userKey, permissions, fileId, candidate, 32,
                                     fileKey, encryptMetadata)) {
                *ownerOk = 1;
                return true;
            }
        }
        const uint8_t *user = userPassword ? Bytes(userPassword) : nullptr;
        const int userLength = userPassword ? userPassword->getLength() : 0;
        return CheckUserPasswordRC4(revision, keyLength, ownerKey, userKey, permissions, fileId, user, userLength,
                                    fileKey, encryptMetadata);
    }
    if (revision == 5 || revision == 6) {
        if (ownerKey->getLength() < 48 || userKey->getLength() < 48 || !ownerEncKey || !userEncKey ||
            ownerEncKey->getLength() != 32 || userEncKey->getLength() != 32)
            return false;
        const uint8_t *o = Bytes(ownerKey);
        const uint8_t *u = Bytes(userKey);
        uint8_t hash[32];
        uint8_t chain[16];
        if (ownerPassword) {
            const int n = ownerPassword->getLength() > kMaxUtf8Password ? kMaxUtf8Password : ownerPassword->getLength();
            RevisionHash(revision, Bytes(ownerPassword), n, o + 32, u, hash);
            if (std::memcmp(hash, o, 32) == 0) {
                RevisionHash(revision, Bytes(ownerPassword), n, o + 40, u, hash);
                std::memset(chain, 0, sizeof chain);
                tavro::Aes256CbcDecrypt(hash, chain, Bytes(ownerEncKey), 32, fileKey);
                *ownerOk = 1;
                return true;
            }
        }
        const uint8_t *user = userPassword ? Bytes(userPassword) : reinterpret_cast<const uint8_t *>("");
        int n = userPassword ? userPassword->getLength() : 0;
        if (n > kMaxUtf8Password) n = kMaxUtf8Password;
        RevisionHash(revision, user, n, u + 32, nullptr, hash);
        if (std::memcmp(hash, u, 32) != 0) return false;
        RevisionHash(revision, user, n, u + 40, nullptr, hash);
        std::memset(chain, 0, sizeof chain);
        tavro::Aes256CbcDecrypt(hash, chain, Bytes(userEncKey), 32, fileKey);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// SecurityHandler

std::unique_ptr<SecurityHandler> SecurityHandler::create(tavro::SecuredDocument *document,
                                                         const PDFValue *encryptDict) {
    tavro::ScopedValue filter;
    if (encryptDict && encryptDict->isDict()) encryptDict->dictGetResolved("Filter", &filter);
    if (!filter->isName()) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid 'Filter' entry in encryption dictionary");
        return nullptr;
    }
    if (!filter->isName("Standard")) {
        EmitEngineError(errSyntaxError, -1, "Couldn't find the '{0:s}' security handler", filter->getName());
        return nullptr;
    }
    std::unique_ptr<SecurityHandler> handler = std::make_unique<StandardSecurityHandler>(document, encryptDict);
    handler->filterName = tavro::MakeDynString(filter->getName());
    return handler;
}

SecurityHandler::SecurityHandler(tavro::SecuredDocument *doc) : document(doc) {}

SecurityHandler::~SecurityHandler() = default;

void SecurityHandler::setErrorText(DynString *text) { errorText.reset(text); }

bool SecurityHandler::authenticate(const DynString *ownerPassword, const DynString *userPassword) {
    // No password can open a document whose dictionary the handler cannot
    // use: the error text set at construction says why.
    if (!isUsable()) return false;
    std::unique_ptr<tavro::PasswordCredentials> credentials;
    if (ownerPassword || userPassword) credentials = makeAuthData(ownerPassword, userPassword);
    bool ok = authorize(credentials.get());
    if (credentials) freeAuthData(std::move(credentials));
    for (int i = 0; !ok && i < kMaxPasswordPrompts; ++i) {
        credentials = getAuthData();
        if (!credentials) break;
        ok = authorize(credentials.get());
        freeAuthData(std::move(credentials));
    }
    if (!ok) EmitEngineError(errCommandLine, -1, "Incorrect password");
    return ok;
}

bool SecurityHandler::docOwnerAccess() {
    XRefTable *xref = document ? document->getXRef() : nullptr;
    return xref && xref->getOwnerPasswordOk();
}

int32_t SecurityHandler::docPermissionFlags() {
    XRefTable *xref = document ? document->getXRef() : nullptr;
    return xref ? xref->getPermissionFlags() : 0;
}

int SecurityHandler::onPrintBegin(void *, const char16_t *, int, int, const int *, int, int) { return mayPrint(); }
int SecurityHandler::onPrintEnd(const char16_t *, int, int, const int *, int, int) { return mayPrint(); }
bool SecurityHandler::mayPrint() { return docOwnerAccess() || (docPermissionFlags() & 0x4); }
bool SecurityHandler::mayModify() { return docOwnerAccess() || (docPermissionFlags() & 0x8); }
bool SecurityHandler::mayCopy() { return docOwnerAccess() || (docPermissionFlags() & 0x10); }
bool SecurityHandler::mayAnnotate() { return docOwnerAccess() || (docPermissionFlags() & 0x20); }
bool SecurityHandler::mayFillForms() { return docOwnerAccess() || (docPermissionFlags() & 0x120); }
bool SecurityHandler::mayAssemble() { return docOwnerAccess() || (docPermissionFlags() & 0x400); }

// ---------------------------------------------------------------------------
// StandardSecurityHandler

StandardSecurityHandler::StandardSecurityHandler(tavro::SecuredDocument *doc, const PDFValue *encryptDict)
    : SecurityHandler(doc) {
    tavro::ScopedValue v, r, length, o, u, oe, ue, p, subFilter, id;
    encryptDict->dictGetResolved("V", &v);
    encryptDict->dictGetResolved("R", &r);
    encryptDict->dictGetResolved("Length", &length);
    encryptDict->dictGetResolved("O", &o);
    encryptDict->dictGetResolved("U", &u);
    encryptDict->dictGetResolved("OE", &oe);
    encryptDict->dictGetResolved("UE", &ue);
    encryptDict->dictGetResolved("P", &p);
    encryptDict->dictGetResolved("SubFilter", &subFilter);
    XRefTable *xref = doc ? doc->getXRef() : nullptr;
    if (xref && xref->getTrailerDict()->isDict()) xref->getTrailerDict()->dictGetResolved("ID", &id);

    displayName.reset(LoadResourceGString(kResStandardSecurity));
    detailText = std::make_unique<DynString>();

    int32_t permissions = 0;
    if (!v->isInt() || !r->isInt() || !ReadPermissions(&p.get(), &permissions) || !o->isString() || !u->isString()) {
        EmitEngineError(errSyntaxError, -1, "Weird encryption info");
        errorCode = -1;
        setErrorText(LoadResourceGString(kResBadSecurityInfo));
        return;
    }
    const int rawRevision = r->getInt();
    const int oLength = o->getString()->getLength();
    const int uLength = u->getString()->getLength();
    const bool lengthsOk =
        (rawRevision <= 4 && oLength == 32 && uLength == 32) ||
        ((rawRevision == 5 || rawRevision == 6) && oLength >= 48 && uLength >= 48 && oe->isString() &&
         oe->getString()->getLength() == 32 && ue->isString() && ue->getString()->getLength() == 32);
    if (!lengthsOk) {
        EmitEngineError(errSyntaxError, -1, "Invalid encryption key length");
        // Kept with a reason so that the application can say why the
        // document does not open.
        errorCode = -1;
        setErrorText(LoadResourceGString(kResBadSecurityInfo));
        return;
    }

    version = v->getInt();
    revision = rawRevision;
    algorithm = 0;
    keyLength = (revision == 2 || !length->isInt()) ? 5 : length->getInt() / 8;
    encryptMetadata = 1;

    if ((version == 4 || version == 5) && revision >= 4 && revision <= 6) {
        tavro::ScopedValue cf, stmF, strF, eff;
        encryptDict->dictGetResolved("CF", &cf);
        encryptDict->dictGetResolved("StmF", &stmF);
        encryptDict->dictGetResolved("StrF", &strF);
        encryptDict->dictGetResolved("EFF", &eff);
        if (cf->isDict() && stmF->isName() && strF->isName()) {
            // Embedded files use the streams' filter unless EFF names one.
            const char *effName = eff->isName() ? eff->getName() : stmF->getName();
            const bool same = std::strcmp(stmF->getName(), strF->getName()) == 0;
            const bool identity = std::strcmp(stmF->getName(), "Identity") == 0;
            if (same && identity && std::strcmp(effName, "Identity") == 0) {
                version = -1;
                revision = -1;
            } else {
                // The first filter that enciphers sets the cipher and the key;
                // each kind of data then keeps its own filter's cipher.
                const char *primary = !identity                                       ? stmF->getName()
                                      : std::strcmp(strF->getName(), "Identity") != 0 ? strF->getName()
                                                                                      : effName;
                ApplyCryptFilter(&cf.get(), primary, &version, &revision, &algorithm, &keyLength);
                stringAlgorithm = CryptFilterAlgorithm(&cf.get(), strF->getName(), algorithm);
                streamAlgorithm = CryptFilterAlgorithm(&cf.get(), stmF->getName(), algorithm);
                embeddedFileAlgorithm = CryptFilterAlgorithm(&cf.get(), effName, algorithm);
            }
        }
        tavro::ScopedValue metadata;
        encryptDict->dictGetResolved("EncryptMetadata", &metadata);
        if (metadata->isBool()) encryptMetadata = metadata->getBool() ? 1 : 0;
    }

    permissionFlags = permissions;
    ownerKey = tavro::CopyDynString(o->getString());
    userKey = tavro::CopyDynString(u->getString());

    if ((version == 1 || version == 2) && (revision == 2 || revision == 3)) {
        tavro::ScopedValue first;
        if (id->isArray() && id->arrayGetLength() > 0) id->arrayGetResolved(0, &first);
        if (first->isString())
            fileId.reset(DynString::copy(first->getString()));
        else
            fileId = std::make_unique<DynString>();
        if (keyLength > 16 || keyLength <= 0) keyLength = 16;
        usable = 1;
    } else if (version == 5 && (revision == 5 || revision == 6)) {
        // A revision 4 dictionary can reach here through an AESV3 crypt
        // filter without the keys of revision 6.
        if (oLength < 48 || uLength < 48 || !oe->isString() || oe->getString()->getLength() != 32 || !ue->isString() ||
            ue->getString()->getLength() != 32) {
            EmitEngineError(errSyntaxError, -1, "Invalid encryption key length");
            errorCode = -1;
            setErrorText(LoadResourceGString(kResBadSecurityInfo));
            return;
        }
        ownerEncKey = tavro::CopyDynString(oe->getString());
        userEncKey = tavro::CopyDynString(ue->getString());
        fileId = std::make_unique<DynString>();
        if (keyLength > 32 || keyLength <= 0) keyLength = 32;
        usable = 1;
    } else if (version != -1 || revision != -1) {
        EmitEngineError(errUnimplemented, -1, "Unsupported version/revision ({0:d}/{1:d}) of Standard security handler",
                        version, revision);
        errorCode = -1;
        setErrorText(FormatResourceGString(kResUnsupportedRevision, version, revision));
    }
    if (usable && subFilter->isName()) subFilterName = tavro::MakeDynString(subFilter->getName());
}

StandardSecurityHandler::~StandardSecurityHandler() = default;

std::unique_ptr<tavro::PasswordCredentials> StandardSecurityHandler::makeAuthData(const DynString *ownerPassword,
                                                                                  const DynString *userPassword) {
    auto credentials = std::make_unique<tavro::PasswordCredentials>();
    credentials->ownerPassword = ownerPassword ? tavro::CopyDynString(ownerPassword) : nullptr;
    credentials->userPassword = userPassword ? tavro::CopyDynString(userPassword) : nullptr;
    return credentials;
}

std::unique_ptr<tavro::PasswordCredentials> StandardSecurityHandler::getAuthData() {
    const DynString *name = document ? document->getFileName() : nullptr;
    std::string typed;
    if (!PromptDocumentPassword(name ? name->getCString() : nullptr, &typed)) return nullptr;
    auto credentials = std::make_unique<tavro::PasswordCredentials>();
    credentials->ownerPassword = tavro::MakeDynString(std::string_view(typed));
    credentials->userPassword = tavro::MakeDynString(std::string_view(typed));
    return credentials;
}

// The credentials' strings go with them.
void StandardSecurityHandler::freeAuthData(std::unique_ptr<tavro::PasswordCredentials> credentials) {}

bool StandardSecurityHandler::authorize(tavro::PasswordCredentials *credentials) {
    if (!usable) return false;
    tavro::DynStringList owners, users;
    if (credentials && credentials->ownerPassword)
        owners = tavro::PasswordCandidates(revision, credentials->ownerPassword.get());
    if (credentials && credentials->userPassword)
        users = tavro::PasswordCandidates(revision, credentials->userPassword.get());
    const int ownerCount = int(owners.size()), userCount = int(users.size());
    // Each encoded form of the typed text is tried in turn.
    const int tries = std::max(1, std::max(ownerCount, userCount));
    bool ok = false;
    for (int i = 0; !ok && i < tries; ++i) {
        const DynString *owner = ownerCount ? owners[size_t(std::min(i, ownerCount - 1))].get() : nullptr;
        const DynString *user = userCount ? users[size_t(std::min(i, userCount - 1))].get() : nullptr;
        ok = CheckStandardPasswords(revision, keyLength, ownerKey.get(), userKey.get(), ownerEncKey.get(),
                                    userEncKey.get(), permissionFlags, fileId.get(), owner, user, fileKey,
                                    encryptMetadata != 0, &ownerFlag);
    }
    if (!ok) return false;
    // Which passwords are set: the empty ones tried on their own. Only the
    // owner check counts for the owner, so an empty user password does not
    // grant owner access.
    uint8_t scratch[32];
    int32_t emptyOwner = 0, ignored = 0;
    DynString empty;
    const bool ownerEmpty = CheckStandardPasswords(revision, keyLength, ownerKey.get(), userKey.get(),
                                                   ownerEncKey.get(), userEncKey.get(), permissionFlags, fileId.get(),
                                                   &empty, nullptr, scratch, encryptMetadata != 0, &emptyOwner) &&
                            emptyOwner;
    const bool userEmpty =
        CheckStandardPasswords(revision, keyLength, ownerKey.get(), userKey.get(), ownerEncKey.get(), userEncKey.get(),
                               permissionFlags, fileId.get(), nullptr, &empty, scratch, encryptMetadata != 0, &ignored);
    permissionsPasswordSet = ownerEmpty ? 0 : 1;
    openPasswordSet = userEmpty ? 0 : 1;
    // An empty owner password grants owner access.
    if (credentials && !ownerFlag && ownerEmpty) ownerFlag = 1;
    return true;
}

bool StandardSecurityHandler::mayFillForms() {
    return ownerFlag || mayAnnotate() || (revision >= 3 && (permissionFlags & 0x100));
}

bool StandardSecurityHandler::mayAssemble() { return ownerFlag || (revision >= 3 && (permissionFlags & 0x400)); }
