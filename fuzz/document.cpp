// Arbitrary bytes opened as a document (header check, cross-reference table
// with the retry by reconstruction, catalog, page tree, name trees, page
// labels), then every page, label, attachment and the metadata read, with
// the outline, the links of each page, the article threads and the pages
// their actions lead to.
#include <cstdint>
#include <cstring>

#include "DocumentBytes.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "core/XRefTable.h"
#include "document/ArticleThread.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/FormFieldTree.h"
#include "document/LinkAction.h"
#include "document/OutlineTree.h"
#include "document/PageLabelRun.h"
#include "document/PageLink.h"

namespace {

// Opens every outline entry (a bounded number) and asks for its page.
void WalkOutline(EngineDocument *doc, PtrList *list, int *budget) {
    for (int i = 0; list && i < list->getLength() && *budget > 0; ++i, --*budget) {
        auto *e = static_cast<OutlineEntry *>(list->get(i));
        if (e->getAction()) doc->getActionPage(e->getAction());
        e->updateOpenCount();
        WalkOutline(doc, e->getKids(), budget);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    EngineDocument doc(tavro::fuzz::MemStreamOfBytes(data, size).release(), nullptr);
    if (!doc.isOk()) return 0;
    DocCatalog *cat = doc.getCatalog();
    const int pages = cat->getPageCount();
    char16_t label[64];
    for (int i = 1; i <= pages && i <= 2000; ++i) {
        if (const PageLabelRun *run = cat->findLabelRun(i)) run->formatLabel(i, label, 64);
        double box[4];
        doc.getMeasureBBox(i, box, box + 1, box + 2, box + 3);
        {
            std::lock_guard<std::recursive_mutex> guard(cat->getLock());
            if (i <= 50) cat->loadPage(i);
        }
        tavro::ScopedValue annot;
        cat->getPage(i)->findAnnotEntry(1, &annot);
    }
    int budget = 2000;
    WalkOutline(&doc, doc.getOutline()->getItems(), &budget);
    for (int i = 1; i <= pages && i <= 50; ++i) {
        std::unique_ptr<PageLinkList> links = cat->getPage(i)->getLinks();
        for (int k = 0; k < links->getCount(); ++k) {
            links->getLink(k)->contains(10, 10);
            std::vector<tavro::LinkActionPtr> next;
            tavro::CollectNextActions(&doc, links->getLink(k)->getAction(), &next);
            for (const tavro::LinkActionPtr &a : next) doc.getActionPage(a.get());
            doc.getActionPage(links->getLink(k)->getAction());
        }
    }
    ArticleThreadList threads(cat->getThreads(), cat);
    FormFieldTree form(&doc);
    for (int i = 0; i < form.getCount() && i < 200; ++i) {
        FormFieldNode *field = form.getField(i);
        tavro::ScopedValue dict, da;
        doc.getXRef()->fetch(field->getRef().num, field->getRef().gen, &dict);
        field->getValue(&dict.get());
        field->lookupEntry("DA", &da, 2);
        field->getSelectedIndices(&dict.get(), nullptr, 0);
    }
    cat->findPage(1, 0);
    for (const char *name : {"a", "Chapter1", "\xfe\xff\0a"}) {
        const tavro::DynStringPtr key =
            tavro::MakeDynString(std::string_view(name, name[0] == '\xfe' ? 4 : strlen(name)));
        tavro::ScopedValue dest;
        cat->lookupDestArray(key.get(), &dest);
    }
    doc.getMapScale();
    return 0;
}
