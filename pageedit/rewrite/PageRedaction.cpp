// Redaction and content removal on one page: the content rewriter leaves
// out what lies under the quads or what the removal set names, the image
// samples under the quads are overwritten, and the areas are filled or cut
// out of the page.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "pageedit/PathList.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "pageedit/rewrite/RedactImage.h"
#include "pageedit/rewrite/RedactMarks.h"
#include "pageedit/rewrite/StreamCopy.h"
#include "pageedit/rewrite/StructureTexts.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

namespace {

constexpr double kMaxColor = 255;
// The fill of a redacted polygon.
constexpr int kWhite = 255;

// The optional-content states of the document, every group on for one
// scope: content of hidden layers is redacted too and keeps its state.
class AllLayersOn {
public:
    explicit AllLayersOn(EngineDocument *doc) : oc(doc->getOptContentConfig()) {
        if (oc && oc->getGroupCount() > 0) {
            saved.reset(oc->saveStates());
            oc->setAllOn();
        }
    }
    ~AllLayersOn() {
        if (saved) oc->restoreStates(saved.get());
    }
    AllLayersOn(const AllLayersOn &) = delete;
    AllLayersOn &operator=(const AllLayersOn &) = delete;

private:
    OptContentConfig *oc;
    tavro::DynStringPtr saved;
};

int32_t LinkNumber(const PDFValue &v) {
    if (v.isRef()) return v.getRefNum();
    if (v.isXPDObj()) return v.getXPDObj()->srcNum;
    return 0;
}

// A new object holding the image's samples and dictionary, its masks
// copied too; null when it cannot be made.
XPDObj *CopyImageObject(CDocUpdateEditor *editor, XRefTable *xref, const PDFValue &image) {
    PDFValue dict = tavro::CopyStreamDict(editor, image);
    for (const char *mask : {"SMask", "Mask"}) {
        tavro::ScopedValue raw, stream;
        dict.getDict()->getRaw(mask, &raw);
        raw->resolve(xref, &stream);
        if (!LinkNumber(raw.get()) || !stream->isStream()) continue;
        XPDObj *maskCopy =
            tavro::NewStreamObjectCopy(editor, stream.get(), tavro::CopyStreamDict(editor, stream.get()));
        PDFValue link;
        if (maskCopy) dict.getDict()->set(mask, *link.initXPDObj(maskCopy));
    }
    return tavro::NewStreamObjectCopy(editor, image, dict);
}

// Images the page draws both meeting the quads and away from them: the
// placements meeting them get a copy of their own (recorded in the table
// under its new number), so the others keep every sample. False when a
// copy could not be made.
bool SplitPlacedImages(CDocUpdateEditor *editor, XRefTable *xref, DocPage *page, const std::vector<TQuad> &quads,
                       int imageSelector, ScannedXObjectTable &xobjects,
                       std::map<int32_t, XObjScanOutputDev::SplitImage> *splits) {
    ScannedXObjectTable placed, fonts;
    for (const auto &entry : xobjects)
        AddScanned(placed, entry.second->objectNumber, entry.second->generation, entry.second->flag);
    XObjScanOutputDev counter(editor->GetWriter(), nullptr, &placed, &fonts, 0, 0, 0, 0, 0, imageSelector);
    counter.setRedactionQuads(quads);
    page->displaySlice(&counter, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    for (const auto &entry : placed) {
        const ScannedXObject &r = *entry.second;
        if (!r.flag || r.placementsInAreas < 1 || r.placementsOutside < 1) continue;
        if (imageSelector > 0 && r.objectNumber != imageSelector) continue;
        tavro::ScopedValue image;
        xref->fetch(r.objectNumber, r.generation, &image);
        XPDObj *copy = image->isStream() ? CopyImageObject(editor, xref, image.get()) : nullptr;
        if (!copy) return false;
        XObjScanOutputDev::SplitImage split;
        split.copy = copy;
        split.name = "TvRedacted" + std::to_string(copy->srcNum);
        split.record = AddScanned(xobjects, copy->srcNum, copy->srcGen, 1);
        splits->emplace(r.objectNumber, split);
    }
    return true;
}

// A copy of the image (and of its masks) for this page alone: the page's
// own XObject resources name the copy, so the samples other pages and
// appearances show stay as they are. False when the page does not name
// the image itself (it is drawn through a form shared with others).
bool GiveImageToPage(CDocUpdateEditor *editor, EngineDocument *doc, int page, ScannedXObject &record) {
    XRefTable *xref = doc->getXRef();
    DocPage *docPage = doc->getCatalog()->getPage(page);
    const ObjRef *ref = doc->getCatalog()->getPageRef(page);
    XPDObj *pageObj = ref ? editor->GetWriter()->EditObject(ref->num, ref->gen) : nullptr;
    if (!docPage || !pageObj || !pageObj->value.isDict()) return false;
    tavro::ScopedValue current, xobjectsNow;
    pageObj->value.dictGetResolved("Resources", &current);
    PDFValue resources, xobjects;
    if (current->isDict())
        editor->CopyValue(current.get(), &resources, nullptr);
    else if (const PDFValue *inherited = docPage->getResourceDict())
        editor->CopyValue(*inherited, &resources, nullptr);
    if (resources.isDict()) resources.dictGetResolved("XObject", &xobjectsNow);
    if (xobjectsNow->isDict()) editor->CopyValue(xobjectsNow.get(), &xobjects, nullptr);
    std::vector<int> named;
    for (int i = 0; xobjects.isDict() && i < xobjects.getDict()->getLength(); ++i)
        if (LinkNumber(xobjects.getDict()->getValueAt(i)) == record.objectNumber) named.push_back(i);
    tavro::ScopedValue image;
    xref->fetch(record.objectNumber, record.generation, &image);
    if (named.empty() || !image->isStream()) {
        resources.clear();
        xobjects.clear();
        return false;
    }
    XPDObj *copy = CopyImageObject(editor, xref, image.get());
    if (!copy) {
        resources.clear();
        xobjects.clear();
        return false;
    }
    for (int i : named) {
        PDFValue link;
        xobjects.getDict()->set(xobjects.getDict()->getKey(i), *link.initXPDObj(copy));
    }
    resources.getDict()->set("XObject", xobjects);
    PDFValue shown;
    resources.copyTo(&shown);
    pageObj->value.getDict()->set("Resources", resources);
    docPage->setResources(&shown);
    shown.clear();
    record.objectNumber = copy->srcNum;
    record.generation = copy->srcGen;
    return true;
}

// What a failed redaction gives back: the page's dictionary with what
// the page object holds, and the values of the images (and their masks)
// rewritten so far.
class PageRollback {
public:
    PageRollback(CDocUpdateEditor *e, XTavroWriter *w, DocPage *p, const ObjRef &r)
        : editor(e), writer(w), page(p), ref(r) {
        XPDObj *obj = writer->EditObject(ref.num, ref.gen);
        if (obj) editor->CopyValue(obj->value, &dict, nullptr);
        if (const PDFValue *res = page->getResourceDict()) res->copyTo(&resources);
        page->getContents()->copyTo(&contents);
    }
    ~PageRollback() {
        dict.clear();
        resources.clear();
        contents.clear();
        for (auto &entry : images) entry.second.clear();
    }
    PageRollback(const PageRollback &) = delete;
    PageRollback &operator=(const PageRollback &) = delete;

    // Before an image is rewritten: its value and its masks' as they are.
    void keepImage(XRefTable *xref, int32_t num, int32_t gen) {
        tavro::ScopedValue link, image;
        xref->makeRef(num, gen, &link);
        link->resolve(xref, &image);
        std::vector<PDFValue> links(1);
        link->copyTo(&links[0]);
        for (const char *mask : {"SMask", "Mask"}) {
            if (!image->isStream() || !image->getStream()->getDict()) break;
            PDFValue raw;
            image->getStream()->getDict()->getRaw(mask, &raw);
            if (raw.isReference())
                links.push_back(raw);
            else
                raw.clear();
        }
        for (PDFValue &l : links) {
            if (XPDObj *obj = writer->GetObject(l)) {
                PDFValue old;
                images.emplace_back(obj, *obj->value.copyTo(&old));
            }
            l.clear();
        }
    }

    void restore(XRefTable *xref) {
        for (auto &[obj, old] : images) {
            PDFValue value;
            obj->SetValue(*old.copyTo(&value));
            xref->dropCachedObject(ObjRef{obj->srcNum, obj->srcGen});
        }
        XPDObj *obj = writer->EditObject(ref.num, ref.gen);
        if (!obj || !dict.isDict()) return;
        PDFValue value;
        obj->SetValue(*dict.copyTo(&value));
        page->setResources(&resources);
        page->setContents(&contents);
    }

private:
    CDocUpdateEditor *editor;
    XTavroWriter *writer;
    DocPage *page;
    ObjRef ref;
    PDFValue dict, resources, contents;
    std::vector<std::pair<XPDObj *, PDFValue>> images;
};

// Page-tree levels followed up from a page; deeper trees are damaged.
constexpr int kMaxTreeDepth = 64;

// The page-tree nodes above a page, nearest first.
std::vector<ObjRef> Ancestors(XRefTable *xref, const PDFValue &pageDict) {
    std::vector<ObjRef> out;
    tavro::ScopedValue parent;
    pageDict.dictGetRaw("Parent", &parent);
    while (parent->isRef() && out.size() < size_t(kMaxTreeDepth)) {
        const ObjRef ref = parent->getRef();
        if (std::find(out.begin(), out.end(), ref) != out.end()) break;
        out.push_back(ref);
        tavro::ScopedValue node;
        xref->fetch(ref.num, ref.gen, &node);
        parent.get().clear();
        if (node->isDict()) node->dictGetRaw("Parent", &parent);
    }
    return out;
}

// Once the page holds its resources itself, the Resources of the nodes
// above it that no other page inherits go: they would keep what was
// taken out of the page (the old forms and images) in the file.
void DropUnneededInheritedResources(EngineDocument *doc, XTavroWriter *writer, int page) {
    XRefTable *xref = doc->getXRef();
    DocCatalog *catalog = doc->getCatalog();
    const ObjRef *ref = catalog->getPageRef(page);
    tavro::ScopedValue dict;
    xref->fetch(ref->num, ref->gen, &dict);
    if (!dict->isDict()) return;
    std::vector<ObjRef> above = Ancestors(xref, dict.get());
    std::vector<ObjRef> needed;
    for (int p = 1; p <= doc->getPageCount() && !above.empty(); ++p) {
        if (p == page) continue;
        // A page that cannot be read might inherit them: nothing goes.
        const ObjRef *other = tavro::LoadedPage(doc, p) ? catalog->getPageRef(p) : nullptr;
        if (!other) return;
        tavro::ScopedValue d, own;
        xref->fetch(other->num, other->gen, &d);
        if (!d->isDict()) continue;
        d->dictGetResolved("Resources", &own);
        if (own->isDict()) continue;
        for (const ObjRef &n : Ancestors(xref, d.get())) needed.push_back(n);
    }
    for (const ObjRef &n : above) {
        if (std::find(needed.begin(), needed.end(), n) != needed.end()) continue;
        tavro::ScopedValue node;
        xref->fetch(n.num, n.gen, &node);
        if (!node->isDict() || !node->getDict()->hasKey("Resources")) continue;
        XPDObj *edited = writer->EditObject(n.num, n.gen);
        if (edited && edited->value.isDict()) edited->value.getDict()->remove("Resources");
    }
}

// The decoded bytes of a content value: a stream or an array of them.
std::string ContentText(XRefTable *xref, const PDFValue &contents) {
    std::string out;
    auto read = [&](const PDFValue &v) {
        if (!v.isStream()) return;
        Stream *str = v.getStream();
        str->rewind();
        for (int c; (c = str->readByte()) >= 0;) out.push_back(char(c));
        str->close();
        out.push_back('\n');
    };
    tavro::ScopedValue resolved;
    contents.resolve(xref, &resolved);
    if (resolved->isArray()) {
        for (int i = 0; i < resolved->arrayGetLength(); ++i) {
            tavro::ScopedValue part;
            resolved->arrayGetResolved(i, &part);
            read(part.get());
        }
    } else {
        read(resolved.get());
    }
    return out;
}

// The content names /name as a whole name token (a conservative test: a
// string holding it counts too).
bool NamesResource(const std::string &content, const std::string &name) {
    const std::string token = "/" + name;
    for (size_t at = content.find(token); at != std::string::npos; at = content.find(token, at + 1)) {
        const size_t end = at + token.size();
        if (end >= content.size() || strchr(" \t\r\n\f/[]<>(){}%", content[end]) || content[end] == 0) return true;
    }
    return false;
}

// The XObject entries that the rewritten page no longer uses leave the
// Resources of the nodes it inherited them from, unless a page that still
// inherits them names them: a form or image under the area would stay in
// the file there. Each node gets a copy of its own (a dictionary shared
// with pages holding it as their own stays as it is).
void DropLostInheritedXObjects(EngineDocument *doc, XTavroWriter *writer, CDocUpdateEditor *editor, int page,
                               ScannedXObjectTable &xobjects) {
    XRefTable *xref = doc->getXRef();
    DocCatalog *catalog = doc->getCatalog();
    const ObjRef *ref = catalog->getPageRef(page);
    tavro::ScopedValue dict;
    xref->fetch(ref->num, ref->gen, &dict);
    if (!dict->isDict()) return;
    const std::vector<ObjRef> above = Ancestors(xref, dict.get());
    // The contents of the other pages that inherit their resources.
    std::vector<std::pair<std::vector<ObjRef>, std::string>> inheriting;
    for (int p = 1; p <= doc->getPageCount() && !above.empty(); ++p) {
        if (p == page) continue;
        const ObjRef *other = tavro::LoadedPage(doc, p) ? catalog->getPageRef(p) : nullptr;
        // A page that cannot be read might name anything: nothing goes.
        if (!other) return;
        tavro::ScopedValue d, own, contents;
        xref->fetch(other->num, other->gen, &d);
        if (!d->isDict()) continue;
        d->dictGetResolved("Resources", &own);
        if (own->isDict()) continue;
        d->dictGetRaw("Contents", &contents);
        inheriting.emplace_back(Ancestors(xref, d.get()), ContentText(xref, contents.get()));
    }
    for (const ObjRef &n : above) {
        tavro::ScopedValue node, resources, forms;
        xref->fetch(n.num, n.gen, &node);
        if (node->isDict()) node->dictGetResolved("Resources", &resources);
        if (resources->isDict()) resources->dictGetResolved("XObject", &forms);
        if (!forms->isDict()) continue;
        std::vector<std::string> lost;
        for (int i = 0; i < forms->getDict()->getLength(); ++i) {
            const PDFValue &v = forms->getDict()->getValueAt(i);
            const ScannedXObject *r = v.isRef() ? FindScanned(xobjects, v.getRefNum()) : nullptr;
            if (!r || r->useCount >= 1) continue;
            const std::string name = forms->getDict()->getKey(i);
            bool named = false;
            for (const auto &[nodes, content] : inheriting)
                named =
                    named || (std::find(nodes.begin(), nodes.end(), n) != nodes.end() && NamesResource(content, name));
            if (!named) lost.push_back(name);
        }
        if (lost.empty()) continue;
        XPDObj *edited = writer->EditObject(n.num, n.gen);
        if (!edited || !edited->value.isDict()) continue;
        PDFValue copy, formsCopy;
        editor->CopyValue(resources.get(), &copy, nullptr);
        editor->CopyValue(forms.get(), &formsCopy, nullptr);
        for (const std::string &name : lost) formsCopy.getDict()->remove(name.c_str());
        copy.getDict()->set("XObject", formsCopy);
        edited->value.getDict()->set("Resources", copy);
    }
}

}  // namespace

int CPageEditSession::rewritePage(int page, const std::vector<TQuad> *quads,
                                  const std::unordered_set<int32_t> *removalSet, int fillR, int fillG, int fillB,
                                  int clipOut, int textOnly, int imageSelector) {
    failedPage = 0;
    if (!editor || !document || !document->isOk() || !writer) return 0;
    if (page < 1 || page > document->getPageCount()) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    XRefTable *xref = document->getXRef();
    tavro::XRefLockHolder fetchLock(xref);
    AllLayersOn layers(document);
    DocPage *docPage = document->getCatalog()->getPage(page);
    const ObjRef *ref = document->getCatalog()->getPageRef(page);
    if (!docPage || !ref) return 0;
    ScannedXObjectTable xobjects, fonts;
    {
        tavro::ScopedValue dict;
        xref->fetch(ref->num, ref->gen, &dict);
        if (dict->isDict()) CollectPageResources(xref, xobjects, fonts, dict.get());
    }
    // A page that cannot be redacted whole stays as it was.
    PageRollback rollback(editor, writer, docPage, *ref);
    auto fail = [&]() {
        rollback.restore(xref);
        failedPage = page;
        return 0;
    };
    XObjScanOutputDev device(writer, editor, &xobjects, &fonts, 1, 0, 1, 0, textOnly, imageSelector);
    if (quads && !textOnly) {
        std::map<int32_t, XObjScanOutputDev::SplitImage> splits;
        if (!SplitPlacedImages(editor, document->getXRef(), docPage, *quads, imageSelector, xobjects, &splits))
            return fail();
        device.setSplitImages(std::move(splits));
    }
    if (quads) device.setRedactionQuads(*quads);
    if (removalSet) device.setRemovalSet(removalSet);
    device.rewriting = 1;
    docPage->displaySlice(&device, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    if (device.writeFailedPage) return fail();
    // What the page lost leaves the structure tree and the page tree once
    // the whole page is done.
    auto finish = [&]() {
        if (device.madeResourcesOwn) {
            DropUnneededInheritedResources(document, writer, page);
            DropLostInheritedXObjects(document, writer, editor, page, xobjects);
        }
        if (!device.lostMcids.empty()) {
            tavro::ScopedValue dict;
            xref->fetch(ref->num, ref->gen, &dict);
            RemoveStructureTexts(writer, xref, dict.get(), device.lostMcids);
        }
        return 1;
    };
    if (!quads) return finish();
    std::unique_ptr<TPathList> area = UnionOfQuads(*quads);
    std::string overlay;
    if (area && fillR >= 0 && fillG >= 0 && fillB >= 0) {
        overlay = "q\n";
        for (int c : {fillR, fillG, fillB}) {
            XObjScanOutputDev::WriteContentNumber(overlay, c / kMaxColor);
            overlay += ' ';
        }
        overlay += "rg\n1 0 0 RG\n";
        WritePathListOperators(overlay, *area, 0);
        overlay += "f\nQ\n";
    } else if (area && clipOut) {
        // The crop box counter-clockwise, the areas clockwise inside it:
        // under the non-zero rule the clip is the crop box less the areas.
        // Its own group ends after the page's content, so that what is
        // added later (a mark's applied face) is not cut out.
        const double *crop = docPage->getCropBox();
        TPathList box;
        box.AddRect(crop[0], crop[1], crop[2], crop[3]);
        std::string clip = "q\n";
        WritePathListOperators(clip, box, 0);
        WritePathListOperators(clip, *area, 1);
        clip += "W n\n";
        if (!editor->PrependPageContent(page, nullptr, clip, nullptr)) return fail();
        overlay = "Q\n";
    }
    if (!overlay.empty() && !editor->AppendPageContent(page, nullptr, overlay, nullptr, false)) return fail();
    // Every image a quad touches loses the covered samples, unless only
    // text is redacted or a selector names another image.
    if (textOnly) return finish();
    std::unique_ptr<std::unordered_set<int32_t>> elsewhere;
    for (auto &entry : xobjects) {
        ScannedXObject &r = *entry.second;
        if (r.useCount < 1 || !r.flag || r.quads.empty()) continue;
        if (imageSelector > 0 && r.objectNumber != imageSelector) continue;
        // What other pages or appearances show is not this page's to change.
        if (!elsewhere)
            elsewhere = std::make_unique<std::unordered_set<int32_t>>(tavro::ReachableObjects(xref, ref->num));
        if (elsewhere->count(r.objectNumber) && !GiveImageToPage(editor, document, page, r)) return fail();
        rollback.keepImage(xref, r.objectNumber, r.generation);
        // An image that cannot be rewritten would keep what lies under the
        // area: the page is given back and the call fails.
        if (!RedactImage(editor, writer, &r)) return fail();
    }
    return finish();
}

int CPageEditSession::RedactAreas(int page, const std::vector<TQuad> &quads, int fillR, int fillG, int fillB,
                                  int clipOut, int textOnly, int imageSelector) {
    if (quads.empty()) return 0;
    return rewritePage(page, &quads, nullptr, fillR, fillG, fillB, clipOut, textOnly, imageSelector);
}

int CPageEditSession::RedactQuadPoints(int page, const double *points, int count, int clipOut, int textOnly) {
    if (!points || count < 4) return 0;
    return RedactAreas(page, QuadsFromPoints(points, count), -1, -1, -1, clipOut, textOnly, 0);
}

int CPageEditSession::RedactPolygon(int page, const std::vector<TFPoint> &polygon, int clipOut) {
    std::vector<TQuad> quads;
    if (!QuadsFromPolygon(polygon, &quads)) return 0;
    return clipOut ? RedactAreas(page, quads, -1, -1, -1, 1, 0, 0)
                   : RedactAreas(page, quads, kWhite, kWhite, kWhite, 0, 0, 0);
}

int CPageEditSession::RedactRegions(int page, std::vector<TBox> &rects, int fillR, int fillG, int fillB, int textOnly,
                                    int imageSelector) {
    if (rects.empty()) return 0;
    return RedactAreas(page, QuadsFromRects(rects), fillR, fillG, fillB, 0, textOnly, imageSelector);
}

int CPageEditSession::RedactMarkedAreas(int page) {
    if (!document || page < 1 || page > document->getPageCount()) return 0;
    std::vector<TQuad> quads;
    for (const std::array<double, 8> &c : tavro::RedactMarkCorners(document, page))
        quads.push_back(TQuad::Convex(c.data()));
    if (quads.empty()) return 0;
    return RedactAreas(page, quads, -1, -1, -1, 1, 0, 0);
}

int CPageEditSession::RemovePageContentObjects(int page, const std::unordered_set<int32_t> *removalSet) {
    return rewritePage(page, nullptr, removalSet, -1, -1, -1, 0, 1, 0);
}
