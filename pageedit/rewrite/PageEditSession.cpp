#include "pageedit/rewrite/PageEditSession.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/PrivateTempFolder.h"
#include "content/font/GfxFont.h"
#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/PDFDate.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "pageedit/PathList.h"
#include "pageedit/rewrite/CompactingWriter.h"
#include "pageedit/rewrite/FormFontPruning.h"
#include "pageedit/rewrite/RedactImage.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

namespace {

// The one-page document a blank session starts from; its cross-reference
// offsets are exact for these bytes.
const char kBlankTemplate[] =
    "%PDF-1.4\n"
    "%\xE2\xE3\xCF\xD3\r\n"
    "3 0 obj\n"
    "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595.2 841.92]/Contents 4 0 R/Resources 5 0 R>>\n"
    "endobj\n"
    "4 0 obj\n"
    "<</Length 4>>\n"
    "stream\r\n"
    "q\n"
    "Q\n"
    "\r\n"
    "endstream\n"
    "endobj\n"
    "5 0 obj\n"
    "<</ProcSet[/PDF]>>\n"
    "endobj\n"
    "2 0 obj\n"
    "<</Type/Pages/Count 1/Kids[3 0 R]>>\n"
    "endobj\n"
    "1 0 obj\n"
    "<</Type/Catalog/Pages 2 0 R>>\n"
    "endobj\n"
    "6 0 obj\n"
    "<</Creator(Tavro Maker)/ModDate(D:20110807152334+09'00')/Producer(Tavro Maker)/CreationDate(D:"
    "20110807152334+09'00')>>\n"
    "endobj\n"
    "xref\n"
    "0 7 \n"
    "0000000000 65535 f\r\n"
    "0000000255 00000 n\r\n"
    "0000000204 00000 n\r\n"
    "0000000016 00000 n\r\n"
    "0000000117 00000 n\r\n"
    "0000000170 00000 n\r\n"
    "0000000300 00000 n\r\n"
    "trailer\n"
    "<</Size 7/Info 6 0 R/Root 1 0 R/ID[<129E7ADA26A73CCDF74867B1F7C8DAA2><741C97DEFEC51326CA8366D213E6EFC3>]>>\n"
    "startxref\n"
    "434\n"
    "%%EOF\n";
constexpr int kBlankTemplateLength = sizeof kBlankTemplate - 1;
static_assert(kBlankTemplateLength == 719, "the template's offsets need its exact bytes");

// Application names of the program's own PieceInfo entries begin so.
constexpr const char *kOwnPieceInfoPrefix = "Tavro";

// Holds a document's lock for one scope.
struct DocumentLock {
    explicit DocumentLock(EngineDocument *d) : doc(d) { doc->lock(); }
    ~DocumentLock() { doc->unlock(); }
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;
    EngineDocument *doc;
};

// New objects must not take the number of an object that the file holds
// and names but its cross-reference data leaves out (a damaged table): the
// new one would replace it wherever it is named. Numbers up to the highest
// one named are used up first.
void SkipNamedNumbers(XTavroWriter *writer, XRefTable *xref) {
    int32_t highest = 0;
    for (int32_t num : tavro::ReachableObjects(xref)) highest = std::max(highest, num);
    // A damaged file can name any number; past the table's own size by a
    // margin, it names nothing real.
    constexpr int32_t kMaxSkipped = 1 << 16;
    for (int32_t skipped = 0; skipped < kMaxSkipped; ++skipped) {
        XPDObj *probe = writer->NewObject();
        const bool free = probe->srcNum > highest;
        writer->MarkDeleted(probe);
        if (free) break;
    }
}

}  // namespace

// Every object number the trailer reaches now, edits included: what a
// compacted save would keep.
std::unordered_set<int32_t> tavro::ReachableObjects(XRefTable *xref, int32_t skipNum) {
    std::unordered_set<int32_t> seen;
    std::vector<PDFValue> work;
    auto push = [&](const PDFValue &v) {
        PDFValue copy;
        v.copyTo(&copy);
        work.push_back(copy);
    };
    push(*xref->getTrailerDict());
    while (!work.empty()) {
        PDFValue v = work.back();
        work.pop_back();
        if (v.isRef()) {
            if (v.getRefNum() != skipNum && seen.insert(v.getRefNum()).second) {
                PDFValue target;
                xref->fetch(v.getRefNum(), v.getRefGen(), &target);
                work.push_back(target);
            }
        } else if (v.isArray()) {
            for (int i = 0; i < v.getArray()->getLength(); ++i) push(v.getArray()->at(i));
        } else if (v.isDict() || v.isStream()) {
            PDFDict *d = v.isDict() ? v.getDict() : v.getStream()->getDict();
            for (int i = 0; d && i < d->getLength(); ++i) push(d->getValueAt(i));
        } else if (v.isXPDObj()) {
            // A writer object made by an edit: its value is walked.
            auto *o = static_cast<XPDObj *>(v.getXPDObj());
            if (seen.insert(-o->srcNum).second) push(o->value);
        }
        v.clear();
    }
    return seen;
}

