// Compaction opens its own engine document over the file and binds a
// whole-document writer to it, so the open book and its file stay as they
// were until the writer renames the finished target into place.
#include "book/BookCompaction.h"

#include <memory>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"

namespace tavro {

namespace {

// The prefix of the application's own PieceInfo keys.
constexpr const char *kOwnPieceInfoPrefix = "Tavro";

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

std::unique_ptr<EngineDocument> OpenRewriteSource(const std::string &path, const std::string &password) {
    const DynStringPtr pw = password.empty() ? nullptr : MakeDynString(password.c_str());
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
    if (!doc->isOk()) return nullptr;
    return doc;
}

int WriteRewrite(XTavroWriter &writer, const std::string &target) {
    return writer.WriteToFile(target.c_str()) == xwOk ? kRewriteDone : kRewriteWriteFailed;
}

int SaveCompactedFile(const std::string &source, const std::string &target) {
    std::unique_ptr<EngineDocument> doc = OpenRewriteSource(source, {});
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
    return WriteRewrite(writer, target);
}

}  // namespace tavro
