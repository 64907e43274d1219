#pragma once
// Security handlers of encrypted documents: the abstract handler that the
// engine document creates from the trailer's Encrypt dictionary, and the
// standard password security (RC4, AES-128, AES-256).
#include <cstdint>
#include <memory>

#include "core/DynStringPtr.h"

class PDFValue;
class XRefTable;

namespace tavro {

// What a security handler reads of the document it belongs to; the engine
// document implements it (tests use a small stand-in).
class SecuredDocument {
public:
    virtual ~SecuredDocument() = default;
    virtual XRefTable *getXRef() = 0;
    // The document's file as a UTF-8 path, or null.
    virtual const DynString *getFileName() = 0;
};

// Passwords handed to SecurityHandler::authorize; either may be null.
struct PasswordCredentials {
    DynStringPtr ownerPassword;
    DynStringPtr userPassword;
};

}  // namespace tavro

class SecurityHandler {
public:
    // A handler for the dictionary's Filter, or null (reported).
    static std::unique_ptr<SecurityHandler> create(tavro::SecuredDocument *document, const PDFValue *encryptDict);

    explicit SecurityHandler(tavro::SecuredDocument *document);
    virtual ~SecurityHandler();
    SecurityHandler(const SecurityHandler &) = delete;
    SecurityHandler &operator=(const SecurityHandler &) = delete;

    // Tries the given passwords, then asks the user up to three times.
    // A handler that cannot work at all fails at once without asking.
    bool authenticate(const DynString *ownerPassword, const DynString *userPassword);

    virtual bool isUnencrypted() { return false; }
    // False when the encryption dictionary could not be used: no password
    // can open the document, so authenticate does not prompt.
    virtual bool isUsable() { return true; }
    virtual std::unique_ptr<tavro::PasswordCredentials> makeAuthData(const DynString *ownerPassword,
                                                                     const DynString *userPassword) = 0;
    virtual std::unique_ptr<tavro::PasswordCredentials> getAuthData() = 0;
    virtual void freeAuthData(std::unique_ptr<tavro::PasswordCredentials> credentials) = 0;
    virtual bool authorize(tavro::PasswordCredentials *credentials) = 0;
    virtual int32_t getPermissionFlags() = 0;
    virtual int32_t getOwnerPasswordOk() = 0;
    virtual const uint8_t *getFileKey() = 0;
    virtual int32_t getFileKeyLength() = 0;
    virtual int32_t getEncVersion() = 0;
    virtual int32_t getEncAlgorithm() = 0;
    // The ciphers of strings, streams and embedded files when their crypt
    // filters differ (kCryptIdentity: plain); by default all use the
    // handler's algorithm.
    virtual void getCryptAlgorithms(int32_t *strings, int32_t *streams, int32_t *embeddedFiles) {
        *strings = *streams = *embeddedFiles = getEncAlgorithm();
    }
    // False when metadata streams are stored in the clear.
    virtual bool getEncryptMetadata() const { return true; }

    // Print hooks: the page-list text, first and last page, the range list
    // and its count, and the copies of the print request.
    virtual int onPrintBegin(void *document, const char16_t *pageList, int firstPage, int lastPage, const int *ranges,
                             int rangeCount, int copies);
    virtual int onPrintEnd(const char16_t *pageList, int firstPage, int lastPage, const int *ranges, int rangeCount,
                           int copies);
    virtual bool mayPrint();
    virtual bool mayModify();
    virtual bool mayCopy();
    virtual bool mayAnnotate();
    virtual bool mayFillForms();
    virtual bool mayAssemble();
    virtual bool maySave() { return true; }
    virtual bool extraPermission1() { return true; }
    virtual bool extraPermission2() { return true; }
    virtual bool mayEditAnnots() { return mayAnnotate(); }
    virtual bool mayViewPage(int page) { return true; }
    virtual bool extraQuery1(int value) { return false; }
    virtual bool extraQuery2(int value) { return false; }
    virtual int extraQuery3(int a, int b, int c, int d) { return 0; }

    tavro::SecuredDocument *getDocument() const { return document; }
    int32_t getErrorCode() const { return errorCode; }
    // User-facing texts in UTF-16BE with the FE FF mark, or null.
    const DynString *getErrorText() const { return errorText.get(); }
    const DynString *getDisplayName() const { return displayName.get(); }
    const DynString *getDetailText() const { return detailText.get(); }
    const DynString *getFilterName() const { return filterName.get(); }
    const DynString *getSubFilterName() const { return subFilterName.get(); }

protected:
    // Owner access and P bits as the document's table holds them.
    bool docOwnerAccess();
    int32_t docPermissionFlags();
    void setErrorText(DynString *text);

    tavro::SecuredDocument *document;
    int32_t errorCode = 0;
    tavro::DynStringPtr errorText;
    tavro::DynStringPtr displayName;
    std::unique_ptr<DynString> detailText;
    tavro::DynStringPtr filterName;
    tavro::DynStringPtr subFilterName;
};

