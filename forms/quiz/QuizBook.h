#pragma once
// What the quiz widgets and their manager need of the document controller:
// its form model and annotation editor, the page-to-window transform, the
// page boxes the marks are drawn over and the player's click setting. The
// book implements it for player books; tests give a stand-in over a form
// session.
#include "book/BookGeometry.h"

class CFormModel;
class PageAnnotEditor;

namespace tavro {

class CTestWidgetManager;

class QuizBook {
public:
    virtual ~QuizBook() = default;
    // Null when the document has none; then nothing of the quiz happens.
    virtual CFormModel *FormModel() = 0;
    virtual PageAnnotEditor *AnnotEditor() = 0;
    // 0 only when the document's "QA.CheckOnClick" is false.
    virtual int GetQACheckOnClick() = 0;
    // A page-space rectangle in the view window's client coordinates.
    virtual plat::ui::Rect PageRectToDevice(int page, const double *rect) = 0;
    // The crop box and the page's rotation plus the view's (any thread);
    // false, the box zero, for a page outside the document.
    virtual bool GetPageBox(int page, double *cropBox, int *rotation) = 0;
    // The renderer's device resolution in dots per inch.
    virtual double DeviceResolution() { return 72; }
    // The page's UserUnit (points a unit): its image shows it at its true size.
    virtual double PageUserUnit(int) { return 1; }
    // Null when the book has no quiz manager.
    virtual CTestWidgetManager *QuizManager() = 0;
};

}  // namespace tavro
