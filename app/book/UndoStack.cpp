// The undo stack and its groups.
#include "book/UndoStack.h"

#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "ui/core/Window.h"

// --- groups

int CUndoGroup::Add(std::unique_ptr<CUndoInfo> record) {
    record->m_book = m_book;
    m_members.push_back(std::move(record));
    return Count();
}

int CUndoGroup::Undo() {
    m_reload = 0;
    for (size_t i = m_members.size(); i-- > 0;) {
        const int result = m_members[i]->Undo();
        if (result <= 0) {
            // Put back what this group already reverted: the document stays
            // as the step left it.
            for (size_t j = i + 1; j < m_members.size(); ++j) m_members[j]->Redo();
            m_reload = 0;
            return result;
        }
        if (!m_reload && m_members[i]->NeedsReload()) m_reload = 1;
    }
    return 1;
}

int CUndoGroup::Redo() {
    m_reload = 0;
    for (size_t i = 0; i < m_members.size(); ++i) {
        const int result = m_members[i]->Redo();
        if (result <= 0) {
            for (size_t j = i; j-- > 0;) m_members[j]->Undo();
            m_reload = 0;
            return result;
        }
        if (!m_reload && m_members[i]->NeedsReload()) m_reload = 1;
    }
    if (m_book) m_book->m_modified = 1;
    return 1;
}

int CUndoGroup::GetUndoPage() {
    if (m_page > 0) return m_page;
    for (const auto &member : m_members)
        if (const int page = member->GetUndoPage(); page > 0) return page;
    return m_page;
}

int CUndoGroup::GetRedoPage() {
    if (m_page > 0) return m_page;
    for (size_t i = m_members.size(); i-- > 0;)
        if (const int page = m_members[i]->GetRedoPage(); page > 0) return page;
    return m_page;
}

// --- the stack

int CUndoStack::BeginGroup(int page) {
    if (m_state == kUndoing || m_state == kRedoing) return 0;
    if (!m_group) {
        m_state = kRecording;
        m_group = std::make_unique<CUndoGroup>(page);
        m_group->m_book = m_book;
    }
    return ++m_group->m_depth;
}

int CUndoStack::EndGroup() {
    if (m_state == kUndoing || m_state == kRedoing || !m_group) return 0;
    if (--m_group->m_depth > 0) return 1;
    std::unique_ptr<CUndoGroup> group = std::move(m_group);
    if (group->Count() > 0) Push(std::move(group));
    m_state = kIdle;
    return 1;
}

int CUndoStack::Push(std::unique_ptr<CUndoInfo> record) {
    if (!record || m_state != kRecording) return 0;
    record->m_book = m_book;
    if (m_group) return m_group->Add(std::move(record));
    m_records.resize(size_t(m_position));  // the redo tail goes
    m_records.push_back(std::move(record));
    m_position = int(m_records.size());
    if (m_book) m_book->m_modified = 1;
    return m_position;
}

int CUndoStack::Step(bool back) {
    m_reload = 0;
    if (m_state != kIdle) return 0;
    if (back ? m_position <= 0 : m_position >= int(m_records.size())) return 0;
    CUndoInfo *record = m_records[size_t(back ? m_position - 1 : m_position)].get();
    m_state = back ? kUndoing : kRedoing;
    const int result = back ? record->Undo() : record->Redo();
    m_state = kIdle;
    // A failed step changed nothing: the position stays, so the next undo
    // or redo tries the same record again.
    if (result <= 0) return result;
    m_position += back ? -1 : 1;
    m_reload = record->NeedsReload();
    if (m_reload && m_book) {
        if (m_book->m_bitmaps) m_book->m_bitmaps->ReloadPageObjects();
        if (m_book->m_bookView) m_book->m_bookView->PostEvent(DOC_EVENT_DOC_CHANGED, 0);
    }
    if (m_window) m_window->invalidateAll();
    return result;
}

int CUndoStack::Undo() { return Step(true); }

int CUndoStack::Redo() { return Step(false); }

int CUndoStack::Clear() {
    m_group.reset();
    m_state = kIdle;
    m_reload = 0;
    while (!m_records.empty()) m_records.pop_back();
    m_position = 0;
    return 1;
}

void CUndoStack::DeleteRecords() {
    m_records.clear();
    m_records.shrink_to_fit();
    m_position = 0;
}
