// Pages of another document: imported as Form XObjects, or put onto pages
// of the edited document with their annotations.
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "writer/Encoders.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"
#include "writer/update/StreamEncoders.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;

namespace {

constexpr int kReadBlock = 40960;
constexpr int kQuarterTurn = 90;

PDFValue Reals(XRefTable *x, std::initializer_list<double> values) {
    PDFValue a;
    a.initArray(x);
    // A negated zero is written as 0, never as -0.
    for (double v : values) a.arrayAppend(tavro::RealValue(v == 0 ? 0 : v));
    return a;
}

// The mark of a source page, in its table entry or writer object.
int32_t PageMark(XRefTable *source, const ObjRef &ref) {
    ScopedValue v;
    source->makeRef(ref.num, ref.gen, &v);
    if (v->isXPDObj() && static_cast<XPDObj *>(v->getXPDObj())->state == xpdNew)
        return static_cast<XPDObj *>(v->getXPDObj())->outNum;
    XRefEntry *e = source->getEntry(ref.num);
    return e ? e->writerNum : 0;
}

}  // namespace

const CDocUpdateEditor::SourceNode *CDocUpdateEditor::SourcePageNode(XRefTable *source, const PDFValue &ref) {
    if (!ref.isRef()) return nullptr;
    std::unique_ptr<SourceNode> &held = sourceNodes[source][ref.getRefNum()];
    if (!held) {
        held = std::make_unique<SourceNode>();
        ScopedValue node;
        ref.resolve(source, &node);
        if (node->isDictOfType("Pages")) {
            held->resources.clear();
            held->parent.clear();
            node->dictGetResolved("Resources", &held->resources);
            node->dictGetRaw("Parent", &held->parent);
        }
    }
    return held.get();
}

void CDocUpdateEditor::ExcludeSource(XRefTable *source, DocCatalog *catalog, bool annots) {
    // Valid while the source's first and last pages still carry their
    // marks: a new source at the same address has none.
    auto it = excludedSources.find(source);
    const int pages = catalog->getPageCount();
    const ObjRef *first = pages > 0 ? catalog->getPageRef(1) : nullptr;
    const ObjRef *last = pages > 0 ? catalog->getPageRef(pages) : nullptr;
    const bool marked = first && last && PageMark(source, *first) != 0 && PageMark(source, *last) != 0;
    if (it == excludedSources.end() || !marked || it->second.pages != pages) {
        ExcludePagesFromCopy(source, catalog);
        sourceNodes.erase(source);  // perhaps another document at the same place
        it = excludedSources.insert_or_assign(source, SourceExclusion{pages, false}).first;
    }
    if (annots && !it->second.annots) {
        ExcludeAnnotsFromCopy(source, catalog);
        it->second.annots = true;
    }
}

namespace {

bool SameBox(const double *a, const double *b) { return std::memcmp(a, b, 4 * sizeof(double)) == 0; }

// Writes the decoded data of a stream value into chain; false when the
// chain did not take it all.
bool PutStream(const PDFValue &v, CEncoder *chain) {
    if (!v.isStream()) return true;
    Stream *s = v.getStream();
    std::vector<char> block(kReadBlock);
    bool ok = true;
    s->rewind();
    for (int n; ok && (n = s->readBlock(block.data(), kReadBlock)) > 0;)
        ok = chain->Put(reinterpret_cast<const uint8_t *>(block.data()), n) == n;
    s->close();
    return ok;
}

}  // namespace