CPageEditSession::CPageEditSession(std::unique_ptr<CDocUpdateEditor> ownEditor) : CPageEditSession(ownEditor.get()) {
    ownedEditor = std::move(ownEditor);
    ownsEditor = 1;
}

CPageEditSession::CPageEditSession(CDocUpdateEditor *borrowed) : editor(borrowed) {
    writer = editor ? editor->GetWriter() : nullptr;
    document = writer ? writer->getDocument() : nullptr;
}

CPageEditSession::~CPageEditSession() {
    if (isOpen) Close();
}

std::string CPageEditSession::tempFolder() const {
    std::string folder = editor ? editor->GetTempFolder() : std::string();
    if (folder.empty()) folder = plat::ProcessTempFolder().instanceFolder();
    return folder;
}

int CPageEditSession::attachOwnDocument(std::unique_ptr<EngineDocument> doc,
                                        std::unique_ptr<XTavroIncrementalWriter> ownWriter) {
    ownWriter->SetTempFolder(tempFolder().c_str());
    if (ownWriter->AttachDocument(doc.get()) != xwOk) {
        ownWriter.reset();
        return 0;
    }
    writer = ownWriter.get();
    document = doc.release();  // the writer owns the document it attached
    editor->AttachWriter(ownWriter.get(), 0);
    ownedWriter = std::move(ownWriter);
    isOpen = 1;
    return 1;
}

int CPageEditSession::OpenExisting(const char *path) {
    if (!ownsEditor || !path || !editor || document || writer) return 0;
    const tavro::DynStringPtr folder = tavro::MakeDynString(tempFolder().c_str());
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path), nullptr, nullptr, folder.get());
    if (!doc->isOk() || doc->getXRef()->isEncrypted()) return 0;
    if (!attachOwnDocument(std::move(doc), std::make_unique<tavro::CompactingWriter>())) return 0;
    incrementalSave = 0;
    editor->RemovePieceInfo(0, CDocUpdateEditor::kUpdateRecordApp);
    return 1;
}

int CPageEditSession::OpenBlankDocument(int incremental) {
    if (!ownsEditor || !editor || document || writer) return 0;
    CachedBlockStream *stream = editor->NewTempStream(PDFValue(), 1).release();  // the document's below
    if (!stream) return 0;
    stream->write(kBlankTemplate, kBlankTemplateLength);
    const tavro::DynStringPtr folder = tavro::MakeDynString(tempFolder().c_str());
    auto doc = std::make_unique<EngineDocument>(stream, folder.get());
    // The template's identifier never reaches a saved document: without
    // one, the writer makes a fresh identifier for both strings.
    if (doc->isOk() && doc->getXRef()->getTrailerDict()->isDict())
        doc->getXRef()->getTrailerDict()->getDict()->remove("ID");
    std::unique_ptr<XTavroIncrementalWriter> own;
    if (incremental)
        own = std::make_unique<XTavroIncrementalWriter>(kBlankTemplateLength);
    else
        own = std::make_unique<tavro::CompactingWriter>();
    if (!attachOwnDocument(std::move(doc), std::move(own))) return 0;
    incrementalSave = incremental;
    const tavro::DynStringPtr now(CurrentPDFDateString());
    editor->SetInfoEntry("ModDate", now.get());
    editor->SetInfoEntry("CreationDate", now.get());
    return 1;
}

int CPageEditSession::Close() {
    if (!isOpen) {
        tempFile.clear();
        return 0;
    }
    EngineDocument *doc = document;
    document = nullptr;
    editor->DetachWriter();
    // The writer owns the document it attached.
    ownedWriter.reset();
    writer = nullptr;
    (void)doc;
    isOpen = 0;
    if (!tempFile.empty()) {
        unlink(tempFile.c_str());
        tempFile.clear();
    }
    return 1;
}

