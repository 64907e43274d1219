// Removing a page from the page tree, and what duplicating one needs: its
// own copies of the content streams and annotations, and the inherited
// attributes made explicit when the copy hangs under another node.
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::IntValue;
using tavro::ScopedValue;

namespace {

// Stream data is copied in blocks of this size.
constexpr int kStreamCopyBlock = 40960;

// The value of a writer object as a reference for a dictionary to take.
PDFValue ObjectRef(XPDObj *obj) {
    PDFValue v;
    v.initXPDObj(obj);
    return v;
}

bool SameNumbers(const double *a, const double *b) {
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

PDFValue *GetInheritedPageValue(XRefTable *xref, const PDFValue &node, const char *key, PDFValue *out) {
    out->initNull();
    ScopedValue here;
    node.copyTo(&here.get());
    std::unordered_set<int32_t> seen;
    // Up the Parent links while they lead to Pages nodes; a node met again
    // ends the walk.
    for (;;) {
        ScopedValue dict;
        if (here->isReference() && !seen.insert(here->getRefNum()).second) return out;
        here->resolve(xref, &dict);
        if (!dict->isDictOfType("Pages")) return out;
        ScopedValue value;
        dict->dictGetResolved(key, &value);
        if (!value->isNull() && !value->isNone()) return value->copyTo(out);
        ScopedValue parent;
        dict->dictGetRaw("Parent", &parent);
        if (!parent->isReference()) return out;
        here.get().clear();
        here.get() = parent.release();
    }
}

bool RectEqualsArray(XRefTable *xref, const PDFValue &array, const double *rect) {
    if (!array.isArray() || array.arrayGetLength() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        ScopedValue n;
        array.arrayGetResolved(i, &n);
        if (!n->isNumber() || n->getNum() != rect[i]) return false;
    }
    return true;
}

int CDocUpdateEditor::RemovePageAt(int page) {
    if (!usableDocument() || page < 1 || page > document->getPageCount()) return 0;
    XRefTable *x = xref();
    DocCatalog *catalog = document->getCatalog();
    const ObjRef ref = *catalog->getPageRef(page);
    ScopedValue dict, parent;
    x->fetch(ref.num, ref.gen, &dict);
    if (!dict->isDict()) return 0;
    dict->dictGetRaw("Parent", &parent);
    bool removed = false;
    std::unordered_set<int32_t> seen;
    while (parent->isReference() && seen.insert(parent->getRefNum()).second) {
        XPDObj *node = writer->GetObject(parent.get());
        if (!node || !node->value.isDict()) break;
        PDFDict *d = node->value.getDict();
        if (!removed) {
            ScopedValue kids;
            d->getResolved("Kids", &kids);
            int at = -1;
            for (int i = 0; kids->isArray() && i < kids->arrayGetLength() && at < 0; ++i) {
                const PDFValue &k = kids->getArray()->at(i);
                if (k.isReference() && k.getRefNum() == ref.num) at = i;
            }
            // A parent that does not list the page: nothing changes.
            if (at < 0) return 0;
            kids->getArray()->remove(at);
            d->set("Kids", kids.release());
            removed = true;
        }
        ScopedValue count, next;
        d->getResolved("Count", &count);
        if (count->isInt() && count->getInt() > 0) d->set("Count", IntValue(count->getInt() - 1));
        d->getRaw("Parent", &next);
        parent.get().clear();
        parent.get() = next.release();
    }
    if (!removed) return 0;
    catalog->removePage(page);
    return 1;
}

XPDObj *CDocUpdateEditor::CopyContentStream(const PDFValue &stream) {
    if (!usableDocument() || !stream.isStream()) return nullptr;
    Stream *from = stream.getStream();
    PDFValue dict;
    if (from->getDict()) {
        PDFValue whole;
        whole.initDict(xref());
        for (int i = 0; i < from->getDict()->getLength(); ++i) {
            PDFValue entry;
            CopyValue(from->getDict()->getValueAt(i), &entry, nullptr);
            whole.getDict()->set(from->getDict()->getKey(i), entry);
        }
        dict = whole;
    } else {
        dict = NewDict();
    }
    std::unique_ptr<CachedBlockStream> copy = CachedBlockStream::fromSharedCache(GetBlockCache(), dict);
    if (!copy) return nullptr;
    // The bytes stay encoded: nothing is decoded or encoded again.
    Stream *raw = from->getUndecodedStream();
    raw->rewind();
    std::vector<char> block(kStreamCopyBlock);
    bool complete = true;
    for (int n; (n = raw->readBlock(block.data(), kStreamCopyBlock)) > 0;) {
        // A short write would keep a truncated stream: the copy fails.
        if (copy->write(block.data(), n) < n) {
            complete = false;
            break;
        }
    }
    raw->close();
    if (!complete) return nullptr;
    copy->rewind();
    PDFDict *copyDict = copy->getDict();
    std::unique_ptr<Stream> value(copy.release());
    if (copyDict && copyDict->hasKey("Filter")) value = Stream::buildFilterChain(std::move(value), copyDict);
    PDFValue v;
    v.initStream(std::move(value));
    XPDObj *obj = writer->NewObject();
    obj->SetValue(v);
    return obj;
}

int CDocUpdateEditor::CopyPageContents(const PDFValue &sourcePage, XPDObj *newPage) {
    if (!usableDocument() || !sourcePage.isDict() || !newPage || !newPage->value.isDict()) return 0;
    ScopedValue contents;
    sourcePage.dictGetResolved("Contents", &contents);
    if (contents->isStream()) {
        XPDObj *copy = CopyContentStream(contents.get());
        if (!copy) return 0;
        newPage->value.getDict()->set("Contents", ObjectRef(copy));
        return 1;
    }
    if (!contents->isArray()) return 1;  // no content: a blank copy
    PDFValue list;
    list.initArray(xref());
    int copied = 0;
    for (int i = 0; i < contents->arrayGetLength(); ++i) {
        ScopedValue part;
        contents->arrayGetResolved(i, &part);
        if (!part->isStream()) continue;
        XPDObj *copy = CopyContentStream(part.get());
        if (!copy) {
            list.clear();
            return 0;
        }
        list.arrayAppend(ObjectRef(copy));
        ++copied;
    }
    if (!copied) {
        list.clear();
        return 0;
    }
    newPage->value.getDict()->set("Contents", list);
    return copied;
}

void CDocUpdateEditor::FixInheritedPageAttributes(DocPage *source, XPDObj *copy, const ObjRef &neighbour) {
    if (!usableDocument() || !source || !copy || !copy->value.isDict()) return;
    XRefTable *x = xref();
    PDFDict *d = copy->value.getDict();
    ScopedValue oldParent, neighbourDict, newParent;
    d->getRaw("Parent", &oldParent);
    x->fetch(neighbour.num, neighbour.gen, &neighbourDict);
    if (neighbourDict->isDict()) neighbourDict->dictGetRaw("Parent", &newParent);
    if (!oldParent->isReference() || !newParent->isReference() || oldParent->getRefNum() == newParent->getRefNum())
        return;
    const double *media = source->getMediaBox();
    const double *crop = source->getCropBox();
    if (!d->hasKey("MediaBox")) {
        ScopedValue inherited;
        GetInheritedPageValue(x, newParent.get(), "MediaBox", &inherited);
        if (!RectEqualsArray(x, inherited.get(), media)) d->set("MediaBox", tavro::MakeRealArray(x, media, 4));
    }
    if (!d->hasKey("CropBox")) {
        ScopedValue inherited;
        GetInheritedPageValue(x, newParent.get(), "CropBox", &inherited);
        const bool differs =
            inherited->isNull() ? !SameNumbers(crop, media) : !RectEqualsArray(x, inherited.get(), crop);
        if (differs) d->set("CropBox", tavro::MakeRealArray(x, crop, 4));
    }
    if (!d->hasKey("Rotate")) {
        ScopedValue inherited;
        GetInheritedPageValue(x, newParent.get(), "Rotate", &inherited);
        const int rotate = inherited->isInt() ? inherited->getInt() : 0;
        if (rotate != source->getRotate()) d->set("Rotate", IntValue(source->getRotate()));
    }
    // The resources the copy inherits now, from the source's nodes, become
    // its own; entries it holds already win.
    ScopedValue resources;
    d->getResolved("Resources", &resources);
    if (!resources->isDict()) {
        resources.get().clear();
        resources->initDict(x);
    } else {
        PDFValue own;
        CopyValue(resources.get(), &own, nullptr);
        resources.get().clear();
        resources.get() = own;
    }
    ScopedValue node;
    oldParent->copyTo(&node.get());
    std::unordered_set<int32_t> seen;
    while (node->isReference() && seen.insert(node->getRefNum()).second) {
        ScopedValue nodeDict, nodeResources, next;
        node->resolve(x, &nodeDict);
        if (!nodeDict->isDictOfType("Pages")) break;
        nodeDict->dictGetResolved("Resources", &nodeResources);
        for (int i = 0; nodeResources->isDict() && i < nodeResources->getDict()->getLength(); ++i) {
            const char *category = nodeResources->getDict()->getKey(i);
            ScopedValue from, mine;
            nodeResources->dictGetResolvedAt(i, &from);
            resources->dictGetResolved(category, &mine);
            if (from->isDict()) {
                PDFValue merged;
                if (mine->isDict()) {
                    CopyValue(mine.get(), &merged, nullptr);
                } else {
                    merged.initDict(x);
                }
                for (int k = 0; k < from->getDict()->getLength(); ++k) {
                    const char *name = from->getDict()->getKey(k);
                    if (merged.getDict()->hasKey(name)) continue;
                    PDFValue entry;
                    CopyValue(from->getDict()->getValueAt(k), &entry, nullptr);
                    merged.getDict()->set(name, entry);
                }
                resources->getDict()->set(category, merged);
            } else if (from->isArray()) {
                PDFValue merged;
                if (mine->isArray()) {
                    CopyValue(mine.get(), &merged, nullptr);
                } else {
                    merged.initArray(x);
                }
                for (int k = 0; k < from->arrayGetLength(); ++k) {
                    ScopedValue name;
                    from->arrayGetResolved(k, &name);
                    if (!name->isName()) continue;
                    bool held = false;
                    for (int m = 0; m < merged.arrayGetLength() && !held; ++m)
                        held = merged.getArray()->at(m).isName(name->getName());
                    if (!held) merged.arrayAppend(tavro::NameValue(name->getName()));
                }
                resources->getDict()->set(category, merged);
            }
        }
        nodeDict->dictGetRaw("Parent", &next);
        node.get().clear();
        node.get() = next.release();
    }
    d->set("Resources", resources.release());
}

int CDocUpdateEditor::CopyOwnPageAnnots(const PDFValue &sourcePage, XPDObj *newPage) {
    if (!usableDocument() || !sourcePage.isDict() || !newPage || !newPage->value.isDict()) return 0;
    PDFDict *d = newPage->value.getDict();
    d->remove("Annots");
    ScopedValue annots;
    sourcePage.dictGetResolved("Annots", &annots);
    if (!annots->isArray()) return 1;
    // First an object for every annotation copied, so that Popup, Parent
    // and IRT between them land on the copies; widgets stay with their
    // fields.
    std::unordered_map<int32_t, XPDObj *> copies;
    std::vector<std::pair<int, XPDObj *>> order;
    for (int i = 0; i < annots->arrayGetLength(); ++i) {
        ScopedValue raw, annot, subtype;
        annots->arrayGetRaw(i, &raw);
        annots->arrayGetResolved(i, &annot);
        if (!annot->isDict()) continue;
        annot->dictGetResolved("Subtype", &subtype);
        if (subtype->isName("Widget")) continue;
        XPDObj *obj = writer->NewObject();
        if (raw->isReference()) copies[raw->getRefNum()] = obj;
        order.emplace_back(i, obj);
    }
    PDFValue list;
    list.initArray(xref());
    const SkipKeys skip = {"P"};
    for (auto &[index, obj] : order) {
        ScopedValue annot;
        annots->arrayGetResolved(index, &annot);
        PDFValue copy;
        CopyValue(annot.get(), &copy, &skip);
        if (!copy.isDict()) {
            copy.clear();
            writer->DeleteObjectByNumber(obj->srcNum, obj->srcGen);
            continue;
        }
        for (const char *key : {"Popup", "Parent", "IRT"}) {
            ScopedValue link;
            copy.getDict()->getRaw(key, &link);
            if (!link->isReference()) continue;
            auto it = copies.find(link->getRefNum());
            if (it != copies.end()) copy.getDict()->set(key, ObjectRef(it->second));
        }
        copy.getDict()->set("P", ObjectRef(newPage));
        obj->SetValue(copy);
        list.arrayAppend(ObjectRef(obj));
    }
    if (list.arrayGetLength() > 0) {
        d->set("Annots", list);
    } else {
        list.clear();
    }
    return 1;
}
