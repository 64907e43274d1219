#pragma once
// The undo records of annotation properties: the common base that finds
// its annotation by page and number and announces a change, and the record
// of an in-place text edit (RC, Contents, Rect and shape rectangle).
#include <cstdint>
#include <string>

#include "book/UndoStack.h"

class CUndoAnnotSetPropery : public CUndoInfo {
public:
    CUndoAnnotSetPropery(int page, int32_t annotNumber) : m_page(page), m_annotNumber(annotNumber) {}
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }
    // After a successful undo or redo: the model's change announced, its
    // image dropped, the window repainted.
    virtual void NotifyChanged();

protected:
    int32_t m_page;
    int32_t m_annotNumber;
};

class CUndoAnnotSetRichContents : public CUndoAnnotSetPropery {
public:
    // The four rectangles (x0, y0, x1, y1 each) may be null together.
    CUndoAnnotSetRichContents(int page, int32_t annotNumber, std::u16string oldRich, std::u16string newRich,
                              std::u16string oldContents, std::u16string newContents, const double *oldRect,
                              const double *newRect, const double *oldBounds, const double *newBounds);
    int Undo() override;
    int Redo() override;
    void NotifyChanged() override;
    // Writes the values; the result of the contents write, 0 when the
    // annotation is not on its page.
    int ApplyValue(const std::u16string &rich, const std::u16string &contents, const double *rect,
                   const double *bounds);

private:
    std::u16string m_oldRich, m_newRich, m_oldContents, m_newContents;
    double m_oldRect[4] = {0, 0, 0, 0}, m_newRect[4] = {0, 0, 0, 0};
    double m_oldBounds[4] = {0, 0, 0, 0}, m_newBounds[4] = {0, 0, 0, 0};
    int32_t m_rectsGiven = 0;
};
