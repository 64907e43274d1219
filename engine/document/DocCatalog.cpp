#include "document/DocCatalog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/IntHash.h"
#include "core/Memory.h"
#include "core/PtrList.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageDestination.h"
#include "document/PageLabelRun.h"
#include "document/PageTreeRepair.h"

namespace {

void *const kSeen = reinterpret_cast<void *>(1);

// Most page slots made before any page is found (16 MiB of tables).
constexpr int64_t kMaxInitialPages = int64_t(1) << 20;

// Page-tree nodes walked at open: at least this many, and up to this many
// per object of the file (a page object listed in several places counts
// each time).
constexpr int64_t kMinTreeNodes = 1 << 16;
constexpr int64_t kTreeNodesPerObject = 64;

// Largest Metadata stream read into memory.
constexpr int kMaxMetadataBytes = 64 << 20;

// True when the object behind a reference has been seen; marks it seen.
bool SeenBefore(IntHash *visited, const PDFValue &v) {
    if (!v.isReference()) return false;
    const int32_t num = v.getRefNum();
    if (visited->lookup(num)) return true;
    visited->add(num, kSeen);
    return false;
}

}  // namespace

DocCatalog::DocCatalog(EngineDocument *doc) : document(doc), xref(doc->getXRef()) {
    for (PDFValue *v : {&dests, &namesDests, &metadata, &structTreeRoot, &outlines, &acroForm, &threads, &ocProperties})
        v->initNull();

    tavro::ScopedValue catalog;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    if (!catalog->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Catalog object is wrong type ({0:s})", catalog->getTypeName());
        ok = 0;
        return;
    }
    if (!readPageTree(&catalog.get())) {
        ok = 0;
        return;
    }

    catalog->dictGetResolved("Dests", &dests);
    tavro::ScopedValue names;
    catalog->dictGetResolved("Names", &names);
    if (names->isDict()) names->dictGetResolved("Dests", &namesDests);

    readBaseURI(&catalog.get());

    catalog->dictGetResolved("Metadata", &metadata);
    catalog->dictGetResolved("StructTreeRoot", &structTreeRoot);
    catalog->dictGetResolved("Outlines", &outlines);
    catalog->dictGetResolved("AcroForm", &acroForm);
    catalog->dictGetResolved("Threads", &threads);
    catalog->dictGetResolved("OCProperties", &ocProperties);

    readEmbeddedFiles(&catalog.get());

    tavro::ScopedValue labels;
    catalog->dictGetResolved("PageLabels", &labels);
    if (labels->isDict()) {
        pageLabels.emplace();
        readPageLabels(&*pageLabels, &labels.get());
    }
}

DocCatalog::~DocCatalog() {
    rootNode.reset();
    removedPages.clear();
    for (int i = 0; i < capacity; ++i) delete pages[i];
    free(pages);
    free(pageRefs);
    for (PDFValue *v : {&dests, &namesDests, &metadata, &structTreeRoot, &outlines, &acroForm, &threads, &ocProperties})
        v->clear();
}

// ---------------------------------------------------------------------------
// Page table

bool DocCatalog::growTables(int64_t newCapacity) {
    if (newCapacity <= capacity) return true;
    if (newCapacity > INT32_MAX || !tavro::SizeFits(newCapacity, sizeof(DocPage *)) ||
        !tavro::SizeFits(newCapacity, sizeof(ObjRef)))
        return false;
    pages = static_cast<DocPage **>(ReallocArray(pages, newCapacity, sizeof(DocPage *)));
    pageRefs = static_cast<ObjRef *>(ReallocArray(pageRefs, newCapacity, sizeof(ObjRef)));
    for (int64_t i = capacity; i < newCapacity; ++i) {
        pages[i] = nullptr;
        pageRefs[i] = ObjRef{-1, -1};
    }
    capacity = int32_t(newCapacity);
    return true;
}

