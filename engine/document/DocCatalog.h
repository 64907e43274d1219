#pragma once
// The catalog of one open document: the page table (every page is read at
// open), page lookup by number and by reference, named destinations, the
// base URI, the document's attachments, the page labels and the catalog
// entries other parts of the engine read.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/PDFValue.h"

class DocPage;
class DynString;
class EngineDocument;
class IntHash;
class PageDestination;
class PageLabelRun;
class PageProperties;
class PtrList;
class XRefTable;

// A node of the page-tree cache used to load single pages.
struct PageTreeNode {
    int32_t num;
    int32_t gen;
    int32_t count;          // pages below this node
    PageTreeNode *parent;   // null at the root
    PtrList *kids;          // PageTreeNode, null until expanded
    PageProperties *props;  // null until expanded

    static void free(PageTreeNode *node);
};

struct EmbeddedFileEntry {
    DynString *name;
    DynString *description;  // or null
    PDFValue file;           // the unresolved reference of the file stream
};

class DocCatalog {
public:
    explicit DocCatalog(EngineDocument *document);
    ~DocCatalog();
    DocCatalog(const DocCatalog &) = delete;
    DocCatalog &operator=(const DocCatalog &) = delete;

    bool isOk() const { return ok != 0; }
    int getPageCount() const { return pageCount; }
    // Page n (1-based); null outside 1..page count.
    DocPage *getPage(int n) const;
    // The reference of page n; null outside 1..page count.
    const ObjRef *getPageRef(int n) const;
    // The number of the first page whose reference is (num, gen), else 0.
    int findPage(int32_t num, int32_t gen);
    bool isPageLoaded(int n);
    // (Re)creates page n from the page tree; the caller holds getLock().
    void loadPage(int n);
    // Makes room for a page just inserted into the page tree at n and loads it.
    void insertPage(int n, int32_t num, int32_t gen);
    const double *getPageCropBox(int n) const;
    int getPageRotate(int n) const;

    // The destination array of a named destination, or null.
    PDFValue *lookupDestArray(const DynString *name, PDFValue *out);
    // The named destination as a new page destination, or null.
    PageDestination *findDest(const DynString *name);
    // The value stored under a text-string key in a name tree, or null.
    PDFValue *lookupNameTree(const PDFValue *tree, const DynString *key, PDFValue *out);
    // The bytes of the Metadata stream (a new string), or null.
    DynString *readMetadata();
    void reloadMetadata();

    // Page labels.
    int readPageLabels(PtrList *list, const PDFValue *node);
    PageLabelRun *findLabelRun(int page) const;
    PtrList *getPageLabels() const { return pageLabels; }

    const DynString *getBaseURI() const { return baseURI; }
    PtrList *getEmbeddedFiles() const { return embeddedFiles; }
    const PDFValue *getDests() const { return &dests; }
    const PDFValue *getNamesDests() const { return &namesDests; }
    const PDFValue *getMetadata() const { return &metadata; }
    const PDFValue *getStructTreeRoot() const { return &structTreeRoot; }
    const PDFValue *getOutlines() const { return &outlines; }
    const PDFValue *getAcroForm() const { return &acroForm; }
    // The held AcroForm, for the form tree's purge to keep in step.
    PDFValue *getAcroFormForEdit() { return &acroForm; }
    const PDFValue *getThreads() const { return &threads; }
    const PDFValue *getOCProperties() const { return &ocProperties; }
    std::recursive_mutex &getLock() { return lock; }

    // Deepest page or name tree followed; deeper nodes are not read. Real
    // files nest page trees several hundred levels deep; the node count
    // bounds the work, this only the recursion's stack.
    static constexpr int kMaxTreeDepth = 1024;

private:
    bool readPageTree(const PDFValue *catalog);
    int readPageTreeNode(const PDFValue *kid, const PageProperties *inherited, int counted, IntHash *path, int depth);
    void loadPageFromTree(int n, int i, PageTreeNode *node, int depth);
    void storePlaceholder(int n);
    bool growTables(int64_t newCapacity);
    void readBaseURI(const PDFValue *catalog);
    void readEmbeddedFiles(const PDFValue *catalog);
    void readEmbeddedFileNode(const PDFValue *node, IntHash *visited, int depth);
    void addEmbeddedFile(const PDFValue *fileSpec, const PDFValue *key);
    int readPageLabelNode(PtrList *list, const PDFValue *node, IntHash *visited, int depth);
    PDFValue *lookupNameTreeNode(const PDFValue *node, const DynString *key, PDFValue *out, int depth);
    // Page slots are filled under the lock and read without it by render
    // threads, so every access is atomic: a reader that sees a page also
    // sees the page's fields and its reference.
    DocPage *slot(int i) const { return std::atomic_ref<DocPage *>(pages[i]).load(std::memory_order_acquire); }
    void setSlot(int i, DocPage *page) { std::atomic_ref<DocPage *>(pages[i]).store(page, std::memory_order_release); }

    EngineDocument *document;
    XRefTable *xref;
    PageTreeNode *rootNode = nullptr;
    DocPage **pages = nullptr;
    ObjRef *pageRefs = nullptr;
    int32_t pageCount = 0;
    int32_t capacity = 0;
    PDFValue dests;
    PDFValue namesDests;
    DynString *baseURI = nullptr;
    PDFValue metadata;
    PDFValue structTreeRoot;
    PDFValue outlines;
    PDFValue acroForm;
    PDFValue threads;
    PDFValue ocProperties;
    PtrList *embeddedFiles = nullptr;
    int ok = 1;
    PtrList *pageLabels = nullptr;
    std::recursive_mutex lock;
    int64_t nodesLeft = 0;  // page-tree nodes the walk at open may still visit
};