int CPageEditSession::Save(const char *path) {
    if (!editor || !document || !writer) return 0;
    if (incrementalSave) return editor->Save(path, false);
    if (!path) return 0;
    return writer->WriteToFile(path) == xwOk ? 1 : 0;
}

int CPageEditSession::SaveAs(const char *path, int renumber, int recompress, int mergeDuplicates) {
    if (!editor || !document || !path) return 0;
    // The edits so far, saved as they stand into a file of this instance's
    // private folder, made exclusively.
    tavro::DynStringPtr tempPath;
    FILE *f = tavro::CreateTempFileExclusive(tempFolder().c_str(), "_compacted_", &tempPath);
    if (!f) return 0;
    fclose(f);
    std::string temp = tempPath->getCString();
    // A bound session without edits compacts the file itself.
    XTavroIncrementalWriter *update = editor->GetWriter();
    const bool unchanged = !isOpen && update && update->CountChangedObjects() == 0 && document->getFileName();
    std::string source = unchanged ? std::string(document->getFileName()->getCString()) : temp;
    int r = 1;
    if (!unchanged) {
        DocumentLock hold(document);
        if (isOpen && !incrementalSave)
            r = writer->WriteToFile(temp.c_str()) == xwOk ? 1 : 0;
        else
            r = editor->Save(temp.c_str(), false) > 0 ? 1 : 0;
    }
    // A session of its own closes its document and reopens the saved one;
    // a bound one compacts a private reopening and leaves the viewer's
    // document alone.
    std::unique_ptr<CDocUpdateEditor> ownEditor;
    CPageEditSession *target = this;
    std::unique_ptr<CPageEditSession> compacting;
    if (r > 0 && isOpen) {
        r = Close();
        if (r > 0) r = OpenExisting(source.c_str());
    } else if (r > 0) {
        compacting = std::make_unique<CPageEditSession>(std::make_unique<CDocUpdateEditor>(tempFolder().c_str()));
        compacting->onProgress = onProgress;
        compacting->progressUser = progressUser;
        r = compacting->OpenExisting(source.c_str());
        target = compacting.get();
    }
    if (r <= 0) {
        unlink(temp.c_str());
        return r;
    }
    target->tempFile = temp;
    XTavroWriter *w = target->writer;
    w->compact = true;
    w->useXRefStream = true;
    w->useObjectStreams = true;
    w->renumber = renumber != 0;
    w->compressPlainStreams = recompress ? 1 : 0;
    CDocUpdateEditor *e = target->editor;
    e->RemovePieceInfo(0, CDocUpdateEditor::kUpdateRecordApp);
    const tavro::DynStringPtr xmp(target->document->getCatalog()->readMetadata());
    e->RemoveMetadataStreams();
    e->RemoveThumbnails();
    int ret = target->CompactObjects(w, mergeDuplicates);
    if (ret > 0) {
        e->SetInfoEntry("ModDate", tavro::DynStringPtr(CurrentPDFDateString()).get());
        if (xmp) e->UpdateXmpMetadata(xmp.get());
        if (onStatus) onStatus(statusUser, "Saving", 0);
        ret = w->WriteToFile(path) == xwOk ? 1 : 0;
    }
    return ret;
}

// ---------------------------------------------------------------------------
// First-page setters

XPDObj *CPageEditSession::editFirstPage(DocPage **page) {
    *page = tavro::LoadedPage(document, 1);
    const ObjRef *ref = document->getCatalog()->getPageRef(1);
    XPDObj *obj = *page && ref ? writer->EditObject(ref->num, ref->gen) : nullptr;
    return obj && obj->value.isDict() ? obj : nullptr;
}

int CPageEditSession::SetFirstPageBoxes(double x0, double y0, double x1, double y1) {
    if (!document || !writer || !document->isOk() || document->getPageCount() < 1) return 0;
    DocumentLock hold(document);
    DocPage *page = nullptr;
    XPDObj *obj = editFirstPage(&page);
    if (!obj) return 0;
    PageProperties *props = page->getProperties();
    const double b[4] = {x0, y0, x1, y1};
    std::copy(b, b + 4, props->mediaBox);
    obj->value.getDict()->set("MediaBox", tavro::MakeRealArray(document->getXRef(), b, 4));
    if (props->haveCropBox) {
        std::copy(b, b + 4, props->cropBox);
        obj->value.getDict()->set("CropBox", tavro::MakeRealArray(document->getXRef(), b, 4));
    }
    return 1;
}