bool DocCatalog::readPageTree(const PDFValue *catalog) {
    tavro::ScopedValue ref;
    catalog->dictGetRaw("Pages", &ref);
    if (!ref->isReference()) {
        EmitEngineError(errSyntaxError, -1, "Top-level pages reference is wrong type ({0:s})", ref->getTypeName());
        return false;
    }
    tavro::ScopedValue top;
    ref->resolve(xref, &top);
    // A damaged file that lost its top node (cut short, say) still has its
    // pages, which name the node as their parent.
    if (!top->isDict() && ref->isRef() && xref->isRebuilt() && tavro::RepairMissingPagesNode(xref, ref->getRef())) {
        top->clear();
        ref->resolve(xref, &top);
    }
    if (!top->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Top-level pages object is wrong type ({0:s})", top->getTypeName());
        return false;
    }
    tavro::ScopedValue count;
    top->dictGetResolved("Count", &count);
    const int32_t expected = count->isInt() ? count->getInt() : 1;
    // Every page is an object of its own, so the file cannot hold more pages
    // than object numbers: a larger (or negative) Count sizes nothing, and
    // the tables grow as pages are found.
    const int64_t objects = xref->getEntryCount();
    const int64_t initial = std::clamp<int64_t>(expected, 0, std::clamp<int64_t>(objects, 1, kMaxInitialPages));
    growTables(std::max<int64_t>(initial, 1));

    IntHash path;
    path.add(ref->getRefNum(), kSeen);
    // One page object may be listed in several places (each is a page), so
    // a tree that lists its nodes again and again grows exponentially: the
    // nodes walked are bounded by the objects the file holds.
    nodesLeft = std::max<int64_t>(kMinTreeNodes, kTreeNodesPerObject * xref->getEntryCount());
    pageCount = readPageTreeNode(&ref.get(), nullptr, 0, &path, 0);
    if (pageCount < 0) {
        pageCount = 0;
        return false;
    }
    if (pageCount != expected) EmitEngineError(errSyntaxError, -1, "Page count in top-level pages object is incorrect");
    return pageCount > 0;
}

int DocCatalog::readPageTreeNode(const PDFValue *kid, const PageProperties *inherited, int counted, IntHash *path,
                                 int depth) {
    tavro::ScopedValue dict;
    kid->resolve(xref, &dict);
    if (dict->isStream() && dict->getStream()->getDict()) {
        // A page written as a stream object: its dictionary is the page.
        PDFDict *d = dict->getStream()->getDict();
        d->addRef();
        dict->clear();
        dict->initDictTake(d);
    }
    if (!dict->isDict()) {
        // Skipped: the pages found elsewhere in the tree stay.
        EmitEngineError(errSyntaxError, -1, "Kid object (page {0:d}) is wrong type ({1:s})", counted + 1,
                        dict->getTypeName());
        return counted;
    }
    tavro::ScopedValue type, kids;
    dict->dictGetResolved("Type", &type);
    dict->dictGetResolved("Kids", &kids);

    if (type->isName("Pages") || (!type->isName() && kids->isArray() && kids->arrayGetLength() > 0)) {
        PageProperties props(inherited, &dict.get());
        const int n = kids->isArray() ? kids->arrayGetLength() : 0;
        for (int i = 0; i < n; ++i) {
            tavro::ScopedValue element;
            kids->arrayGetRaw(i, &element);
            // A page dictionary may stand in Kids itself.
            if (!element->isReference() && !element->isDict()) continue;
            // Only a node's own ancestors make a loop.
            if (element->isReference() && path->lookup(element->getRefNum())) {
                EmitEngineError(errSyntaxError, -1, "Loop in Pages tree");
                continue;
            }
            if (depth + 1 >= kMaxTreeDepth) {
                EmitEngineError(errSyntaxError, -1, "Pages tree is too deep");
                continue;
            }
            if (nodesLeft <= 0) {
                EmitEngineError(errSyntaxError, -1, "Pages tree is too large");
                return counted;
            }
            --nodesLeft;
            if (element->isReference()) path->add(element->getRefNum(), kSeen);
            counted = readPageTreeNode(&element.get(), &props, counted, path, depth + 1);
            if (element->isReference()) path->remove(element->getRefNum());
            if (counted < 0) return -1;
        }
        return counted;
    }

    if (type->isName("Page") || (!type->isName() && kids->isNull())) {
        if (counted == INT32_MAX) return counted;
        const int32_t num = kid->isReference() ? kid->getRefNum() : 0;
        const int32_t gen = kid->isReference() ? kid->getRefGen() : 0;
        auto page = std::make_unique<DocPage>(document, counted + 1, &dict.get(),
                                              std::make_unique<PageProperties>(inherited, &dict.get()), num, gen);
        if (!page->isOk() || (counted >= capacity && !growTables(int64_t(capacity) + 32))) {
            ok = 0;
            return -1;
        }
        if (kid->isReference()) pageRefs[counted] = ObjRef{num, gen};
        setSlot(counted, std::move(page));
        return counted + 1;
    }

    EmitEngineError(errSyntaxError, -1, "Kid object (page {0:d}) is wrong type ({1:s})", counted + 1,
                    dict->getTypeName());
    return counted;
}

