#pragma once
// The write side of the standard security handler: enciphers strings and
// streams with a document's file key (RC4, AES-128, AES-256), and sets up
// new encryption from passwords (O, U, and for AES-256 OE, UE and Perms).
#include <cstdint>

#include "core/PDFValue.h"

class CachedBlockStream;
class Stream;
class XBuffer;
class XRefTable;

enum XPDEncryptAlgorithm : int32_t { encRC4 = 0, encAES128 = 1, encAES256 = 2 };

class XPDEncrypt {
public:
    static constexpr int32_t kDefaultPermissions = -3904;

    XPDEncrypt();
    virtual ~XPDEncrypt();
    XPDEncrypt(const XPDEncrypt &) = delete;
    XPDEncrypt &operator=(const XPDEncrypt &) = delete;

    // Passwords are UTF-8 text, null or empty when not given. An empty user
    // password stays empty (the document opens without one); an empty
    // owner password becomes the user password, or a random one when both
    // are empty. AES-256 is set up as revision 6 unless revision 5 is asked
    // for with SetAes256Revision first.
    void Setup(int keyBits, int32_t permissions, const char *ownerPassword, const char *userPassword, int algorithm,
               bool makeFileId);
    void SetAes256Revision(int given) { aes256Revision = given == 5 ? 5 : 6; }
    // The file key from hex digits (at most 32 bytes).
    void SetFileKey(const char *hex, int algorithm);
    void MakeFileId();
    // Uses an existing identifier (16 bytes) instead of a new one.
    void SetFileId(const uint8_t *id);

    // Enciphers the buffer's bytes in place; gives the new count. The
    // cipher is the handler's, or with (a crypt filter's own, under the same
    // file key).
    int32_t EncryptString(XBuffer *buffer, int32_t num, int32_t gen) {
        return EncryptString(buffer, num, gen, algorithm);
    }
    int32_t EncryptString(XBuffer *buffer, int32_t num, int32_t gen, int32_t with);
    // Enciphers all of source into target; gives the target's length.
    int32_t EncryptStream(Stream *source, int32_t num, int32_t gen, CachedBlockStream *target) {
        return EncryptStream(source, num, gen, target, algorithm);
    }
    int32_t EncryptStream(Stream *source, int32_t num, int32_t gen, CachedBlockStream *target, int32_t with);

    // The encryption dictionary of a Setup, bound to xref (may be null).
    PDFValue MakeEncryptDict(XRefTable *xref) const;

    int32_t getAlgorithm() const { return algorithm; }
    int32_t getRevision() const { return revision; }
    int32_t getVersion() const { return version; }
    int32_t getPermissions() const { return permissions; }
    int getKeyLength() const { return keyLength; }
    const uint8_t *getFileKey() const { return fileKey; }
    const uint8_t *getFileId() const { return fileId; }
    const char *getFileIdHex() const { return fileIdHex; }
    const uint8_t *getOwnerEntry() const { return ownerEntry; }
    const uint8_t *getUserEntry() const { return userEntry; }

private:
    // The object key for (num, gen); gives its length.
    int objectKey(int32_t num, int32_t gen, int32_t with, uint8_t *key) const;
    void computeRc4Entries(const uint8_t *owner, int ownerLength, const uint8_t *user, int userLength);
    void computeAes256Entries(const uint8_t *owner, int ownerLength, const uint8_t *user, int userLength);
    void passwordHash(const uint8_t *password, int length, const uint8_t *salt, const uint8_t *u, uint8_t *out) const;

    int32_t algorithm = encRC4;
    int32_t revision = 3;
    int32_t version = 2;
    int32_t permissions = kDefaultPermissions;
    bool encryptMetadata = true;
    int keyLength = 16;
    uint8_t fileKey[32] = {};
    uint8_t fileId[16] = {};
    char fileIdHex[33] = {};
    uint8_t ownerEntry[48] = {};
    uint8_t userEntry[48] = {};
    uint8_t ownerEncEntry[32] = {};
    uint8_t userEncEntry[32] = {};
    uint8_t permsEntry[16] = {};
    int aes256Revision = 6;
};
