// Drawing a page on an output device: the box of the page or of a slice of
// it, the page's resource scope, and one content interpreter per drawing.
#include <cmath>
#include <cstdio>
#include <memory>

#include "content/ContentInterpreter.h"
#include "content/EngineConfig.h"
#include "content/GfxOpList.h"
#include "content/GfxResourceScope.h"
#include "core/XRefTable.h"
#include "device/OutputDev.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

namespace {

constexpr double kPointsPerInch = 72;

// A rotation brought into 0..359 by one step of 360.
int NormalizeOnce(int rotation) {
    if (rotation >= 360) return rotation - 360;
    if (rotation < 0) return rotation + 360;
    return rotation;
}

}  // namespace

void DocPage::drawContentsOn(ContentInterpreter *interp, OutputDev *out, int opListMode) {
    if (contents.isNull() || contents.isNone()) {
        out->flushDrawing();
        return;
    }
    tavro::OpListPtr list;
    if (opListMode >= 0 && GfxOpList::cacheOf(xref)) {
        list = interp->getOpList(ObjRef{props->pageNum, props->pageGen}, &contents, nullptr);
        // The list could not be recorded (the drawing was cancelled).
        if (!list && opListMode > 0) return;
    }
    interp->setCurrentList(list.get());
    interp->saveState();
    interp->run(&contents, 1);
    interp->restoreState();
    interp->setCurrentList(nullptr);
}

tavro::RefPtr<GfxResourceScope> PageProperties::getResourceScope(XRefTable *xref) {
    const ObjRef owner{pageNum, pageGen};
    RefKeyedCache<GfxResourceScope> *cache = pageNum > 0 ? GfxResourceScope::pageCacheOf(xref) : nullptr;
    if (cache) {
        if (GfxResourceScope *hit = cache->find(owner)) return tavro::RefPtr<GfxResourceScope>(hit);
    } else if (resourceScope) {
        return resourceScope;
    }
    PDFDict *dict = resources.isDict() ? resources.getDict() : nullptr;
    auto scope = tavro::MakeRef<GfxResourceScope>(xref, dict, pageNum > 0 ? &owner : nullptr, nullptr);
    if (cache)
        cache->insert(scope.get());
    else
        resourceScope = scope;
    return scope;
}

void PageProperties::dropResourceScope(XRefTable *xref) {
    if (RefKeyedCache<GfxResourceScope> *cache = pageNum > 0 ? GfxResourceScope::pageCacheOf(xref) : nullptr)
        cache->remove(ObjRef{pageNum, pageGen});
    resourceScope = nullptr;
}

void DocPage::makeBox(const double *area, int rotation, bool topDown, double hDPI, double vDPI, int sliceX, int sliceY,
                      int sliceW, int sliceH, double *box, bool *crop) {
    if (sliceW < 0 || sliceH < 0) {
        for (int i = 0; i < 4; ++i) box[i] = area[i];
        *crop = false;
        return;
    }
    const double sx0 = sliceX * kPointsPerInch / hDPI;
    const double sx1 = (sliceX + sliceW) * kPointsPerInch / hDPI;
    const double sy0 = sliceY * kPointsPerInch / vDPI;
    const double sy1 = (sliceY + sliceH) * kPointsPerInch / vDPI;
    const double cx1 = area[0];
    const double cy1 = area[1];
    const double cx2 = area[2];
    const double cy2 = area[3];
    switch (rotation) {
        case 90:
            box[0] = topDown ? cx1 + sy0 : cx2 - sy1;
            box[2] = topDown ? cx1 + sy1 : cx2 - sy0;
            box[1] = cy1 + sx0;
            box[3] = cy1 + sx1;
            break;
        case 180:
            box[0] = cx2 - sx1;
            box[2] = cx2 - sx0;
            box[1] = topDown ? cy1 + sy0 : cy2 - sy1;
            box[3] = topDown ? cy1 + sy1 : cy2 - sy0;
            break;
        case 270:
            box[0] = topDown ? cx2 - sy1 : cx1 + sy0;
            box[2] = topDown ? cx2 - sy0 : cx1 + sy1;
            box[1] = cy2 - sx1;
            box[3] = cy2 - sx0;
            break;
        default:
            box[0] = cx1 + sx0;
            box[2] = cx1 + sx1;
            box[1] = topDown ? cy2 - sy1 : cy1 + sy0;
            box[3] = topDown ? cy2 - sy0 : cy1 + sy1;
            break;
    }
    *crop = true;
}

