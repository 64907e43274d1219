#include "TavroEditPages.h"

#include <cstdio>

#include "book/EngineStartup.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

bool ParsePageEditOption(const std::string &arg, PageEditOptions *o) {
    if (arg == "--rewrite") return o->rewrite = true;
    if (arg == "--measure") return o->measure = true;
    if (arg == "--view-only") return o->viewOnly = true;
    if (arg == "--clip-test") return o->clipTest = true;
    if (arg == "--redact-images") return o->redactImages = true;
    return false;
}

bool NeedsCompactedSave(const PageEditOptions &o) { return o.rewrite; }

bool RunPageEdits(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    if (!o.measure && !o.rewrite) return true;
    CPageEditSession session(&editor, 0);
    if (o.measure) {
        EngineDocument *doc = session.getDocument();
        for (int p = 1; doc && p <= doc->getPageCount(); ++p) {
            CPageEditSession::PageCounts c;
            if (!session.MeasurePage(p, &c)) continue;
            printf("page %d: clipped %d text %d images %d, hidden %d text %d images %d, images %d\n", p,
                   c.clippedObjects, c.clippedText, c.clippedImages, c.hiddenObjects, c.hiddenText, c.hiddenImages,
                   c.imagesSeen);
        }
    }
    if (o.rewrite) {
        // Without a reason to rewrite, every page is rewritten anyway.
        session.forceRewrite = !o.viewOnly && !o.clipTest;
        if (!session.RewritePageContent(nullptr, nullptr, o.clipTest, o.viewOnly, o.redactImages)) {
            *error = session.getFailedPage()
                         ? "cannot write the content of page " + std::to_string(session.getFailedPage())
                         : "cannot rewrite the page content";
            return false;
        }
    }
    return true;
}

bool SaveCompacted(CDocUpdateEditor &editor, const char *path) {
    CPageEditSession session(&editor, 0);
    return session.SaveAs(path, 1, 0, 1) > 0;
}

}  // namespace tavro
