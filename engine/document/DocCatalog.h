#pragma once
// The catalog of one open document: the page table (every page is read at
// open), page lookup by number and by reference, named destinations, the
// base URI, the document's attachments, the page labels and the catalog
// entries other parts of the engine read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "document/DocPage.h"
#include "document/PageDestination.h"
#include "document/PageLabelRun.h"

class EngineDocument;
class IntHash;
class XRefTable;

// A node of the page-tree cache used to load single pages.
// Nodes are expanded only above DocCatalog::kMaxTreeDepth, which bounds the
// recursion of their destruction.
struct PageTreeNode {
    PageTreeNode(int32_t n, int32_t g, int32_t c, PageTreeNode *p) : num(n), gen(g), count(c), parent(p) {}

    int32_t num;
    int32_t gen;
    int32_t count;                                    // pages below this node
    PageTreeNode *parent;                             // null at the root
    bool expanded = false;                            // kids and props read
    std::vector<std::unique_ptr<PageTreeNode>> kids;  // once expanded
    std::unique_ptr<PageProperties> props;            // once expanded
};

struct EmbeddedFileEntry {
    EmbeddedFileEntry(std::unique_ptr<DynString> n, std::unique_ptr<DynString> d, PDFValue f)
        : name(std::move(n)), description(std::move(d)), file(f) {}
    ~EmbeddedFileEntry() { file.clear(); }
    EmbeddedFileEntry(const EmbeddedFileEntry &) = delete;
    EmbeddedFileEntry &operator=(const EmbeddedFileEntry &) = delete;

    std::unique_ptr<DynString> name;
    std::unique_ptr<DynString> description;  // or null
    PDFValue file;                           // the unresolved reference of the file stream
};

using PageLabelRuns = std::vector<std::unique_ptr<PageLabelRun>>;
using EmbeddedFiles = std::vector<std::unique_ptr<EmbeddedFileEntry>>;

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
    // Closes the gap of page n, just taken out of the page tree; its page
    // object lives on until the catalog goes (a reader may still hold it).
    void removePage(int n);
    const double *getPageCropBox(int n) const;
    int getPageRotate(int n) const;

    // The destination array of a named destination, or null.
    PDFValue *lookupDestArray(const DynString *name, PDFValue *out);
    // The named destination as a new page destination, or null.
    std::unique_ptr<PageDestination> findDest(const DynString *name);
    // The value stored under a text-string key in a name tree, or null.
    PDFValue *lookupNameTree(const PDFValue *tree, const DynString *key, PDFValue *out);
    // The bytes of the Metadata stream (a new string), or null.
    DynString *readMetadata();
    void reloadMetadata();

    // Page labels.
    int readPageLabels(PageLabelRuns *list, const PDFValue *node);
    PageLabelRun *findLabelRun(int page) const;
    // Null when the catalog has no PageLabels.
    const PageLabelRuns *getPageLabels() const { return pageLabels ? &*pageLabels : nullptr; }

    const DynString *getBaseURI() const { return baseURI.get(); }
    // Null when the document names no attachment.
    const EmbeddedFiles *getEmbeddedFiles() const { return embeddedFiles ? &*embeddedFiles : nullptr; }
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
    int readPageLabelNode(PageLabelRuns *list, const PDFValue *node, IntHash *visited, int depth);
    PDFValue *lookupNameTreeNode(const PDFValue *node, const DynString *key, PDFValue *out, int depth);
    // Page slots are filled under the lock and read without it by render
    // threads, so every access is atomic: a reader that sees a page also
    // sees the page's fields and its reference. A slot owns its page (a raw
    // pointer for the atomic access; the destructor and every replacement
    // delete the page it held).
    DocPage *slot(int i) const { return std::atomic_ref<DocPage *>(pages[i]).load(std::memory_order_acquire); }
    void setSlot(int i, std::unique_ptr<DocPage> page) {
        std::atomic_ref<DocPage *>(pages[i]).store(page.release(), std::memory_order_release);
    }

    EngineDocument *document;
    XRefTable *xref;
    std::unique_ptr<PageTreeNode> rootNode;
    std::vector<std::unique_ptr<DocPage>> removedPages;
    DocPage **pages = nullptr;
    ObjRef *pageRefs = nullptr;
    int32_t pageCount = 0;
    int32_t capacity = 0;
    PDFValue dests;
    PDFValue namesDests;
    tavro::DynStringPtr baseURI;
    PDFValue metadata;
    PDFValue structTreeRoot;
    PDFValue outlines;
    PDFValue acroForm;
    PDFValue threads;
    PDFValue ocProperties;
    std::optional<EmbeddedFiles> embeddedFiles;
    int ok = 1;
    std::optional<PageLabelRuns> pageLabels;
    std::recursive_mutex lock;
    int64_t nodesLeft = 0;  // page-tree nodes the walk at open may still visit
};
