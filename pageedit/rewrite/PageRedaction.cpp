// Redaction and content removal on one page: the content rewriter leaves
// out what lies under the quads or what the removal set names, the image
// samples under the quads are overwritten, and the areas are filled or cut
// out of the page.
#include <string>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "pageedit/PathList.h"
#include "pageedit/rewrite/PageContentWrap.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "pageedit/rewrite/RedactImage.h"
#include "pageedit/rewrite/RedactMarks.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr double kMaxColor = 255;

// The optional-content states of the document, every group on for one
// scope: content of hidden layers is redacted too and keeps its state.
class AllLayersOn {
public:
    explicit AllLayersOn(EngineDocument *doc) : oc(doc->getOptContentConfig()) {
        if (oc && oc->getGroupCount() > 0) {
            saved = oc->saveStates();
            oc->setAllOn();
        }
    }
    ~AllLayersOn() {
        if (saved) {
            oc->restoreStates(saved);
            DeleteDynString(saved);
        }
    }
    AllLayersOn(const AllLayersOn &) = delete;
    AllLayersOn &operator=(const AllLayersOn &) = delete;

private:
    OptContentConfig *oc;
    DynString *saved = nullptr;
};

}  // namespace

int CPageEditSession::rewritePage(int page, const std::vector<RedactQuad> *quads,
                                  const std::unordered_set<int32_t> *removalSet, int fillR, int fillG, int fillB,
                                  int clipOut, int textOnly, int imageSelector) {
    failedPage = 0;
    if (!editor || !document || !document->isOk() || !writer) return 0;
    if (page < 1 || page > document->getPageCount()) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    XRefTable *xref = document->getXRef();
    tavro::XRefLockHolder fetchLock(xref);
    AllLayersOn layers(document);
    DocPage *docPage = document->getCatalog()->getPage(page);
    const ObjRef *ref = document->getCatalog()->getPageRef(page);
    if (!docPage || !ref) return 0;
    ScannedXObjectTable xobjects, fonts;
    {
        tavro::ScopedValue dict;
        xref->fetch(ref->num, ref->gen, &dict);
        if (dict->isDict()) CollectPageResources(xref, xobjects, fonts, dict.get());
    }
    XObjScanOutputDev device(writer, editor, &xobjects, &fonts, 1, 0, 1, 0, textOnly, imageSelector);
    if (quads) device.setRedactionQuads(*quads);
    if (removalSet) device.setRemovalSet(removalSet);
    device.rewriting = 1;
    docPage->displaySlice(&device, 0, 0, -1, -1, -1, -1, false, 1, -1, -1, nullptr, nullptr, 72, 72);
    if (device.writeFailedPage) {
        failedPage = page;
        return 0;
    }
    if (!quads) return 1;
    std::unique_ptr<TPathList> area = UnionOfQuads(*quads);
    std::string overlay;
    if (area && fillR >= 0 && fillG >= 0 && fillB >= 0) {
        overlay = tavro::kSaveStateMarker;
        for (int c : {fillR, fillG, fillB}) {
            XObjScanOutputDev::WriteContentNumber(overlay, c / kMaxColor);
            overlay += ' ';
        }
        overlay += "rg\n1 0 0 RG\n";
        WritePathListOperators(overlay, *area, 0);
        overlay += "f\n";
        overlay += tavro::kRestoreStateMarker;
    } else if (area && clipOut) {
        // The crop box counter-clockwise, the areas clockwise inside it:
        // under the non-zero rule the clip is the crop box less the areas.
        const double *crop = docPage->getCropBox();
        TPathList box;
        box.AddRect(crop[0], crop[1], crop[2], crop[3]);
        std::string clip = tavro::kSaveStateMarker;
        WritePathListOperators(clip, box, 0);
        WritePathListOperators(clip, *area, 1);
        clip += "W n\n";
        if (!tavro::PrependPageContent(editor, page, clip)) {
            failedPage = page;
            return 0;
        }
        overlay = tavro::kRestoreStateMarker;
    }
    if (!overlay.empty() && !tavro::AppendPageContent(editor, page, overlay, nullptr)) {
        failedPage = page;
        return 0;
    }
    // Every image a quad touches loses the covered samples, unless only
    // text is redacted or a selector names another image.
    if (textOnly) return 1;
    bool imagesDone = true;
    for (auto &entry : xobjects) {
        ScannedXObject &r = *entry.second;
        if (r.useCount < 1 || !r.flag || r.quads.empty()) continue;
        if (imageSelector > 0 && r.objectNumber != imageSelector) continue;
        imagesDone = RedactImage(editor, writer, &r) && imagesDone;
    }
    if (!imagesDone) failedPage = page;
    return imagesDone ? 1 : 0;
}

int CPageEditSession::RedactAreas(int page, const std::vector<RedactQuad> &quads, int fillR, int fillG, int fillB,
                                  int clipOut, int textOnly, int imageSelector) {
    if (quads.empty()) return 0;
    return rewritePage(page, &quads, nullptr, fillR, fillG, fillB, clipOut, textOnly, imageSelector);
}

int CPageEditSession::RedactQuadPoints(int page, const double *points, int count, int clipOut, int textOnly) {
    if (!points || count < 4) return 0;
    return RedactAreas(page, QuadsFromPoints(points, count), -1, -1, -1, clipOut, textOnly, 0);
}

int CPageEditSession::RedactRegions(int page, std::vector<TBox> &rects, int fillR, int fillG, int fillB, int textOnly,
                                    int imageSelector) {
    if (rects.empty()) return 0;
    return RedactAreas(page, QuadsFromRects(rects), fillR, fillG, fillB, 0, textOnly, imageSelector);
}

int CPageEditSession::RedactMarkedAreas(int page) {
    if (!document || page < 1 || page > document->getPageCount()) return 0;
    std::vector<RedactQuad> quads;
    for (const std::array<double, 8> &c : tavro::RedactMarkCorners(document, page))
        quads.emplace_back(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    if (quads.empty()) return 0;
    return RedactAreas(page, quads, -1, -1, -1, 1, 0, 0);
}

int CPageEditSession::RemovePageContentObjects(int page, const std::unordered_set<int32_t> *removalSet) {
    return rewritePage(page, nullptr, removalSet, -1, -1, -1, 0, 1, 0);
}
