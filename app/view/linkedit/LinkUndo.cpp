#include "view/linkedit/LinkUndo.h"

#include <algorithm>
#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"

template <class Op>
int CUndoLinkRecord::OnLink(Op op) {
    PageAnnotEditor *editor = m_book ? tavro::BookAnnotEditor(*m_book) : nullptr;
    if (!editor) return 0;
    int result = 0;
    {
        tavro::AnnotPageSelection page(*editor, m_page);
        if (!page.locked()) return 0;
        const int index = editor->FindAnnotByObjNum(m_objNum);
        if (index >= 0) result = op(*editor, index);
    }
    if (result > 0) tavro::RefreshAfterAnnotEdit(*m_book, m_page);
    return result > 0 ? 1 : 0;
}

CUndoLinkSetRect::CUndoLinkSetRect(int page, int objNum, const double *oldRect, const double *newRect,
                                   bool pointGeometry)
    : CUndoLinkRecord(page, objNum), m_pointGeometry(pointGeometry) {
    std::copy(oldRect, oldRect + 4, m_old);
    std::copy(newRect, newRect + 4, m_new);
}

int CUndoLinkSetRect::Apply(const double *r) {
    return OnLink([&](PageAnnotEditor &e, int i) { return e.SetRect(i, m_pointGeometry, r[0], r[1], r[2], r[3]); });
}

int CUndoLinkMove::Apply(double dx, double dy) {
    return OnLink([&](PageAnnotEditor &e, int i) { return e.MoveAnnot(i, dx, dy); });
}

int CUndoLinkSetPropery::Refresh() {
    if (m_book) tavro::RefreshAfterAnnotEdit(*m_book, m_page);
    return 1;
}

CUndoLinkSetColor::CUndoLinkSetColor(int page, int objNum, const double *oldRgb, const double *newRgb)
    : CUndoLinkSetPropery(page, objNum) {
    std::copy(oldRgb, oldRgb + 3, m_old);
    std::copy(newRgb, newRgb + 3, m_new);
}

int CUndoLinkSetColor::Set(const double *c) {
    return OnLink([&](PageAnnotEditor &e, int i) { return e.SetColor(i, c[0], c[1], c[2]); });
}

int CUndoLinkSetNameValue::Set(const std::string &value) {
    return OnLink([&](PageAnnotEditor &e, int i) { return e.SetNameValue(i, m_key.c_str(), value.c_str()); });
}

int CUndoLinkSetBorderStyle::Set(const tavro::LinkBorder &border) {
    return OnLink([&](PageAnnotEditor &e, int i) { return tavro::ApplyLinkBorder(e, i, border); });
}

CUndoLinkSetLinkAction::CUndoLinkSetLinkAction(CPDFBook *book, int page, int objNum, int index,
                                               tavro::LinkActionState newAction)
    : CUndoLinkSetPropery(page, objNum), m_new(std::move(newAction)) {
    PageAnnotEditor *editor = book ? tavro::BookAnnotEditor(*book) : nullptr;
    if (!editor) return;
    tavro::AnnotPageSelection selected(*editor, page);
    if (selected.locked()) m_old = tavro::ReadLinkAction(*editor, index);
}

int CUndoLinkSetLinkAction::Set(const tavro::LinkActionState &action) {
    return OnLink([&](PageAnnotEditor &e, int i) { return tavro::ApplyLinkAction(e, i, action); });
}

namespace {

int PushWhileRecording(CPDFBook *book, int index, std::unique_ptr<CUndoInfo> record) {
    CUndoStack *stack = book ? book->m_undoStack.get() : nullptr;
    if (index < 0 || !stack || stack->GetState() != CUndoStack::kRecording) return 0;
    return stack->Push(std::move(record));
}

}  // namespace

int PushLinkCreateUndo(CPDFBook *book, int page, int objNum, int index, bool group) {
    CUndoStack *stack = book ? book->m_undoStack.get() : nullptr;
    if (index < 0 || !stack) return 0;
    if (group) stack->BeginGroup(page);
    const int result = PushWhileRecording(book, index, std::make_unique<CUndoLinkCreate>(book, page, objNum, index));
    if (group) stack->EndGroup();
    return result;
}

int PushLinkRemoveUndo(CPDFBook *book, int page, int objNum, int index) {
    return PushWhileRecording(book, index, std::make_unique<CUndoLinkRemove>(book, page, objNum, index));
}