DocPage *DocCatalog::getPage(int n) const { return n >= 1 && n <= pageCount ? slot(n - 1) : nullptr; }

const ObjRef *DocCatalog::getPageRef(int n) const { return n >= 1 && n <= pageCount ? &pageRefs[n - 1] : nullptr; }

int DocCatalog::findPage(int32_t num, int32_t gen) {
    for (int i = 0; i < pageCount; ++i) {
        if (!slot(i)) {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (!slot(i)) loadPage(i + 1);
        }
        if (pageRefs[i].num == num && pageRefs[i].gen == gen) return i + 1;
    }
    return 0;
}

bool DocCatalog::isPageLoaded(int n) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return n >= 1 && n <= pageCount && slot(n - 1) != nullptr;
}

void DocCatalog::storePlaceholder(int n) {
    DocPage *old = slot(n - 1);
    setSlot(n - 1, DocPage::makeEmpty(document, n));
    delete old;  // the slot owned it
}

void DocCatalog::loadPage(int n) {
    if (n < 1 || n > pageCount || n > capacity) return;
    if (!rootNode) {
        tavro::ScopedValue catalog, ref;
        xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
        if (catalog->isDict()) catalog->dictGetRaw("Pages", &ref);
        if (!ref->isReference()) {
            EmitEngineError(errSyntaxError, -1, "Page tree reference is wrong type ({0:s})", ref->getTypeName());
            storePlaceholder(n);
            return;
        }
        rootNode = std::make_unique<PageTreeNode>(ref->getRefNum(), ref->getRefGen(), pageCount, nullptr);
    }
    loadPageFromTree(n, n - 1, rootNode.get(), 0);
}