void DocPage::display(OutputDev *out, int rotate, int unused, bool printing, int drawContents, int annotMode,
                      int opListMode, int (*abortCheck)(void *), void *abortData, double hDPI, double vDPI) {
    displaySlice(out, rotate, unused, -1, -1, -1, -1, printing, drawContents, annotMode, opListMode, abortCheck,
                 abortData, hDPI, vDPI);
}

void DocPage::displaySlice(OutputDev *out, int rotate, int, int sliceX, int sliceY, int sliceW, int sliceH,
                           bool printing, int drawContents, int annotMode, int opListMode, int (*abortCheck)(void *),
                           void *abortData, double hDPI, double vDPI) {
    hDPI *= props->userUnit;
    vDPI *= props->userUnit;
    if (!out->acceptPageSlice(this, hDPI, vDPI, rotate, false, true, sliceX, sliceY, sliceW, sliceH, printing,
                              abortCheck, abortData))
        return;
    const int rotation = NormalizeOnce(rotate + props->rotate);
    double box[4];
    bool crop = false;
    makeBox(props->cropBox, rotation, out->isTopDown(), hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, &crop);
    EngineConfig *config = tavro::GetEngineConfig();
    if (config && config->getPrintCommands()) {
        const double *mb = props->mediaBox;
        const double *cb = props->cropBox;
        printf("***** MediaBox = ll:%g,%g ur:%g,%g\n", mb[0], mb[1], mb[2], mb[3]);
        printf("***** CropBox = ll:%g,%g ur:%g,%g\n", cb[0], cb[1], cb[2], cb[3]);
        printf("***** Rotate = %d\n", props->rotate);
    }
    tavro::RefPtr<GfxResourceScope> scope;
    {
        tavro::XRefLockHolder hold(xref);
        scope = props->getResourceScope(xref);
    }
    // Starting the page clears the device's bitmap: outside the lock, which
    // the other threads drawing pages of the document wait for.
    auto interp =
        std::make_unique<ContentInterpreter>(document, out, number, scope.get(), box, crop ? props->cropBox : nullptr,
                                             rotation, RecordModeOf(opListMode), abortCheck, abortData, hDPI, vDPI);
    if (drawContents) drawContentsOn(interp.get(), out, opListMode);
    // Without a configuration the defaults hold: annotations are drawn.
    if (!(abortCheck && abortCheck(abortData)) && annotMode >= 0 && out->needsNonText() &&
        (!config || config->getDrawAnnotations()))
        drawAnnotsOn(interp.get(), out, printing, drawContents != 0, annotMode);
    // Destroying the interpreter ends the page on the device.
}

void DocPage::drawAnnotsOn(ContentInterpreter *interp, OutputDev *out, bool printing, bool drawContents,
                           int annotMode) {
    auto drawAll = [&](PageAnnotationList *list) {
        for (int i = 0; i < list->getCount(); ++i) {
            PageAnnotation *a = list->getAnnot(i);
            const bool linkLike = (a->flags & AnnotLinkOrMedia) && !(a->flags & AnnotModified);
            if (linkLike ? drawContents : annotMode != 0) a->draw(interp, printing, false, annotMode > 1);
        }
    };
    PageAnnotationList *built = nullptr;
    {
        // Built on another thread under the document lock (getAnnotList).
        tavro::XRefLockHolder hold(xref);
        built = annotList.get();
    }
    if (!built) {
        std::unique_ptr<PageAnnotationList> temporary;
        {
            tavro::XRefLockHolder hold(xref);
            tavro::ScopedValue resolved;
            annots.resolve(xref, &resolved);
            temporary = std::make_unique<PageAnnotationList>(document, &resolved.get(), number, true);
        }
        drawAll(temporary.get());
        return;
    }
    if (built->getCount() == 0) return;
    EngineConfig *config = tavro::GetEngineConfig();
    if (config && config->getPrintCommands()) printf("***** Annotations\n");
    drawAll(built);
    out->flushDrawing();
}

PageAnnotation *DocPage::findAnnot(int annotNum) {
    PageAnnotationList *list = getAnnotList(true);
    for (int i = 0; list && i < list->getCount(); ++i) {
        if (list->getAnnot(i)->getRef().matches(ObjRef{annotNum, -1})) return list->getAnnot(i);
    }
    return nullptr;
}