class StandardSecurityHandler : public SecurityHandler {
public:
    StandardSecurityHandler(tavro::SecuredDocument *document, const PDFValue *encryptDict);
    ~StandardSecurityHandler() override;

    bool isUnencrypted() override { return version == -1 && revision == -1; }
    bool isUsable() override { return usable != 0; }
    std::unique_ptr<tavro::PasswordCredentials> makeAuthData(const DynString *ownerPassword,
                                                             const DynString *userPassword) override;
    std::unique_ptr<tavro::PasswordCredentials> getAuthData() override;
    void freeAuthData(std::unique_ptr<tavro::PasswordCredentials> credentials) override;
    bool authorize(tavro::PasswordCredentials *credentials) override;
    int32_t getPermissionFlags() override { return permissionFlags; }
    int32_t getOwnerPasswordOk() override { return ownerFlag; }
    const uint8_t *getFileKey() override { return fileKey; }
    int32_t getFileKeyLength() override { return keyLength; }
    int32_t getEncVersion() override { return version; }
    int32_t getEncAlgorithm() override { return algorithm; }
    bool mayFillForms() override;
    bool mayAssemble() override;
    void getCryptAlgorithms(int32_t *strings, int32_t *streams, int32_t *embeddedFiles) override {
        *strings = stringAlgorithm == kSameCipher ? algorithm : stringAlgorithm;
        *streams = streamAlgorithm == kSameCipher ? algorithm : streamAlgorithm;
        *embeddedFiles = embeddedFileAlgorithm == kSameCipher ? algorithm : embeddedFileAlgorithm;
    }

    int32_t getEncRevision() const { return revision; }
    // What the last successful authorisation found: whether the empty user
    // password fails (opening needs a password) and whether the empty owner
    // password fails (a permissions password is set).
    bool getOpenPasswordSet() const { return openPasswordSet != 0; }
    bool getPermissionsPasswordSet() const { return permissionsPasswordSet != 0; }
    bool getEncryptMetadata() const override { return encryptMetadata != 0; }

private:
    int32_t permissionFlags = 0;
    int32_t ownerFlag = 0;
    uint8_t fileKey[32] = {};
    int32_t keyLength = 0;
    int32_t version = 0;
    int32_t revision = 0;
    int32_t algorithm = 0;
    int32_t encryptMetadata = 1;
    // Ciphers of the kinds of data whose crypt filters differ from the
    // handler's (kCryptIdentity: plain).
    static constexpr int32_t kSameCipher = -2;
    int32_t stringAlgorithm = kSameCipher;
    int32_t streamAlgorithm = kSameCipher;
    int32_t embeddedFileAlgorithm = kSameCipher;
    tavro::DynStringPtr ownerKey;     // O
    tavro::DynStringPtr userKey;      // U
    tavro::DynStringPtr ownerEncKey;  // OE
    tavro::DynStringPtr userEncKey;   // UE
    std::unique_ptr<DynString> fileId;
    int32_t usable = 0;
    int32_t openPasswordSet = 0;
    int32_t permissionsPasswordSet = 0;
};

// The password checks of the standard security. Passwords are the bytes
// to use (already encoded for the revision); null means none. On success
// fileKey holds keyLength bytes of the file key (32 for revisions 5 and 6)
// and ownerOk tells whether the owner password matched.
bool CheckStandardPasswords(int revision, int keyLength, const DynString *ownerKey, const DynString *userKey,
                            const DynString *ownerEncKey, const DynString *userEncKey, int32_t permissions,
                            const DynString *fileId, const DynString *ownerPassword, const DynString *userPassword,
                            uint8_t *fileKey, bool encryptMetadata, int32_t *ownerOk);
bool CheckUserPasswordRC4(int revision, int keyLength, const DynString *ownerKey, const DynString *userKey,
                          int32_t permissions, const DynString *fileId, const uint8_t *password, int passwordLength,
                          uint8_t *fileKey, bool encryptMetadata);
// The revision 6 hash of a password with an 8-byte salt and, for the owner
// checks, the first 48 bytes of U; writes 32 bytes.
void ComputeRev6Hash(const uint8_t *password, int passwordLength, const uint8_t *salt, const uint8_t *userKey,
                     uint8_t *out);

namespace tavro {
// The 32-byte padding string of the standard security (the writer computes
// the same entries).
extern const uint8_t kStandardPasswordPad[32];
// The first 32 bytes of the password, completed with the padding string.
void PadStandardPassword(const uint8_t *password, int length, uint8_t *out);
// RC4 over data in place, with a fresh key schedule.
void Rc4InPlace(const uint8_t *key, int keyLength, uint8_t *data, int length);
// The byte forms of a typed password to try, best first: for revisions 5
// and 6 the UTF-8 text prepared with SASLprep, for the earlier revisions
// its PDFDocEncoding form; the bytes as given come last when they differ.
DynStringList PasswordCandidates(int revision, const DynString *password);
}  // namespace tavro