void DocCatalog::loadPageFromTree(int n, int i, PageTreeNode *node, int depth) {
    if (i >= node->count) {
        EmitEngineError(errSyntaxError, -1, "Internal error in page tree");
        storePlaceholder(n);
        return;
    }
    if (!node->expanded) {
        for (PageTreeNode *a = node->parent; a; a = a->parent) {
            if (a->num == node->num && a->gen == node->gen) {
                EmitEngineError(errSyntaxError, -1, "Loop in Pages tree");
                storePlaceholder(n);
                return;
            }
        }
        tavro::ScopedValue dict;
        xref->fetch(node->num, node->gen, &dict);
        if (!dict->isDict()) {
            EmitEngineError(errSyntaxError, -1, "Page tree object is wrong type ({0:s})", dict->getTypeName());
            storePlaceholder(n);
            return;
        }
        auto props = std::make_unique<PageProperties>(node->parent ? node->parent->props.get() : nullptr, &dict.get());
        tavro::ScopedValue kids;
        dict->dictGetResolved("Kids", &kids);
        if (kids->isArray()) {
            node->props = std::move(props);
            node->expanded = true;
            for (int k = 0; k < kids->arrayGetLength(); ++k) {
                tavro::ScopedValue element;
                kids->arrayGetRaw(k, &element);
                if (!element->isReference()) {
                    EmitEngineError(errSyntaxError, -1, "Page tree reference is wrong type ({0:s})",
                                    element->getTypeName());
                    continue;
                }
                tavro::ScopedValue kidDict;
                element->resolve(xref, &kidDict);
                if (!kidDict->isDict()) {
                    EmitEngineError(errSyntaxError, -1, "Page tree object is wrong type ({0:s})",
                                    kidDict->getTypeName());
                    continue;
                }
                tavro::ScopedValue count;
                kidDict->dictGetResolved("Count", &count);
                node->kids.push_back(std::make_unique<PageTreeNode>(element->getRefNum(), element->getRefGen(),
                                                                    count->isInt() ? count->getInt() : 1, node));
            }
        } else {
            pageRefs[n - 1] = ObjRef{node->num, node->gen};
            auto page = std::make_unique<DocPage>(document, n, &dict.get(), std::move(props), node->num, node->gen);
            DocPage *old = slot(n - 1);
            setSlot(n - 1, page->isOk() ? std::move(page) : DocPage::makeEmpty(document, n));
            delete old;  // the slot owned it
            return;
        }
    }
    for (const auto &owned : node->kids) {
        PageTreeNode *kid = owned.get();
        if (kid->count > i) {
            if (depth + 1 >= kMaxTreeDepth) {
                EmitEngineError(errSyntaxError, -1, "Pages tree is too deep");
                storePlaceholder(n);
                return;
            }
            loadPageFromTree(n, i, kid, depth + 1);
            return;
        }
        i -= std::max(kid->count, 0);
    }
    EmitEngineError(errSyntaxError, -1, "Invalid page count in page tree");
    storePlaceholder(n);
}

void DocCatalog::insertPage(int n, int32_t num, int32_t gen) {
    if (n < 1 || n > pageCount + 1 || pageCount == INT32_MAX) return;
    if (pageCount + 1 > capacity && !growTables(int64_t(capacity) + 32)) return;
    for (int i = pageCount; i >= n; --i) {
        pages[i] = pages[i - 1];
        pageRefs[i] = pageRefs[i - 1];
        if (pages[i]) pages[i]->setNumber(i + 1);
    }
    pages[n - 1] = nullptr;
    pageRefs[n - 1] = ObjRef{num, gen};
    ++pageCount;
    rootNode.reset();
    loadPage(n);
}

void DocCatalog::removePage(int n) {
    if (n < 1 || n > pageCount) return;
    if (pages[n - 1]) removedPages.emplace_back(pages[n - 1]);
    for (int i = n - 1; i + 1 < pageCount; ++i) {
        pages[i] = pages[i + 1];
        pageRefs[i] = pageRefs[i + 1];
        if (pages[i]) pages[i]->setNumber(i + 1);
    }
    --pageCount;
    pages[pageCount] = nullptr;
    rootNode.reset();
}

const double *DocCatalog::getPageCropBox(int n) const {
    DocPage *page = getPage(n);
    return page ? page->getCropBox() : nullptr;
}

int DocCatalog::getPageRotate(int n) const {
    DocPage *page = getPage(n);
    return page ? page->getRotate() : 0;
}

// ---------------------------------------------------------------------------
// Named destinations and name trees

