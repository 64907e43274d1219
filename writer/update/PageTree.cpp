// Linking new pages into the page tree, and rebuilding a grown tree.
#include <unordered_set>
#include <vector>

#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;

namespace {

// Documents up to this many pages keep their tree.
constexpr int kSmallDocument = 20;
// A node with more kids is rebuilt.
constexpr int kMaxKids = 20;
// Pages per node: groups of 100 above 100 pages, of 10 above 10.
constexpr int kLargeGroup = 100;
constexpr int kSmallGroup = 10;
// Leaves may lie this many levels apart.
constexpr int kMaxLeafSpread = 2;

}  // namespace

int PageTreeNeedsRebuild(XRefTable *xref, const PDFValue &node, int depth, int *smallest, int *largest) {
    struct Item {
        PDFValue node;
        int depth;
    };
    std::vector<Item> work;
    {
        PDFValue first;
        node.copyTo(&first);
        work.push_back({first, depth});
    }
    std::unordered_set<XPDObjBase *> seenObjects;
    std::unordered_set<int32_t> seen;
    int answer = 0;
    // A work list: a damaged tree may nest (or loop) as deep as it likes;
    // a node met twice means the tree is to be rebuilt.
    while (!work.empty() && !answer) {
        Item item = work.back();
        work.pop_back();
        ScopedValue kids;
        if (item.node.isDict()) item.node.dictGetResolved("Kids", &kids);
        item.node.clear();
        if (!kids->isArray() || kids->arrayGetLength() > kMaxKids) {
            answer = 1;
            break;
        }
        bool pages = false, nodes = false;
        std::vector<Item> below;
        for (int i = 0; i < kids->arrayGetLength() && !answer; ++i) {
            const PDFValue &raw = kids->getArray()->at(i);
            const bool again = raw.isXPDObj() ? !seenObjects.insert(raw.getXPDObj()).second
                                              : raw.isRef() && !seen.insert(raw.getRefNum()).second;
            PDFValue kid;
            raw.resolve(xref, &kid);
            if (again) {
                answer = 1;
            } else if (kid.isDictOfType("Pages")) {
                nodes = true;
                below.push_back({kid, item.depth + 1});
                kid.initNone();
            } else if (kid.isDictOfType("Page")) {
                pages = true;
                *smallest = std::min(*smallest, item.depth);
                *largest = std::max(*largest, item.depth);
            } else {
                answer = 1;
            }
            kid.clear();
            if (pages && nodes) answer = 1;
        }
        if (!answer && *largest - *smallest > kMaxLeafSpread) answer = 1;
        for (Item &b : below) {
            if (answer) {
                b.node.clear();
            } else {
                work.push_back(b);
            }
        }
    }
    for (Item &left : work) left.node.clear();
    return answer;
}

int CDocUpdateEditor::InsertPageAt(int position, int32_t num, int32_t gen) {
    if (!usableDocument() || document->getPageCount() == 0) return 0;
    XRefTable *x = xref();
    DocCatalog *catalog = document->getCatalog();
    ScopedValue newRef;
    x->makeRef(num, gen, &newRef);
    const int p = std::max(0, std::min(position, document->getPageCount()));
    const int referencePage = p == 0 ? 1 : p;
    const ObjRef pageRef = *catalog->getPageRef(referencePage);
    ScopedValue page;
    x->fetch(pageRef.num, pageRef.gen, &page);
    if (page->isDict()) {
        ScopedValue parent;
        page->dictGetRaw("Parent", &parent);
        bool first = true;
        std::unordered_set<int32_t> seen;
        // Up the Parent links; a node met again ends the walk.
        while (parent->isReference() && seen.insert(parent->getRefNum()).second) {
            XPDObj *node = writer->GetObject(parent.get());
            if (!node || !node->value.isDict()) break;
            PDFDict *d = node->value.getDict();
            ScopedValue count;
            d->getResolved("Count", &count);
            if (count->isInt()) d->set("Count", IntValue(count->getInt() + 1));
            if (first) {
                first = false;
                ScopedValue kids;
                d->getResolved("Kids", &kids);
                if (!kids->isArray()) kids->initArray(x);
                int at = 0;
                if (p > 0) {
                    for (int i = 0; i < kids->arrayGetLength(); ++i) {
                        const PDFValue &k = kids->getArray()->at(i);
                        if (k.isReference() && k.getRefNum() == pageRef.num) {
                            at = i + 1;
                            break;
                        }
                    }
                }
                PDFValue ref;
                newRef->copyTo(&ref);
                kids->getArray()->insert(at, ref);
                d->set("Kids", kids.release());
                ScopedValue newPage, own;
                if (XPDObj *added = writer->GetObject(newRef.get()); added && added->value.isDict()) {
                    added->value.dictGetRaw("Parent", &own);
                    if (!own->isReference() || own->getRefNum() != parent->getRefNum()) {
                        PDFValue up;
                        parent->copyTo(&up);
                        added->value.getDict()->set("Parent", up);
                    }
                }
            }
            ScopedValue next;
            d->getRaw("Parent", &next);
            parent.get().clear();
            parent.get() = next.release();
        }
    }
    catalog->insertPage(p + 1, num, gen);
    return 1;
}

