#pragma once
// What the annotation manager (above the editing service) asks of it for
// one page.

namespace tavro {

// What the manager asks of the annotation editing service for one page:
// the position of an annotation in the selected page's list and its
// hidden-in-view mark.
class PageAnnotLookup {
public:
    virtual ~PageAnnotLookup() = default;
    // The number of annotations, or -1 when the page cannot be selected.
    virtual int SelectPage(int page) = 0;
    virtual void ReleasePage() = 0;
    virtual int FindAnnotByObjNum(int objNum) = 0;
    virtual int SetHiddenInView(int index, bool hidden) = 0;
};

}  // namespace tavro
