#include "view/linkedit/LinkCreateTools.h"

#include <algorithm>
#include <climits>

#include "annotations/edit/PageAnnotEditor.h"
#include "book/AnnotRemoveUndo.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "document/PageAnnotation.h"
#include "text/TextSelection.h"
#include "view/PageView.h"
#include "view/TextRangeTracker.h"
#include "view/ViewToolRegistry.h"
#include "view/ViewTrackers.h"
#include "view/linkedit/CLinkData.h"
#include "view/linkedit/LinkDialogFields.h"
#include "view/linkedit/LinkEdits.h"
#include "view/linkedit/LinkUndo.h"

using plat::ui::Rect;
using tavro::BookPoint;

namespace {

constexpr int kRepaintMargin = 5;

void ColorBytes(uint32_t colorRef, int *r, int *g, int *b) {
    *r = int(colorRef & 0xFF);
    *g = int(colorRef >> 8 & 0xFF);
    *b = int(colorRef >> 16 & 0xFF);
}

}  // namespace

CToolLinkCreate::CToolLinkCreate(CPDFBook *book, plat::Window *view, unsigned toolId, int cursor)
    : CToolBase(book, view, toolId), m_linkSel(std::make_unique<CToolLinkSel>(book, view, 0)) {
    m_cursor = cursor;
}

bool CToolLinkCreate::HasDocument() const { return m_book && m_book->IsOpen(); }

CToolLinkSel &CToolLinkCreate::Sel() {
    if (!m_linkSel->GetFeedback()) m_linkSel->SetFeedback(m_feedback);
    return *m_linkSel;
}

void CToolLinkCreate::Activate() {
    if (auto *view = dynamic_cast<tavro::PageView *>(m_feedback)) view->OnEditDeselect();
    if (m_bookView) m_bookView->Invalidate();
}

void CToolLinkCreate::Deactivate() {
    if (m_bookView) m_bookView->Invalidate();
}

bool CToolLinkCreate::OnMouseMove(unsigned, BookPoint) { return true; }

bool CToolLinkCreate::OnRButtonDown(unsigned flags, BookPoint point) {
    if (Sel().selection().empty()) return true;
    return Sel().OnRButtonDown(flags, point);
}

void CToolLinkCreate::Draw(tavro::ViewDC *dc) { Sel().Draw(dc); }

bool CToolLinkCreate::OnCmdMsg(int id) { return Sel().OnCmdMsg(id); }

bool CToolLinkCreate::OnUpdateCmd(int id, tavro::CmdUI &ui) { return Sel().OnUpdateCmd(id, ui); }

int CToolLinkCreate::FinishLink(int page, int objNum, const CLinkData &data) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
    if (!editor || objNum < 1) return 0;
    int index = -1;
    {
        tavro::AnnotPageSelection s(*editor, page);
        index = s.locked() ? editor->FindAnnotByObjNum(objNum) : -1;
        if (index >= 0) tavro::WriteNewLinkData(*editor, index, data);
    }
    if (index < 0) return 0;
    PushLinkCreateUndo(m_book, page, objNum, index, true);
    m_book->m_modified = 1;
    tavro::RefreshAfterAnnotEdit(*m_book, page);
    // A new object has no generation yet: the page's list names it.
    PageAnnotation *annot = m_book->FindAnnotByRef(objNum, -1, page);
    const tavro::LinkRef link{page, objNum, annot ? annot->ref.gen : -1};
    Sel().SelectLink(&link, false);
    return objNum;
}

CToolLinkRectangle::CToolLinkRectangle(CPDFBook *book, plat::Window *view, unsigned)
    : CToolLinkCreate(book, view, kToolId, kCursor) {}