int CDocUpdateEditor::RebuildPageTree(XPDObj *node, int first, int last) {
    if (!usableDocument()) return 0;
    if (node) return RebuildNode(node, first, last);
    ScopedValue catalog, pages, root;
    catalog.get() = FetchCatalog();
    if (!catalog->isDict()) return 0;
    catalog->dictGetRaw("Pages", &pages);
    if (!pages->isReference()) {
        EmitEngineError(errSyntaxError, -1, "Top-level pages reference is wrong type ({0:s})", pages->getTypeName());
        return 0;
    }
    const int count = document->getPageCount();
    if (count <= kSmallDocument) return 1;
    pages->resolve(xref(), &root);
    int smallest = 0, largest = 0;
    if (!root->isDictOfType("Pages") || !PageTreeNeedsRebuild(xref(), root.get(), 0, &smallest, &largest)) return 1;
    XPDObj *rootNode = writer->GetObject(pages.get());
    if (!rootNode || !rootNode->value.isDict()) return 0;
    for (int n = 1; n <= count; ++n) tavro::LoadedPage(document, n);
    return RebuildNode(rootNode, 1, count);
}

int CDocUpdateEditor::RebuildNode(XPDObj *node, int b, int e) {
    XRefTable *x = xref();
    if (!node->value.isDict()) return 0;
    PDFValue kids;
    kids.initArray(x);
    const int c = e - b + 1;
    if (c > kSmallGroup) {
        const int group = c > kLargeGroup ? kLargeGroup : kSmallGroup;
        for (int start = b; start <= e; start += group) {
            XPDObj *child = writer->NewObject();
            PDFValue d;
            d.initDict(x);
            d.getDict()->set("Type", NameValue("Pages"));
            PDFValue up;
            d.getDict()->set("Parent", *up.initXPDObj(node));
            child->SetValue(d);
            PDFValue ref;
            kids.arrayAppend(*ref.initXPDObj(child));
            RebuildNode(child, start, std::min(e, start + group - 1));
        }
    } else {
        for (int n = b; n <= e; ++n) {
            DocPage *page = tavro::LoadedPage(document, n);
            const ObjRef *ref = document->getCatalog()->getPageRef(n);
            XPDObj *pageObject = ref ? writer->EditObject(ref->num, ref->gen) : nullptr;
            if (!page || !pageObject || !pageObject->value.isDict()) continue;
            PDFDict *d = pageObject->value.getDict();
            // What the page inherited from the nodes it leaves.
            if (!d->hasKey("Resources")) {
                PDFValue resources;
                if (const PDFValue *held = page->getResourceDict()) {
                    held->copyTo(&resources);
                } else {
                    resources.initDict(x);
                }
                d->set("Resources", resources);
            }
            if (!d->hasKey("MediaBox")) d->set("MediaBox", tavro::MakeRealArray(x, page->getMediaBox(), 4));
            if (!d->hasKey("CropBox")) d->set("CropBox", tavro::MakeRealArray(x, page->getCropBox(), 4));
            if (!d->hasKey("Rotate")) d->set("Rotate", IntValue(page->getRotate()));
            PDFValue up;
            d->set("Parent", *up.initXPDObj(node));
            PDFValue pageRef;
            kids.arrayAppend(*pageRef.initRef(ref->num, ref->gen));
        }
    }
    node->value.getDict()->set("Count", IntValue(c));
    node->value.getDict()->set("Kids", kids);
    return 1;
}