PDFValue *DocCatalog::lookupDestArray(const DynString *name, PDFValue *out) {
    tavro::ScopedValue value;
    value->initNull();
    if (dests.isDict()) {
        std::string key = name->toStdString();
        dests.dictGetResolved(key.c_str(), &value);
    }
    if (value->isNull() && namesDests.isDict()) {
        value->clear();
        lookupNameTree(&namesDests, name, &value);
    }
    if (value->isNull()) return out->initNull();
    if (value->isArray()) return value->copyTo(out);
    if (value->isDict()) {
        tavro::ScopedValue d;
        value->dictGetResolved("D", &d);
        if (d->isArray()) return d->copyTo(out);
    }
    EmitEngineError(errSyntaxWarning, -1, "Bad named destination value");
    return out->initNull();
}

PDFValue *DocCatalog::lookupNameTree(const PDFValue *tree, const DynString *key, PDFValue *out) {
    return lookupNameTreeNode(tree, key, out, 0);
}

PDFValue *DocCatalog::lookupNameTreeNode(const PDFValue *node, const DynString *key, PDFValue *out, int depth) {
    if (!node->isDict() || depth >= kMaxTreeDepth) return out->initNull();
    const TextStringCursor wanted(key);
    tavro::ScopedValue names;
    node->dictGetResolved("Names", &names);
    if (names->isArray()) {
        const int n = names->arrayGetLength();
        for (int i = 0; i + 1 < n; i += 2) {
            tavro::ScopedValue k;
            names->arrayGetResolved(i, &k);
            if (k->isString() && TextStringCursor(k->getString()).compare(wanted) == 0)
                return names->arrayGetResolved(i + 1, out);
        }
        return out->initNull();
    }
    tavro::ScopedValue kids;
    node->dictGetResolved("Kids", &kids);
    if (!kids->isArray()) return out->initNull();
    for (int i = 0; i < kids->arrayGetLength(); ++i) {
        tavro::ScopedValue kid;
        kids->arrayGetResolved(i, &kid);
        if (!kid->isDict()) continue;
        tavro::ScopedValue limits;
        kid->dictGetResolved("Limits", &limits);
        if (!limits->isArray() || limits->arrayGetLength() < 2) continue;
        tavro::ScopedValue low, high;
        limits->arrayGetResolved(0, &low);
        limits->arrayGetResolved(1, &high);
        if (!low->isString() || !high->isString()) continue;
        if (TextStringCursor(low->getString()).compare(wanted) <= 0 &&
            wanted.compare(TextStringCursor(high->getString())) <= 0)
            return lookupNameTreeNode(&kid.get(), key, out, depth + 1);
    }
    return out->initNull();
}

// ---------------------------------------------------------------------------
// Base URI, attachments, metadata

void DocCatalog::readBaseURI(const PDFValue *catalog) {
    tavro::ScopedValue uri;
    catalog->dictGetResolved("URI", &uri);
    if (uri->isDict()) {
        tavro::ScopedValue base;
        uri->dictGetResolved("Base", &base);
        if (base->isString() && base->getString()->getLength() > 0) {
            baseURI = tavro::CopyDynString(base->getString());
            return;
        }
    }
    const DynString *fileName = document->getFileName();
    if (!fileName) return;
    const tavro::DynStringPtr dir(GetDirPart(fileName->getCString()));
    // A name without a folder lies in the current folder.
    std::string folder = dir->getLength() > 0 ? dir->toStdString() : std::string(".");
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(folder, ec);
    std::string text;
    if (!ec) {
        text = full.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
    }
    baseURI = tavro::MakeDynString(text.size() > 0 && text[0] == '/' ? "file://localhost" : "file://localhost/");
    baseURI->appendBytes(text.data(), int(text.size()));
}

void DocCatalog::readEmbeddedFiles(const PDFValue *catalog) {
    tavro::ScopedValue names;
    catalog->dictGetResolved("Names", &names);
    if (!names->isDict()) return;
    tavro::ScopedValue files;
    names->dictGetResolved("EmbeddedFiles", &files);
    if (!files->isDict()) return;
    IntHash visited;
    tavro::ScopedValue raw;
    names->dictGetRaw("EmbeddedFiles", &raw);
    SeenBefore(&visited, raw.get());
    readEmbeddedFileNode(&files.get(), &visited, 0);
}

