// An annotation drawn on a page: its appearance form placed on its
// rectangle (keeping its device size when it does not zoom), or for a Link
// its border.
#include <cmath>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "content/GfxXObject.h"
#include "core/XRefTable.h"
#include "document/OptContentConfig.h"
#include "document/PageAnnotation.h"

namespace {

constexpr double kPointsPerInch = 72;

// (x, y) through the inverse of m; false for a singular matrix.
bool InverseTransform(const double *m, double x, double y, double *ux, double *uy) {
    const double det = m[0] * m[3] - m[1] * m[2];
    if (det == 0) return false;
    const double dx = x - m[4];
    const double dy = y - m[5];
    *ux = (m[3] * dx - m[2] * dy) / det;
    *uy = (m[0] * dy - m[1] * dx) / det;
    return true;
}

}  // namespace

void PageAnnotation::dropAppearanceForm() {
    tavro::XRefLockHolder hold(xref);
    if (appearanceForm) Function::Release(appearanceForm);
    appearanceForm = nullptr;
}

void PageAnnotation::draw(ContentInterpreter *interp, bool printing, bool keepZoom, bool drawMarked) {
    if ((flags & AnnotHidden) || (printing && !(flags & AnnotPrint)) || (!printing && (flags & AnnotNoView))) return;
    if (ocMembership && !ocMembership->isVisible()) return;
    if (flags & (AnnotSuppressed | AnnotHiddenInView)) return;
    if ((flags & AnnotModified) && !printing && !drawMarked) return;

    if (isSubtype("Link")) {
        interp->drawAnnotation(nullptr, border.get(), false, rect[0], rect[1], rect[2], rect[3]);
        return;
    }
    GfxFormXObject *form;
    {
        tavro::XRefLockHolder hold(xref);
        if (!appearanceForm && !appearance.isNull() && !appearance.isNone()) {
            tavro::XObjectPtr x = GfxXObject::create(&appearance, xref, nullptr);
            // The annotation keeps the reference.
            if (x && x->getKind() == xobjForm) appearanceForm = static_cast<GfxFormXObject *>(x.release());
        }
        form = appearanceForm;
        // The drawing holds its own reference: the user-interface thread may
        // drop the form meanwhile.
        if (form) Function::AddRef(form);
    }
    if (!form) return;

    double box[4] = {rect[0], rect[1], rect[2], rect[3]};
    bool noRotate = false;
    GfxDrawState *state = interp->getState();
    if (!keepZoom && (flags & AnnotNoZoom)) {
        // The box keeps its device size: from the upper-left corner, the
        // rectangle's size along the device axes.
        const double *ctm = state->getCTM();
        const double dx = ctm[0] * rect[0] + ctm[2] * rect[3] + ctm[4];
        const double dy = ctm[1] * rect[0] + ctm[3] * rect[3] + ctm[5];
        const double scale = printing ? state->hDPI / kPointsPerInch : 1;
        const double w = (rect[2] - rect[0]) * scale;
        const double h = (rect[3] - rect[1]) * scale;
        double ux1, uy1, ux2, uy2;
        if (InverseTransform(ctm, dx, dy, &ux1, &uy1) && InverseTransform(ctm, dx + w, dy + h, &ux2, &uy2)) {
            box[0] = std::fmin(ux1, ux2);
            box[1] = std::fmin(uy1, uy2);
            box[2] = box[0] + std::fabs(ux2 - ux1);
            box[3] = box[1] + std::fabs(uy2 - uy1);
        }
        noRotate = state->rotate >= 1 && (flags & AnnotNoRotate);
    }
    interp->drawAnnotation(form, nullptr, noRotate, box[0], box[1], box[2], box[3]);
    Function::Release(form);
}
