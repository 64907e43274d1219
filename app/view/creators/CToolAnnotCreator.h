#pragma once
// The base of the tools that add annotations by mouse: one press becomes a
// new model, which CreateAnnotation writes into the page, names after a new
// talk record, adds to the book's annotation manager and records as one
// undo step. The creators share their activation (nothing stays selected)
// and their mouse moves (the "not allowed" cursor off the pages).
#include <cstdint>
#include <memory>

#include "geometry/PlaneGeometry.h"
#include "view/CToolBase.h"

class CTavroAnnotation;

// Cursors the creators show while the button is held.
constexpr int kCursorMarkupTracking = 328;
constexpr int kCursorNoteTracking = 329;
constexpr int kCursorInkTracking = 331;

// Kinds of DOC_EVENT_ANNOTS_CHANGED the creators send the annotation layer:
// open the pop-up note of a model; begin the undo group a new sticky note
// and the text of its pop-up share (the layer closes it with the pop-up);
// open the in-place text editor on a new free-text model.
constexpr int kAnnotsOpenPopup = 0x01;
constexpr int kAnnotsBeginNoteGroup = 0x03;
constexpr int kAnnotsOpenEditor = 0x70;

class CToolAnnotCreator : public CToolBase {
public:
    using CToolBase::CToolBase;

    void Activate() override;
    void Deactivate() override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;

    // model: a new model whose type, page and geometry are set. The model's
    // index in the manager; -1 without a manager or when the page took no
    // annotation (the model is dropped then). related: a stream handle of
    // the book's update editor the annotation takes (an embedded file, an
    // image, a recorded sound), 0 for none; a handle the annotation did not
    // take is dropped. reserved is kept for the form stamps.
    int CreateAnnotation(std::unique_ptr<CTavroAnnotation> model, int32_t related, int reserved);

protected:
    // Whether the client point lies on a shown page (right and bottom
    // edges of its layout rectangle excluded).
    bool IsOverPage(tavro::BookPoint point) const;
    bool HasManager() const;
    // The client point in page space; the page under it (the current one
    // beside the pages) into *page.
    TFPoint PagePoint(tavro::BookPoint point, int *page) const;
    // The client point in the space of that page, beside it too.
    TFPoint PagePointOn(int page, tavro::BookPoint point) const;
    // Repaints the tracker's figure away: the two points' rectangle with
    // the creators' margin.
    void RepaintBand(tavro::BookPoint a, tavro::BookPoint b);
    void InvalidateView();
    // The first steps of a creation: the talk record, the default style,
    // the annotation on the page and the model in the manager. The model's
    // index, -1 (and nothing left behind) when the page took none.
    int AddModel(std::unique_ptr<CTavroAnnotation> model, int32_t related);
};