int MergeInheritedResources(CDocUpdateEditor *editor, XRefTable *source, const PDFValue &page, XRefTable *dest,
                            PDFDict *target) {
    int added = 0;
    ScopedValue parent;
    if (page.isDict()) page.dictGetRaw("Parent", &parent);
    std::unordered_set<int32_t> seen;
    // Up the Parent links; a node met again ends the walk.
    while (parent->isReference() && seen.insert(parent->getRefNum()).second) {
        ScopedValue resources, next;
        if (const CDocUpdateEditor::SourceNode *cached =
                source != dest ? editor->SourcePageNode(source, parent.get()) : nullptr) {
            cached->resources.copyTo(&resources);
            cached->parent.copyTo(&next);
        } else {
            ScopedValue node;
            parent->resolve(source, &node);
            if (node->isDictOfType("Pages")) {
                node->dictGetResolved("Resources", &resources);
                node->dictGetRaw("Parent", &next);
            }
        }
        if (resources->isNull() && !next->isReference()) break;
        for (int i = 0; resources->isDict() && i < resources->getDict()->getLength(); ++i) {
            const char *category = resources->getDict()->getKey(i);
            ScopedValue from, into;
            resources->dictGetResolvedAt(i, &from);
            target->getResolved(category, &into);
            int addedHere = 0;
            if (from->isDict()) {
                if (!into->isDict()) into->initDict(dest);
                for (int k = 0; k < from->getDict()->getLength(); ++k) {
                    const char *key = from->getDict()->getKey(k);
                    ScopedValue have;
                    into->getDict()->getRaw(key, &have);
                    if (!have->isNull()) continue;
                    PDFValue copy;
                    editor->CopyObjectDeep(source, from->getDict()->getValueAt(k), &copy, nullptr);
                    into->getDict()->set(key, copy);
                    ++addedHere;
                }
            } else if (from->isArray()) {
                if (!into->isArray()) into->initArray(dest);
                for (int k = 0; k < from->arrayGetLength(); ++k) {
                    const PDFValue &e = from->getArray()->at(k);
                    bool held = false;
                    for (int j = 0; e.isName() && j < into->arrayGetLength(); ++j)
                        held = held || into->getArray()->at(j).isName(e.getName());
                    if (held) continue;
                    PDFValue copy;
                    into->arrayAppend(*editor->CopyObjectDeep(source, e, &copy, nullptr));
                    ++addedHere;
                }
            }
            if (addedHere) {
                target->set(category, into.release());
                added += addedHere;
            }
        }
        parent.get().clear();
        parent.get() = next.release();
    }
    return added ? 1 : 0;
}

int32_t CDocUpdateEditor::ImportPageAsForm(EngineDocument *source, int page, double *rect, int *rotate) {
    if (!usableDocument() || !source || !source->isOk() || source->getPageCount() < 1) return 0;
    XRefTable *src = source->getXRef();
    DocCatalog *catalog = source->getCatalog();
    const int n = std::max(1, std::min(page, source->getPageCount()));
    DocPage *docPage = tavro::LoadedPage(source, n);
    const ObjRef ref = *catalog->getPageRef(n);
    if (!docPage) return 0;
    const double *crop = docPage->getCropBox();
    if (rect) std::memcpy(rect, crop, 4 * sizeof(double));
    if (rotate) *rotate = docPage->getRotate();
    ExcludeSource(src, catalog, false);
    ScopedValue pageDict;
    src->fetch(ref.num, ref.gen, &pageDict);
    if (!pageDict->isDictOfType("Page")) return 0;
    const int32_t mark = PageMark(src, ref);
    if (mark != kExcludedMark) return mark > 0 ? mark : 0;

    XRefTable *x = xref();
    PDFValue dict = NewDict();
    PDFDict *d = dict.getDict();
    d->set("Type", NameValue("XObject"));
    d->set("Subtype", NameValue("Form"));
    d->set("FormType", IntValue(1));
    // A quarter turn count of -1 is three (Rotate -90 is Rotate 270).
    const int r = ((docPage->getRotate() / kQuarterTurn) % 4 + 4) % 4;
    const double x1 = crop[0], y1 = crop[1], x2 = crop[2], y2 = crop[3];
    switch (r) {
        case 1: d->set("Matrix", Reals(x, {0, -1, 1, 0, -y1, x2})); break;
        case 2: d->set("Matrix", Reals(x, {-1, 0, 0, -1, x2, y2})); break;
        case 3: d->set("Matrix", Reals(x, {0, 1, -1, 0, y2, -x1})); break;
        default: d->set("Matrix", Reals(x, {1, 0, 0, 1, -x1, -y1})); break;
    }
    d->set("BBox", Reals(x, {x1, y1, x2, y2}));
    ScopedValue resources, piece, contents;
    pageDict->dictGetResolved("Resources", &resources);
    PDFValue copy;
    d->set("Resources", *CopyObjectDeep(src, resources.get(), &copy, nullptr));
    pageDict->dictGetResolved("PieceInfo", &piece);
    if (piece->isDict()) {
        XPDObj *pieceObject = writer->NewObject();
        PDFValue pieceCopy;
        pieceObject->SetValue(*CopyObjectDeep(src, piece.get(), &pieceCopy, nullptr));
        PDFValue pieceRef;
        d->set("PieceInfo", *pieceRef.initXPDObj(pieceObject));
    }
    std::unique_ptr<CEncoder> chain = NewStreamEncoder(dict, true);
    if (!chain) return 0;
    pageDict->dictGetResolved("Contents", &contents);
    bool ok = true;
    if (contents->isArray()) {
        for (int i = 0; ok && i < contents->arrayGetLength(); ++i) {
            if (i > 0) ok = chain->Put(reinterpret_cast<const uint8_t *>("\n"), 1) == 1;
            ScopedValue part;
            contents->arrayGetResolved(i, &part);
            ok = ok && PutStream(part.get(), chain.get());
        }
    } else {
        ok = PutStream(contents.get(), chain.get());
    }
    if (!ok) {
        AbortStreamEncoder(std::move(chain));
        return 0;
    }
    Stream *stream = CloseStreamEncoder(std::move(chain));
    if (!stream) return 0;
    XPDObj *form = writer->NewObject();
    PDFValue value;
    form->SetValue(*value.initStream(stream));
    SetXRefEntryTarget(src, ref.num, ref.gen, form->srcNum, -1, true);
    return form->srcNum;
}