bool CToolLinkRectangle::OnLButtonDown(unsigned, BookPoint point) {
    if (!HasDocument()) return true;
    float px, py;
    int page = -1;
    m_book->DeviceToPagePoint(&px, &py, &page, point.x, point.y);
    const int previous = m_cursor;
    m_cursor = kCursorTracking;
    tavro::CRectangleTracker tracker(m_feedback, point.x, point.y);
    int made = 0;
    if (tracker.TrackRubberBand(point) && tracker.m_moved == 1 && page > 0) {
        float x0, y0, x1, y1;
        int p0 = page, p1 = page;
        m_book->DeviceToPagePoint(&x0, &y0, &p0, tracker.m_start.x, tracker.m_start.y);
        m_book->DeviceToPagePoint(&x1, &y1, &p1, tracker.m_end.x, tracker.m_end.y);
        CLinkData data;
        PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
        if (editor && x1 != x0 && y1 != y0 && tavro::RunLinkDialog(*m_book, &data)) {
            int r, g, b;
            ColorBytes(data.color, &r, &g, &b);
            int objNum = 0;
            {
                tavro::AnnotPageSelection s(*editor, page);
                if (s.locked())
                    objNum = editor->CreateBoxAnnot("Link", r, g, b, u"", u"", std::min(x0, x1), std::min(y0, y1),
                                                    std::max(x0, x1), std::max(y0, y1), 1.0);
            }
            made = FinishLink(page, objNum, data);
        }
    }
    if (!made && m_feedback) {
        const plat::ui::Rect band{tracker.m_start.x, tracker.m_start.y, tracker.m_end.x, tracker.m_end.y};
        m_feedback->Repaint(band.normalized().inflated(kRepaintMargin));
    } else if (made && m_bookView) {
        m_bookView->Invalidate();
    }
    m_cursor = previous;
    return true;
}

CToolLinkText::CToolLinkText(CPDFBook *book, plat::Window *view, unsigned)
    : CToolLinkCreate(book, view, kToolId, kCursor) {
    if (book && book->IsOpen()) book->GetTextPage();
}

bool CToolLinkText::OnLButtonDown(unsigned, BookPoint point) {
    if (!HasDocument()) return true;
    float px, py;
    int page = -1;
    m_book->DeviceToPagePoint(&px, &py, &page, point.x, point.y);
    const int previous = m_cursor;
    m_cursor = kCursorText;
    tavro::CTextRangeSelectTracker tracker(m_feedback, m_book, {}, 0, point.x, point.y);
    tracker.m_lowerBound = {page, 0, 0};
    tracker.m_upperBound = {page, INT_MAX, INT_MAX};
    const bool tracked = tracker.TrackRubberBand(point);
    if (!tracked && tracker.CaretShown()) {
        // The caret line the press drew goes with it.
        const auto erase = [&] { m_book->DrawXorLine(tracker.m_current.page, tracker.m_caretLine); };
        if (m_feedback)
            m_feedback->XorFeedback(erase);
        else
            erase();
    }
    if (tracked) {
        const tavro::TextPoint &a = tracker.m_anchor, &c = tracker.m_current;
        const int from[2] = {a.word, a.caret}, to[2] = {c.word, c.caret};
        m_book->SelectTextRange(a.page, from, c.page, to, 0);
        std::unique_ptr<CTextSelection> selection;
        if (m_book->m_selections.size() == 1) selection = m_book->DetachTextSelection(0);
        int made = 0;
        PageAnnotEditor *editor = tavro::BookAnnotEditor(*m_book);
        CLinkData data;
        if (selection && !selection->quads.empty() && editor && tavro::RunLinkDialog(*m_book, &data)) {
            const int linkPage = selection->page;
            int r, g, b;
            ColorBytes(data.color, &r, &g, &b);
            int objNum = 0;
            {
                tavro::AnnotPageSelection s(*editor, linkPage);
                if (s.locked())
                    objNum = editor->CreateTextMarkupAnnot("Link", std::move(selection), r, g, b, u"", u"", 1.0);
            }
            made = FinishLink(linkPage, objNum, data);
        }
        if (!made && selection) m_book->AddTextSelection(std::move(selection), 0);
        m_book->ClearTextSelection();
    }
    m_cursor = previous;
    if (m_bookView) m_bookView->Invalidate();
    return true;
}

namespace tavro {

void RegisterLinkTools() {
    RegisterViewTool(int(CToolLinkText::kToolId),
                     [](CPDFBook *book, plat::Window *view) { return std::make_unique<CToolLinkText>(book, view, 0); });
    RegisterViewTool(int(CToolLinkRectangle::kToolId), [](CPDFBook *book, plat::Window *view) {
        return std::make_unique<CToolLinkRectangle>(book, view, 0);
    });
    RegisterViewTool(int(CToolLinkSel::kToolId),
                     [](CPDFBook *book, plat::Window *view) { return std::make_unique<CToolLinkSel>(book, view, 0); });
}

}  // namespace tavro