int CPageEditSession::SetFirstPageCropBox(double x0, double y0, double x1, double y1) {
    if (!document || !writer || !document->isOk() || document->getPageCount() < 1) return 0;
    DocumentLock hold(document);
    DocPage *page = nullptr;
    XPDObj *obj = editFirstPage(&page);
    if (!obj) return 0;
    PageProperties *props = page->getProperties();
    const double *m = props->mediaBox;
    const double b[4] = {std::max(x0, m[0]), std::max(y0, m[1]), std::min(x1, m[2]), std::min(y1, m[3])};
    std::copy(b, b + 4, props->cropBox);
    props->haveCropBox = 1;
    obj->value.getDict()->set("CropBox", tavro::MakeRealArray(document->getXRef(), b, 4));
    return 1;
}

int CPageEditSession::SetFirstPageRotation(int, int angle) {
    if (!document || !writer || !document->isOk() || document->getPageCount() < 1) return 0;
    DocumentLock hold(document);
    DocPage *page = tavro::LoadedPage(document, 1);
    const ObjRef *ref = document->getCatalog()->getPageRef(1);
    if (!page || !ref) return 0;
    const int r = ((angle % 360) + 360) % 360;
    const int rotation = 90 * ((r / 90) % 4);
    if (rotation == page->getRotate()) return 1;
    XPDObj *obj = writer->EditObject(ref->num, ref->gen);
    if (!obj || !obj->value.isDict()) return 0;
    page->getProperties()->rotate = rotation;
    obj->value.getDict()->set("Rotate", tavro::IntValue(rotation));
    return 1;
}

// ---------------------------------------------------------------------------
// The content rewrite

