#pragma once
// The base of the tools that add annotations by mouse: one press becomes a
// new model, which CreateAnnotation writes into the page, names after a new
// talk record, adds to the book's annotation manager and records as one
// undo step. The creators share their activation (nothing stays selected)
// and their mouse moves (the "not allowed" cursor off the pages).
#include <memory>

#include "view/CToolBase.h"

class CTavroAnnotation;

class CToolAnnotCreator : public CToolBase {
public:
    using CToolBase::CToolBase;

    void Activate() override;
    void Deactivate() override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;

    // model: a new model whose type, page and geometry are set. The model's
    // index in the manager; -1 without a manager or when the page took no
    // annotation (the model is dropped then). relatedObjNum and reserved
    // are kept for the creators that refer to a stream of their own.
    int CreateAnnotation(std::unique_ptr<CTavroAnnotation> model, int relatedObjNum, int reserved);

protected:
    // Whether the client point lies on a shown page (right and bottom
    // edges of its layout rectangle excluded).
    bool IsOverPage(tavro::BookPoint point) const;
};
