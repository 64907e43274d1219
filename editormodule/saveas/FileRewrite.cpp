// Each rewrite opens its own engine document over the file and binds a
// whole-document writer to it, so the open book and its file stay as they
// were until the writer renames the finished target into place.
#include "editormodule/saveas/FileRewrite.h"

#include <memory>
#include <vector>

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

// The prefix of the application's own PieceInfo keys.
constexpr const char *kOwnPieceInfoPrefix = "Tavro";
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

std::unique_ptr<EngineDocument> OpenSource(const std::string &path, const std::string &password) {
    const DynStringPtr pw = password.empty() ? nullptr : MakeDynString(password.c_str());
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
    if (!doc->isOk()) return nullptr;
    return doc;
}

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

int Write(XTavroWriter &writer, const std::string &target) {
    return writer.WriteToFile(target.c_str()) == xwOk ? kRewriteDone : kRewriteWriteFailed;
}

// Keeps only the application's keys of a PieceInfo dictionary held in
// the entry of parent (an object the writer will write); the entry goes
// when none is the application's.
void StripPieceInfo(XTavroWriter &writer, PDFDict *parent) {
    PDFDictEntry *entry = parent->findEntry("PieceInfo");
    if (!entry) return;
    PDFDict *info = nullptr;
    if (entry->value.isRef()) {
        XPDObj *obj = writer.EditObject(entry->value.getRefNum(), entry->value.getRefGen());
        if (obj && obj->value.isDict()) info = obj->value.getDict();
    } else if (entry->value.isDict()) {
        info = entry->value.getDict();
    }
    if (!info) {
        parent->remove("PieceInfo");
        return;
    }
    std::vector<std::string> foreign;
    bool own = false;
    for (int i = info->getLength() - 1; i >= 0; --i) {
        const std::string key = info->getKey(i);
        if (key.rfind(kOwnPieceInfoPrefix, 0) == 0)
            own = true;
        else
            foreign.push_back(key);
    }
    if (!own) {
        parent->remove("PieceInfo");
        return;
    }
    for (const std::string &key : foreign) info->remove(key.c_str());
}

PDFDict *EditedDict(XTavroWriter &writer, int32_t num, int32_t gen) {
    XPDObj *obj = writer.EditObject(num, gen);
    return obj && obj->value.isDict() ? obj->value.getDict() : nullptr;
}

// Other programs' private data and page-level XMP metadata out of the
// catalog and the pages; the catalog's own Metadata stays.
void StripPrivateData(XTavroWriter &writer, EngineDocument &doc) {
    XRefTable *xref = doc.getXRef();
    ScopedValue catalog;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (catalog->isDict() && catalog->getDict()->hasKey("PieceInfo")) {
        if (PDFDict *edited = EditedDict(writer, xref->getRootNum(), xref->getRootGen()))
            StripPieceInfo(writer, edited);
    }
    // The engine's page count (bounded by the page tree it read).
    const int pages = doc.getPageCount();
    for (int p = 1; p <= pages; ++p) {
        const ObjRef *ref = doc.getCatalog()->getPageRef(p);
        if (!ref) continue;
        ScopedValue page, metadata;
        xref->fetch(ref->num, ref->gen, &page);
        if (!page->isDict()) continue;
        const bool hasMetadata = page->dictGetResolved("Metadata", &metadata)->isStream();
        if (!hasMetadata && !page->getDict()->hasKey("PieceInfo")) continue;
        PDFDict *edited = EditedDict(writer, ref->num, ref->gen);
        if (!edited) continue;
        if (hasMetadata) edited->remove("Metadata");
        StripPieceInfo(writer, edited);
    }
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
    std::unique_ptr<EngineDocument> doc = OpenSource(source, password);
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
    return Write(writer, target);
}

int SaveDecryptedFile(const std::string &source, const std::string &password, const std::string &target) {
    std::unique_ptr<EngineDocument> doc = OpenSource(source, password);
    if (!doc) return kRewriteCannotOpen;
    if (!OwnerAccess(*doc)) return kRewriteNeedsOwnerPassword;
    XTavroWriter writer;
    if (writer.AttachDocument(doc.release()) != xwOk) return kRewriteCannotOpen;
    writer.RemoveSecurity();
    return Write(writer, target);
}

int SaveCompactedFile(const std::string &source, const std::string &target) {
    std::unique_ptr<EngineDocument> doc = OpenSource(source, {});
    if (!doc) return kRewriteCannotOpen;
    if (doc->getXRef()->isEncrypted()) return kRewriteEncrypted;
    EngineDocument *bound = doc.get();
    XTavroWriter writer;
    if (writer.AttachDocument(doc.release()) != xwOk) return kRewriteCannotOpen;
    writer.compact = true;
    writer.useXRefStream = true;
    writer.useObjectStreams = true;
    writer.renumber = false;
    StripPrivateData(writer, *bound);
    return Write(writer, target);
}

}  // namespace tavro