std::unique_ptr<ContentInterpreter> DocPage::annotInterpreter(OutputDev *out, int annotNum, int keepZoom, int sliceX,
                                                              int sliceY, int sliceW, int sliceH,
                                                              int (*abortCheck)(void *), void *abortData, double hDPI,
                                                              double vDPI, PageAnnotation **found) {
    tavro::XRefLockHolder hold(xref);
    PageAnnotation *annot = findAnnot(annotNum);
    *found = annot;
    if (!annot) return nullptr;
    if (!keepZoom && (annot->flags & AnnotNoZoom)) {
        hDPI = vDPI = kPointsPerInch;
    } else {
        hDPI *= props->userUnit;
        vDPI *= props->userUnit;
    }
    const int rotation = (annot->flags & AnnotNoRotate) ? 0 : NormalizeOnce(props->rotate);
    double box[4];
    bool crop = false;
    makeBox(annot->rect, rotation, out->isTopDown(), hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, &crop);
    return std::make_unique<ContentInterpreter>(document, out, number, props->getResourceScope(xref).get(), box,
                                                annot->rect, rotation, RecordMode::Record, abortCheck, abortData, hDPI,
                                                vDPI);
}

void DocPage::displayAnnot(OutputDev *out, int annotNum, int keepZoom, int (*abortCheck)(void *), void *abortData,
                           double hDPI, double vDPI) {
    displayAnnotSlice(out, annotNum, -1, -1, -1, -1, keepZoom, abortCheck, abortData, hDPI, vDPI);
}

void DocPage::displayAnnotSlice(OutputDev *out, int annotNum, int sliceX, int sliceY, int sliceW, int sliceH,
                                int keepZoom, int (*abortCheck)(void *), void *abortData, double hDPI, double vDPI) {
    PageAnnotation *annot = nullptr;
    std::unique_ptr<ContentInterpreter> interp = annotInterpreter(out, annotNum, keepZoom, sliceX, sliceY, sliceW,
                                                                  sliceH, abortCheck, abortData, hDPI, vDPI, &annot);
    if (!interp) return;
    annot->draw(interp.get(), false, keepZoom != 0, true);
    out->flushDrawing();
}

void DocPage::displayAnnotOnPage(OutputDev *out, int annotNum, int sliceX, int sliceY, int sliceW, int sliceH, int,
                                 int (*abortCheck)(void *), void *abortData, double hDPI, double vDPI) {
    hDPI *= props->userUnit;
    vDPI *= props->userUnit;
    if (!out->acceptPageSlice(this, hDPI, vDPI, 0, false, false, sliceX, sliceY, sliceW, sliceH, false, abortCheck,
                              abortData))
        return;
    const int rotation = NormalizeOnce(props->rotate);
    double box[4];
    bool crop = false;
    makeBox(props->cropBox, rotation, out->isTopDown(), hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, &crop);
    std::unique_ptr<ContentInterpreter> interp;
    PageAnnotation *annot;
    {
        tavro::XRefLockHolder hold(xref);
        interp = std::make_unique<ContentInterpreter>(document, out, number, props->getResourceScope(xref).get(), box,
                                                      nullptr, rotation, RecordMode::Record, abortCheck, abortData,
                                                      hDPI, vDPI);
        annot = findAnnot(annotNum);
    }
    if (!annot) return;
    annot->draw(interp.get(), false, false, true);
    out->flushDrawing();
}

void DocPage::displayUnderAnnot(OutputDev *out, int annotNum, int keepZoom, int (*abortCheck)(void *), void *abortData,
                                double hDPI, double vDPI) {
    PageAnnotation *annot = nullptr;
    std::unique_ptr<ContentInterpreter> interp =
        annotInterpreter(out, annotNum, keepZoom, -1, -1, -1, -1, abortCheck, abortData, hDPI, vDPI, &annot);
    if (!interp) return;
    drawContentsOn(interp.get(), out, 1);
    if (!(abortCheck && abortCheck(abortData)) && annotList && annotList->getCount() > 0) {
        for (int i = 0; i < annotList->getCount(); ++i) {
            PageAnnotation *other = annotList->getAnnot(i);
            if (other->getRef().num != annotNum) other->draw(interp.get(), false, false, false);
        }
        out->flushDrawing();
    }
    out->flushDrawing();
}