bool CPageEditSession::MeasurePage(int pageNumber, PageCounts *counts) {
    if (!document || pageNumber < 1 || pageNumber > document->getPageCount()) return false;
    DocumentLock hold(document);
    DocPage *page = tavro::LoadedPage(document, pageNumber);
    if (!page) return false;
    ScannedXObjectTable xobjects, fonts;
    XObjScanOutputDev counter(writer, nullptr, &xobjects, &fonts, 0, 0, 0, 0, 0, 0);
    page->displaySlice(&counter, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    counts->clippedObjects = counter.clippedObjects;
    counts->clippedText = counter.clippedText;
    counts->clippedImages = counter.clippedImages;
    counts->hiddenObjects = counter.hiddenObjects;
    counts->hiddenText = counter.hiddenText;
    counts->hiddenImages = counter.hiddenImages;
    counts->imagesSeen = counter.imagesSeen;
    return true;
}

int CPageEditSession::RewritePageContent(const std::vector<TBox> *boxes, const std::vector<TPathList *> *pathLists,
                                         int clipTest, int viewOnly, int redactImages) {
    if (!editor || !document || !writer) return 0;
    failedPage = 0;
    DocumentLock hold(document);
    XRefTable *xref = document->getXRef();
    // Held for the whole run: every fetch inside only re-enters it, and no
    // other thread reads the table while pages change under it.
    tavro::XRefLockHolder fetchLock(xref);
    DocCatalog *catalog = document->getCatalog();
    const int pages = document->getPageCount();
    int go = 1;
    OptContentConfig *oc = document->getOptContentConfig();
    tavro::DynStringPtr savedStates;
    const bool layers = oc && oc->getGroupCount() > 0;
    if (layers) {
        savedStates.reset(oc->saveStates());
        if (viewOnly)
            oc->applyUsage("View");
        else
            oc->setAllOn();
    }
    SkipNamedNumbers(writer, xref);
    ScannedXObjectTable xobjects, fonts;
    for (int i = 1; i <= pages && go; ++i) {
        go = progress(i, 2 * pages);
        tavro::LoadedPage(document, i);
        const ObjRef *ref = catalog->getPageRef(i);
        if (!ref) continue;
        tavro::ScopedValue page;
        xref->fetch(ref->num, ref->gen, &page);
        if (page->isDict()) CollectPageResources(xref, xobjects, fonts, page.get());
    }
    // Fonts of the form's default resources.
    std::unordered_set<int32_t> formFonts;
    int newFormFonts = 0;
    {
        tavro::ScopedValue acro, dr, fontDict;
        catalog->getAcroForm()->resolve(xref, &acro);
        if (acro->isDict()) acro->dictGetResolved("DR", &dr);
        if (dr->isDict()) dr->dictGetResolved("Font", &fontDict);
        for (int i = 0; fontDict->isDict() && i < fontDict->getDict()->getLength(); ++i) {
            const PDFValue &v = fontDict->getDict()->getValueAt(i);
            if (!v.isReference()) continue;
            if (!FindScanned(fonts, v.getRefNum())) {
                AddScanned(fonts, v.getRefNum(), v.getRefGen(), 0);
                ++newFormFonts;
            }
            formFonts.insert(v.getRefNum());
        }
    }
    const bool areas = (boxes && !boxes->empty()) || (pathLists && !pathLists->empty());
    XObjScanOutputDev main(writer, editor, &xobjects, &fonts, clipTest, areas ? 1 : 0, areas ? 0 : 1, viewOnly, 0, 0);
    if (pathLists && !pathLists->empty()) {
        main.setKeepAreas(*pathLists);
    } else if (boxes && !boxes->empty()) {
        std::vector<TBox> copy = *boxes;
        main.setKeepBoxes(CopyRects(copy));
    }
    for (int e = 1; e <= pages && go; ++e) {
        go = progress(pages + e, 2 * pages);
        DocPage *page = tavro::LoadedPage(document, e);
        const ObjRef *ref = catalog->getPageRef(e);
        if (!page || !ref) continue;
        // Appearances draw what they name even when no page content does.
        tavro::ScopedValue dict, annots;
        xref->fetch(ref->num, ref->gen, &dict);
        if (dict->isDict()) dict->dictGetResolved("Annots", &annots);
        for (int a = 0; annots->isArray() && a < annots->arrayGetLength(); ++a) {
            tavro::ScopedValue annot, ap;
            annots->arrayGetResolved(a, &annot);
            if (!annot->isDict()) continue;
            annot->dictGetResolved("AP", &ap);
            for (int k = 0; ap->isDict() && k < ap->getDict()->getLength(); ++k) {
                tavro::ScopedValue entry;
                ap->dictGetResolvedAt(k, &entry);
                if (entry->isStream()) {
                    MarkAppearanceResourcesUsed(xref, xobjects, fonts, entry.get(), ap->getDict()->getValueAt(k));
                } else if (entry->isDict()) {
                    for (int s = 0; s < entry->getDict()->getLength(); ++s) {
                        tavro::ScopedValue state;
                        entry->dictGetResolvedAt(s, &state);
                        if (state->isStream())
                            MarkAppearanceResourcesUsed(xref, xobjects, fonts, state.get(),
                                                        entry->getDict()->getValueAt(s));
                    }
                }
            }
        }
        const int annotMode = newFormFonts >= 1 ? 1 : -1;
        if (!areas) {
            XObjScanOutputDev counter(writer, nullptr, &xobjects, &fonts, 0, 0, 0, 0, 0, 0);
            page->displaySlice(&counter, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
            main.rewriting =
                (viewOnly && counter.hiddenObjects > 0) || (clipTest && counter.clippedObjects > 0) || forceRewrite;
        } else {
            main.rewriting = 1;
        }
        page->displaySlice(&main, 0, 0, -1, -1, -1, -1, false, 1, annotMode, -1, nullptr, nullptr, 72, 72);
    }
    failedPage = main.writeFailedPage;
    if (go) {
        // Deleted only when nothing reaches it any more: a button's icon
        // that no appearance draws is still named by its MK entry.
        PruneFormFonts(editor, xref, fonts, formFonts);
        const std::unordered_set<int32_t> reached = tavro::ReachableObjects(xref);
        for (auto &entry : xobjects) {
            ScannedXObject &r = *entry.second;
            if (r.useCount >= 1 || reached.count(r.objectNumber)) continue;
            const ObjRef key{r.objectNumber, r.generation};
            xref->dropCachedObject(key);
            writer->DeleteObjectByNumber(r.objectNumber, r.generation);
        }
        // Images the pages show only in part, or under redaction quads,
        // lose the samples nobody sees.
        for (auto &entry : xobjects) {
            ScannedXObject &r = *entry.second;
            if (r.useCount < 1 || !r.flag || !clipTest || !redactImages) continue;
            const TBox &u = r.usedBox;
            if (!r.quads.empty() || r.usedAreaCount < 1 || u.x1 - u.x0 < 1 || u.y1 - u.y0 < 1)
                RedactImage(editor, writer, &r);
        }
        for (auto &entry : fonts) {
            ScannedXObject &r = *entry.second;
            if (r.useCount >= 1 || reached.count(r.objectNumber)) continue;
            if (auto *cache = GfxFont::cacheOf(xref)) cache->remove(ObjRef{r.objectNumber, r.generation});
            writer->DeleteObjectByNumber(r.objectNumber, r.generation);
        }
    }
    if (savedStates) oc->restoreStates(savedStates.get());
    if (go && viewOnly && layers) {
        // Hidden layers were dropped: what the View state showed is plain
        // content now.
        tavro::ScopedValue props, groups;
        catalog->getOCProperties()->resolve(xref, &props);
        if (props->isDict()) props->dictGetResolved("OCGs", &groups);
        XPDObj *root = writer->EditObject(xref->getRootNum(), xref->getRootGen());
        if (root && root->value.isDict()) root->value.getDict()->remove("OCProperties");
        for (int i = 0; groups->isArray() && i < groups->arrayGetLength(); ++i) {
            tavro::ScopedValue g;
            groups->arrayGetRaw(i, &g);
            if (g->isRef()) writer->DeleteObjectByNumber(g->getRefNum(), g->getRefGen());
        }
        document->reloadOptionalContent();
    }
    if (onProgress) onProgress(progressUser, 2 * pages, 2 * pages);
    return go && failedPage == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Compaction

int CPageEditSession::CompactObjects(XTavroWriter *w, int mergeDuplicates) {
    if (!editor || !w || !document) return 0;
    XRefTable *xref = document->getXRef();
    DocCatalog *catalog = document->getCatalog();
    auto foreignPieceInfo = [&](const PDFValue &dict) {
        std::vector<std::string> names;
        tavro::ScopedValue pieceInfo;
        if (dict.isDict()) dict.dictGetResolved("PieceInfo", &pieceInfo);
        for (int i = 0; pieceInfo->isDict() && i < pieceInfo->getDict()->getLength(); ++i) {
            const char *name = pieceInfo->getDict()->getKey(i);
            if (strncmp(name, kOwnPieceInfoPrefix, strlen(kOwnPieceInfoPrefix)) != 0) names.push_back(name);
        }
        return names;
    };
    {
        tavro::ScopedValue root;
        xref->fetch(xref->getRootNum(), xref->getRootGen(), &root);
        for (const std::string &name : foreignPieceInfo(root.get())) editor->RemovePieceInfo(0, name.c_str());
    }
    const int pages = document->getPageCount();
    int go = 1;
    for (int i = 1; i <= pages && go; ++i) {
        go = progress(i, 2 * pages);
        const ObjRef *ref = catalog->getPageRef(i);
        if (!ref) continue;
        tavro::ScopedValue page;
        xref->fetch(ref->num, ref->gen, &page);
        for (const std::string &name : foreignPieceInfo(page.get())) editor->RemovePieceInfo(i, name.c_str());
    }
    if (!go) return 0;
    if (!mergeDuplicates) return 1;
    ScannedXObjectTable xobjects, fonts;
    for (int m = 1; m <= pages && go; ++m) {
        go = progress(pages + m, 2 * pages);
        tavro::LoadedPage(document, m);
        const ObjRef *ref = catalog->getPageRef(m);
        if (!ref) continue;
        tavro::ScopedValue page;
        xref->fetch(ref->num, ref->gen, &page);
        if (page->isDict()) CollectPageResources(xref, xobjects, fonts, page.get());
    }
    // Identical images are written once: later ones point at the first.
    std::unordered_map<std::string, ObjRef> digests;
    for (auto &entry : xobjects) {
        ScannedXObject &r = *entry.second;
        if (!r.flag || r.objectNumber <= 0) continue;
        tavro::ScopedValue value;
        xref->fetch(r.objectNumber, r.generation, &value);
        if (!value->isStream()) continue;
        tavro::ScopedValue ref;
        xref->makeRef(r.objectNumber, r.generation, &ref);
        uint8_t digest[20];
        tavro::ComputeObjectDigest(ref.get(), xref, digest);
        const std::string key(reinterpret_cast<const char *>(digest), sizeof digest);
        auto found = digests.find(key);
        if (found == digests.end())
            digests.emplace(key, ObjRef{r.objectNumber, r.generation});
        else
            w->RedirectObject(r.objectNumber, r.generation, found->second.num, found->second.gen);
    }
    return go ? 1 : 0;
}
