// Each rewrite opens its own engine document over the file and binds a
// whole-document writer to it, so the open book and its file stay as they
// were until the writer renames the finished target into place.
#include "editormodule/saveas/FileRewrite.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/ReplacedFile.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XPDEncrypt.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"

namespace tavro {

namespace {

// Bits of P (ISO 32000-2, 7.6.4.2): reserved bits that must be set,
// accessibility extraction, and what the choices grant.
constexpr uint32_t kFixedPermissions = 0xFFFFF0C0u;
constexpr uint32_t kExtractForAccessibility = 0x200;
constexpr uint32_t kPrint = 0x4 | 0x800;
constexpr uint32_t kCopy = 0x10;
constexpr uint32_t kAnnots = 0x20 | 0x100;
constexpr int kKeyBits = 128;
// A file identifier the handler can take as it is.
constexpr int kHandlerIdBytes = 16;

bool OwnerAccess(EngineDocument &doc) {
    XRefTable *xref = doc.getXRef();
    return !xref->isEncrypted() || xref->getOwnerPasswordOk();
}

// The source trailer's identifier string i, or empty.
std::string TrailerId(EngineDocument &doc, int i) {
    ScopedValue id, s;
    const PDFValue *trailer = doc.getXRef()->getTrailerDict();
    if (!trailer->isDict() || !trailer->dictGetResolved("ID", &id)->isArray() || id->arrayGetLength() <= i) return {};
    if (!id->arrayGetResolved(i, &s)->isString()) return {};
    return std::string(s->getString()->getCString(), size_t(s->getString()->getLength()));
}

}  // namespace

int32_t SecurityPermissions(bool allowPrint, bool allowCopy, bool allowAnnots) {
    uint32_t p = kFixedPermissions | kExtractForAccessibility;
    if (allowPrint) p |= kPrint;
    if (allowCopy) p |= kCopy;
    if (allowAnnots) p |= kAnnots;
    return int32_t(p);
}

std::string CutPassword(const std::string &utf8) {
    if (utf8.size() <= kMaxPasswordBytes) return utf8;
    size_t n = kMaxPasswordBytes;
    // Back off continuation bytes (10xxxxxx) to the start of a character.
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return utf8.substr(0, n);
}

int SaveEncryptedFile(const std::string &source, const std::string &password, const std::string &target,
                      const SecurityChoice &choice) {
    const std::string open = CutPassword(choice.openPassword);
    const std::string owner = CutPassword(choice.permissionsPassword);
    if (open.empty() && owner.empty()) return kRewriteNoPassword;
    std::unique_ptr<EngineDocument> doc = OpenRewriteSource(source, password);
    if (!doc) return kRewriteCannotOpen;
    if (!OwnerAccess(*doc)) return kRewriteNeedsOwnerPassword;
    const std::string id1 = TrailerId(*doc, 0), id2 = TrailerId(*doc, 1);
    XTavroWriter writer;
    if (writer.AttachDocument(doc.release()) != xwOk) return kRewriteCannotOpen;
    auto handler = std::make_unique<XPDEncrypt>();
    const bool keepId = !choice.newIdentifier && id1.size() == size_t(kHandlerIdBytes);
    if (keepId) handler->SetFileId(reinterpret_cast<const uint8_t *>(id1.data()));
    const int algorithm = choice.level >= kSecurityAes256   ? encAES256
                          : choice.level == kSecurityAes128 ? encAES128
                                                            : encRC4;
    handler->Setup(kKeyBits, SecurityPermissions(choice.allowPrint, choice.allowCopy, choice.allowAnnots),
                   owner.c_str(), open.c_str(), algorithm, !keepId);
    const std::string fresh = handler->getFileIdHex();
    writer.InstallSecurity(std::move(handler));
    if (keepId)
        writer.SetFileIds(fresh, id2.empty() ? fresh
                                             : HexText(reinterpret_cast<const uint8_t *>(id2.data()), int(id2.size())));
    else
        writer.SetFileIds(fresh, fresh);
    return WriteRewrite(writer, target);
}

int SaveDecryptedFile(const std::string &source, const std::string &password, const std::string &target) {
    std::unique_ptr<EngineDocument> doc = OpenRewriteSource(source, password);
    if (!doc) return kRewriteCannotOpen;
    if (!OwnerAccess(*doc)) return kRewriteNeedsOwnerPassword;
    XTavroWriter writer;
    if (writer.AttachDocument(doc.release()) != xwOk) return kRewriteCannotOpen;
    writer.RemoveSecurity();
    return WriteRewrite(writer, target);
}

bool CopyFileOver(const std::string &from, const std::string &to) {
    FILE *in = fopen(from.c_str(), "rb");
    if (!in) return false;
    plat::ReplacedFile file;
    FILE *out = file.Open(to.c_str());
    bool ok = out != nullptr;
    std::vector<char> buffer(size_t(1) << 16);
    size_t n;
    while (ok && (n = fread(buffer.data(), 1, buffer.size(), in)) > 0) ok = fwrite(buffer.data(), 1, n, out) == n;
    ok = ok && !ferror(in);
    fclose(in);
    return ok && file.Commit();
}

}  // namespace tavro