int32_t CDocUpdateEditor::ImportPageAsFormFromFile(const char *path, int page, double *rect, int *rotate) {
    std::unique_ptr<EngineDocument> source(OpenOtherDocument(path, false));
    return source ? ImportPageAsForm(source.get(), page, rect, rotate) : 0;
}

int CDocUpdateEditor::ReplacePageContent(int destPage, EngineDocument *source, int sourcePage) {
    if (!usableDocument() || destPage < 1 || destPage > document->getPageCount() || !source || !source->isOk() ||
        source->getPageCount() < 1)
        return 0;
    XRefTable *src = source->getXRef();
    XRefTable *x = xref();
    const int s = std::max(1, std::min(sourcePage, source->getPageCount()));
    DocPage *target = tavro::LoadedPage(document, destPage);
    DocPage *from = tavro::LoadedPage(source, s);
    const ObjRef destRef = *document->getCatalog()->getPageRef(destPage);
    XPDObj *page = writer->EditObject(destRef.num, destRef.gen);
    if (!target || !from || !page || !page->value.isDict()) return 0;
    PDFDict *d = page->value.getDict();
    ExcludeSource(src, source->getCatalog(), false);
    const ObjRef srcRef = *source->getCatalog()->getPageRef(s);
    SetXRefEntryTarget(src, srcRef.num, srcRef.gen, destRef.num, destRef.gen, true);
    ScopedValue srcPage;
    src->fetch(srcRef.num, srcRef.gen, &srcPage);
    if (!srcPage->isDictOfType("Page")) return 0;

    // The destination's old Resources and Contents objects stay: other
    // pages often share them.
    ScopedValue resources;
    srcPage->dictGetResolved("Resources", &resources);
    if (!resources->isDict()) {
        resources.get().clear();
        if (const PDFValue *inherited = from->getResourceDict()) {
            inherited->copyTo(&resources);
        } else {
            resources->initDict(src);
        }
    }
    PDFValue newResources;
    CopyObjectDeep(src, resources.get(), &newResources, nullptr);
    if (!newResources.isDict()) newResources.initDict(x);
    MergeInheritedResources(this, src, srcPage.get(), x, newResources.getDict());
    d->set("Resources", newResources);
    ScopedValue contents;
    srcPage->dictGetRaw("Contents", &contents);
    if (contents->isNull()) {
        d->remove("Contents");
    } else {
        PDFValue copy;
        d->set("Contents", *CopyObjectDeep(src, contents.get(), &copy, nullptr));
    }
    struct Box {
        const char *key;
        const double *sourceBox;
        const double *destBox;
        bool effective;  // written when it differs, without an own entry
    };
    const Box boxes[] = {{"MediaBox", from->getMediaBox(), target->getMediaBox(), true},
                         {"CropBox", from->getCropBox(), target->getCropBox(), true},
                         {"BleedBox", from->getBleedBox(), nullptr, false},
                         {"TrimBox", from->getTrimBox(), nullptr, false},
                         {"ArtBox", from->getArtBox(), nullptr, false}};
    for (const Box &b : boxes) {
        ScopedValue own;
        srcPage->dictGetRaw(b.key, &own);
        if (!own->isNull()) {
            PDFValue copy;
            d->set(b.key, *CopyObjectDeep(src, own.get(), &copy, nullptr));
        } else if (b.effective) {
            if (!SameBox(b.sourceBox, b.destBox))
                d->set(b.key, Reals(x, {b.sourceBox[0], b.sourceBox[1], b.sourceBox[2], b.sourceBox[3]}));
        } else {
            d->remove(b.key);
        }
    }
    ScopedValue rotation;
    srcPage->dictGetRaw("Rotate", &rotation);
    if (!rotation->isNull()) {
        PDFValue copy;
        d->set("Rotate", *CopyObjectDeep(src, rotation.get(), &copy, nullptr));
    } else if (from->getRotate() != target->getRotate()) {
        d->set("Rotate", IntValue(from->getRotate()));
    }
    PageProperties *props = target->getProperties();
    std::memcpy(props->mediaBox, from->getMediaBox(), sizeof props->mediaBox);
    std::memcpy(props->cropBox, from->getCropBox(), sizeof props->cropBox);
    std::memcpy(props->bleedBox, from->getBleedBox(), sizeof props->bleedBox);
    std::memcpy(props->trimBox, from->getTrimBox(), sizeof props->trimBox);
    std::memcpy(props->artBox, from->getArtBox(), sizeof props->artBox);
    props->rotate = from->getRotate();
    ScopedValue held, heldContents;
    d->getResolved("Resources", &held);
    target->setResources(&held.get());
    d->getRaw("Contents", &heldContents);
    target->setContents(&heldContents.get());
    return 1;
}