void DocCatalog::readEmbeddedFileNode(const PDFValue *node, IntHash *visited, int depth) {
    tavro::ScopedValue kids;
    node->dictGetResolved("Kids", &kids);
    if (kids->isArray()) {
        if (depth + 1 >= kMaxTreeDepth) return;
        for (int i = 0; i < kids->arrayGetLength(); ++i) {
            tavro::ScopedValue raw, kid;
            kids->arrayGetRaw(i, &raw);
            if (SeenBefore(visited, raw.get())) continue;
            raw->resolve(xref, &kid);
            if (kid->isDict()) readEmbeddedFileNode(&kid.get(), visited, depth + 1);
        }
        return;
    }
    tavro::ScopedValue names;
    node->dictGetResolved("Names", &names);
    if (!names->isArray()) return;
    for (int i = 1; i < names->arrayGetLength(); ++i) {
        tavro::ScopedValue fileSpec, key;
        names->arrayGetResolved(i, &fileSpec);
        names->arrayGetResolved(i - 1, &key);
        addEmbeddedFile(&fileSpec.get(), &key.get());
    }
}

void DocCatalog::addEmbeddedFile(const PDFValue *fileSpec, const PDFValue *key) {
    if (!fileSpec->isDict()) return;
    tavro::ScopedValue uf, f, desc, ef;
    fileSpec->dictGetResolved("UF", &uf);
    fileSpec->dictGetResolved("F", &f);
    fileSpec->dictGetResolved("Desc", &desc);
    fileSpec->dictGetResolved("EF", &ef);
    if (!ef->isDict()) return;
    tavro::ScopedValue file;
    ef->dictGetRaw("F", &file);
    if (!file->isReference()) return;
    std::unique_ptr<DynString> name(uf->isString()    ? DynString::copy(uf->getString())
                                    : f->isString()   ? DynString::copy(f->getString())
                                    : key->isString() ? DynString::copy(key->getString())
                                                      : DynString::fromCStr("?"));
    std::unique_ptr<DynString> description(desc->isString() ? DynString::copy(desc->getString()) : nullptr);
    if (!embeddedFiles) embeddedFiles.emplace();
    embeddedFiles->push_back(
        std::make_unique<EmbeddedFileEntry>(std::move(name), std::move(description), file.release()));
}

DynString *DocCatalog::readMetadata() {
    if (!metadata.isStream()) return nullptr;
    Stream *s = metadata.getStream();
    tavro::ScopedValue subtype;
    if (PDFDict *d = s->getDict()) d->getResolved("Subtype", &subtype);
    if (!subtype->isName("XML"))
        EmitEngineError(errSyntaxWarning, -1, "Unknown Metadata type: '{0:s}'",
                        subtype->isName() ? subtype->getName() : "???");
    DynString *out = new DynString();
    s->rewind();
    char buf[4096];
    for (int n; (n = s->readBlock(buf, int(sizeof buf))) > 0;) {
        if (out->getLength() > kMaxMetadataBytes - n) {
            EmitEngineError(errSyntaxWarning, -1, "Metadata stream too large; the rest is ignored");
            break;
        }
        out->appendBytes(buf, n);
    }
    s->close();
    return out;
}

void DocCatalog::reloadMetadata() {
    tavro::ScopedValue catalog;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &catalog);
    metadata.clear();
    if (catalog->isDict())
        catalog->dictGetResolved("Metadata", &metadata);
    else
        metadata.initNull();
}

std::unique_ptr<PageDestination> DocCatalog::findDest(const DynString *name) {
    tavro::ScopedValue array;
    if (!name || !lookupDestArray(name, &array)->isArray()) return nullptr;
    auto dest = std::make_unique<PageDestination>(&array.get());
    if (dest->isOk()) return dest;
    return nullptr;
}
