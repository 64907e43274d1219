#pragma once
// Article threads: chains of rectangles ("beads") across pages in reading
// order, read from the catalog's Threads array with each bead's page
// already turned into a page number.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PDFValue.h"

class DocCatalog;
class DynString;
class StrHash;
class ArticleThread;

class ArticleBead {
public:
    ArticleBead(const PDFValue *dict, ObjRef ref, DocCatalog *catalog);
    ArticleBead(const ArticleBead &) = delete;
    ArticleBead &operator=(const ArticleBead &) = delete;

    bool isOk() const { return ok; }

    ObjRef ref;
    ArticleThread *thread = nullptr;  // not owned
    int32_t pageNum = 0;              // 1-based; 0 when not found
    ObjRef pageRef = {0, 0};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool ok = true;
};

class ArticleThread {
public:
    ArticleThread(const PDFValue *dict, ObjRef ref, DocCatalog *catalog);
    ~ArticleThread();
    ArticleThread(const ArticleThread &) = delete;
    ArticleThread &operator=(const ArticleThread &) = delete;

    bool isOk() const { return ok; }
    // The string the I dictionary has under key (Title, Author, ...), or null.
    const DynString *getInfo(const char *key) const;
    int getBeadCount() const { return int(beads.size()); }
    ArticleBead *getBead(int i) const { return i >= 0 && i < getBeadCount() ? beads[size_t(i)].get() : nullptr; }

    ObjRef ref;
    std::map<std::string, std::unique_ptr<DynString>> info;
    std::vector<std::unique_ptr<ArticleBead>> beads;
    bool ok = true;
};

class ArticleThreadList {
public:
    // threads: the catalog's Threads value (resolved).
    ArticleThreadList(const PDFValue *threads, DocCatalog *catalog);
    ArticleThreadList(const ArticleThreadList &) = delete;
    ArticleThreadList &operator=(const ArticleThreadList &) = delete;

    int getCount() const { return int(threads.size()); }
    ArticleThread *getThread(int i) const { return i >= 0 && i < getCount() ? threads[size_t(i)].get() : nullptr; }

    std::vector<std::unique_ptr<ArticleThread>> threads;
};
