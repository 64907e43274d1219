#pragma once
// Holds the page text service's lock for one page's entry, and leaves it
// (dropping an uncached entry) when the scope ends.
#include "text/PDFTextExtractor.h"

class PageTextLock {
public:
    PageTextLock(CPDFTextExtractor &s, int page, bool keepA, bool analyse, bool mergeRuns = true)
        : service(s), keep(keepA) {
        entry = s.LockPageText(page, keepA, analyse, mergeRuns, &locked);
    }
    ~PageTextLock() {
        if (!locked) return;
        if (keep)
            service.Unlock();
        else
            service.ReleasePending();
    }
    PageTextLock(const PageTextLock &) = delete;
    PageTextLock &operator=(const PageTextLock &) = delete;

    CTextPageCacheEntry *entry = nullptr;

private:
    CPDFTextExtractor &service;
    bool keep;
    bool locked = false;
};
