#include "annotations/fieldedit/SavedAppearance.h"

#include "annotations/edit/PageAnnotEditor.h"
#include "core/PDFValue.h"
#include "document/PageAnnotation.h"

void RestoreSavedAppearance(PageAnnotEditor *service, int page, PageAnnotation *annot, const PDFValue &saved) {
    annot->dropAppearanceForm();
    annot->appearance.clear();
    if (!saved.isNull()) saved.copyTo(&annot->appearance);
    if (!(annot->flags & PageAnnotEditor::kUnrecordedMask)) {
        const double *r = annot->rect;
        service->AddChange(page, annot->flags & AnnotModified ? 1 : 2, r[0], r[1], r[2], r[3]);
    }
}