namespace {

// The source page a destination array names: an integer is a 0-based
// page index (as the engine reads it), a reference the page it names.
int DestinationPage(const PDFValue &dest, DocCatalog *catalog, int sourcePage) {
    if (!dest.isArray() || dest.arrayGetLength() == 0) return sourcePage;
    const PDFValue &first = dest.getArray()->at(0);
    if (first.isInt()) return first.getInt() + 1;
    if (first.isReference()) {
        const ObjRef r = first.getRef();
        return catalog->findPage(r.num, r.gen < 0 ? 0 : r.gen);
    }
    return sourcePage;
}

}  // namespace

void CDocUpdateEditor::FixLinkTargets(PDFDict *copy, const PDFValue &sourceAnnot, EngineDocument *source, int destPage,
                                      int sourcePage) {
    DocCatalog *catalog = source->getCatalog();
    // The destination page a source page lands on, as a reference (null
    // for a page this document lacks).
    auto retarget = [&](const PDFValue &sourceDest, PDFValue *copyDest) {
        if (!copyDest->isArray() || copyDest->arrayGetLength() < 2) return;
        const int u = DestinationPage(sourceDest, catalog, sourcePage);
        const int t = std::max(u, 1) + destPage - sourcePage;
        PDFValue target;
        if (const ObjRef *r = t >= 1 ? document->getCatalog()->getPageRef(t) : nullptr) {
            target.initRef(r->num, r->gen);
        } else {
            target.initNull();
        }
        PDFValue &slot = copyDest->getArray()->at(0);
        slot.clear();
        slot = target;
    };
    ScopedValue subtype, dest;
    sourceAnnot.dictGetResolved("Subtype", &subtype);
    if (subtype->isName("Link")) {
        sourceAnnot.dictGetResolved("Dest", &dest);
        ScopedValue copyDest;
        copy->getResolved("Dest", &copyDest);
        if (dest->isArray()) retarget(dest.get(), &copyDest.get());
    }
    // A GoTo action of the copy, made indirect, with its D retargeted.
    auto fixAction = [&](const PDFValue &sourceAction, PDFDict *holder, const char *key) {
        ScopedValue s, d;
        if (!sourceAction.isDict()) return;
        sourceAction.dictGetResolved("S", &s);
        if (!s->isName("GoTo")) return;
        ScopedValue raw;
        holder->getRaw(key, &raw);
        XPDObj *action = raw->isReference() ? writer->GetObject(raw.get()) : nullptr;
        if (!action) {
            action = writer->NewObject();
            PDFValue moved;
            holder->getRaw(key, &moved);
            action->SetValue(moved);
            PDFValue ref;
            holder->set(key, *ref.initXPDObj(action));
        }
        sourceAction.dictGetResolved("D", &d);
        if (!action->value.isDict() || !d->isArray() || d->arrayGetLength() < 2) return;
        ScopedValue copyD;
        action->value.dictGetResolved("D", &copyD);
        retarget(d.get(), &copyD.get());
    };
    ScopedValue action, aa, copyAA;
    sourceAnnot.dictGetResolved("A", &action);
    fixAction(action.get(), copy, "A");
    sourceAnnot.dictGetResolved("AA", &aa);
    copy->getResolved("AA", &copyAA);
    if (aa->isDict() && copyAA->isDict()) {
        for (int i = 0; i < aa->getDict()->getLength(); ++i) {
            ScopedValue entry;
            aa->dictGetResolvedAt(i, &entry);
            fixAction(entry.get(), copyAA->getDict(), aa->getDict()->getKey(i));
        }
        copy->set("AA", copyAA.release());
    }
}

