#pragma once
// The undo record of an edit that rewrites one page's content: the page's
// Contents and Resources entries as they were before and after, put back
// into the page dictionary of the incremental writer by undo and redo, the
// engine's page and its recorded operators refreshed and the page drawn
// anew.
#include <memory>

#include "book/UndoStack.h"
#include "core/PDFValue.h"

class XPDObj;

class CUndoTouchupPage : public CUndoInfo {
public:
    CUndoTouchupPage(CPDFBook *book, int page, XPDObj *pageObject);
    ~CUndoTouchupPage() override;

    int Undo() override { return Restore(m_contentsBefore, m_resourcesBefore); }
    int Redo() override { return Restore(m_contentsAfter, m_resourcesAfter); }
    int NeedsReload() override { return 1; }

    void SaveUndoState();
    void SaveRedoState();

    int GetPage() const { return m_page; }
    const PDFValue &ContentsBefore() const { return m_contentsBefore; }
    const PDFValue &ResourcesBefore() const { return m_resourcesBefore; }

private:
    // The page's entry now, as a copy in the writer's object space.
    void Read(const char *key, PDFValue *slot);
    int Restore(const PDFValue &contents, const PDFValue &resources);

    int m_page;
    XPDObj *m_pageObject;
    PDFValue m_contentsBefore, m_resourcesBefore, m_contentsAfter, m_resourcesAfter;
};

// A record of the page's content as it stands, or null without an open
// document with an update editor, or while the undo stack does not record.
std::unique_ptr<CUndoTouchupPage> MakeUndoTouchupPage(CPDFBook *book, int page);
// After the rewrite: with failed set the record is dropped; otherwise its
// after state is stored and it goes onto the undo stack (when recording).
void PushUndoTouchupPage(std::unique_ptr<CUndoTouchupPage> record, CPDFBook *book, bool failed);
// The same record put back at once (the edit could not be completed): the
// page gets its content before the edit again. 1 when it was restored.
int RevertTouchupPage(CUndoTouchupPage *record);
