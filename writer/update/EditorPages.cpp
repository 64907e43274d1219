#include "writer/update/EditorPages.h"

#include <mutex>

#include "document/DocCatalog.h"
#include "document/EngineDocument.h"

DocPage *tavro::LoadedPage(EngineDocument *doc, int n) {
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    if (!catalog || n < 1 || n > catalog->getPageCount()) return nullptr;
    if (DocPage *page = catalog->getPage(n)) return page;
    std::lock_guard<std::recursive_mutex> guard(catalog->getLock());
    if (!catalog->getPage(n)) catalog->loadPage(n);
    return catalog->getPage(n);
}
