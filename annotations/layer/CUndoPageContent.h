#pragma once
// The undo record of a page whose content an annotation command changed
// (flattening): the page object's Contents and Resources before and after
// the change. The annotations that left the page have removal records of
// their own in the same group; this record touches no other key.
#include "book/UndoStack.h"
#include "core/PDFValue.h"

class CUndoPageContent : public CUndoInfo {
public:
    // Takes the page's Contents and Resources as they stand now.
    CUndoPageContent(CPDFBook *book, int page);
    ~CUndoPageContent() override;
    // The page's Contents and Resources after the change.
    void TakeNewContent();

    int Undo() override { return Apply(m_before); }
    int Redo() override { return Apply(m_after); }
    int NeedsReload() override { return 1; }
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }

private:
    struct State {
        PDFValue contents;
        PDFValue resources;
        bool taken = false;
    };
    bool Take(State &state);
    int Apply(const State &state);

    int m_page;
    State m_before;
    State m_after;
};