int CDocUpdateEditor::CopyPageAnnots(int destPage, EngineDocument *source, int sourcePage,
                                     const std::vector<ObjRef> *list, bool fixLinks) {
    if (!usableDocument() || destPage < 1 || destPage > document->getPageCount() || !source || !source->isOk())
        return 0;
    if (!list || list->empty()) return 1;
    XRefTable *src = source->getXRef();
    XRefTable *x = xref();
    const ObjRef destRef = *document->getCatalog()->getPageRef(destPage);
    XPDObj *page = writer->EditObject(destRef.num, destRef.gen);
    if (!page || !page->value.isDict()) return 0;
    ScopedValue srcPage, srcAnnots, annots;
    if (const ObjRef *r = source->getCatalog()->getPageRef(sourcePage)) src->fetch(r->num, r->gen, &srcPage);
    if (srcPage->isDictOfType("Page")) srcPage->dictGetResolved("Annots", &srcAnnots);
    page->value.dictGetResolved("Annots", &annots);
    if (!annots->isArray()) {
        annots.get().clear();
        annots->initArray(x);
    }
    ExcludeSource(src, source->getCatalog(), true);

    // The annotation an entry names, unresolved, or null.
    auto named = [&](const ObjRef &e) {
        PDFValue v;
        if (e.num > 0) {
            src->makeRef(e.num, e.gen, &v);
        } else if (e.num < 0 && srcAnnots->isArray() && -e.num - 1 < srcAnnots->arrayGetLength()) {
            srcAnnots->getArray()->at(-e.num - 1).copyTo(&v);
        } else {
            v.initNull();
        }
        return v;
    };
    // First pass: an object for every annotation, so references between
    // them (Popup, IRT) land on the copies.
    std::vector<XPDObj *> copies(list->size(), nullptr);
    for (size_t i = 0; i < list->size(); ++i) {
        ScopedValue raw, annot;
        raw.get() = named((*list)[i]);
        raw->resolve(src, &annot);
        if (!annot->isDict()) continue;
        copies[i] = writer->NewObject();
        if ((*list)[i].num > 0) SetXRefEntryTarget(src, (*list)[i].num, (*list)[i].gen, copies[i]->srcNum, -1, true);
    }
    const SkipKeys skipParent = {"Parent"};
    int count = 0;
    for (size_t i = 0; i < list->size(); ++i) {
        if (!copies[i]) continue;
        ScopedValue raw, annot;
        raw.get() = named((*list)[i]);
        raw->resolve(src, &annot);
        PDFValue copy;
        CopyObjectDeep(src, annot.get(), &copy, &skipParent);
        if (!copy.isDict()) {
            copy.clear();
            continue;
        }
        PDFValue pageRef;
        copy.getDict()->set("P", *pageRef.initRef(destRef.num, destRef.gen));
        ScopedValue subtype;
        annot->dictGetResolved("Subtype", &subtype);
        if (subtype->isName("Widget")) {
            // The fields above the widget are copied by form-field merging.
            ScopedValue parent;
            annot->dictGetRaw("Parent", &parent);
            std::unordered_set<int32_t> seen;
            while (parent->isReference() && seen.insert(parent->getRefNum()).second) {
                MarkFieldForMerge(src, parent.get());
                ScopedValue node, next;
                parent->resolve(src, &node);
                if (node->isDict()) node->dictGetRaw("Parent", &next);
                parent.get().clear();
                parent.get() = next.release();
            }
        }
        if (fixLinks) FixLinkTargets(copy.getDict(), annot.get(), source, destPage, sourcePage);
        copies[i]->SetValue(copy);
        PDFValue ref;
        annots->arrayAppend(*ref.initXPDObj(copies[i]));
        ++count;
    }
    ScopedValue rawAnnots;
    page->value.dictGetRaw("Annots", &rawAnnots);
    XPDObj *holder = rawAnnots->isReference() ? writer->GetObject(rawAnnots.get()) : nullptr;
    if (!holder) holder = writer->NewObject();
    PDFValue arrayCopy;
    holder->SetValue(*annots->copyTo(&arrayCopy));
    PDFValue holderRef;
    page->value.getDict()->set("Annots", *holderRef.initXPDObj(holder));
    if (DocPage *target = tavro::LoadedPage(document, destPage)) {
        ScopedValue held;
        page->value.dictGetRaw("Annots", &held);
        target->setAnnotsValue(&held.get());
        // A list the page built already takes the copies too: the editing
        // service and the drawing read it, not the array.
        if (PageAnnotationList *built = target->getAnnotList(false))
            for (XPDObj *c : copies)
                if (c && c->value.isDict())
                    built->addAnnot(built->getCount(),
                                    std::make_unique<PageAnnotation>(document, &c->value, ObjRef{c->srcNum, c->srcGen},
                                                                     destPage, false));
    }
    return count;
}
