#pragma once
// The undo stack of a book: every edit of the document is pushed as one
// record inside an undo group; the outermost group becomes one step. A
// failing record leaves the document and the stack as they were, so the
// next undo or redo retries it.
#include <memory>
#include <vector>

class CPDFBook;

namespace plat {
class Window;
}

class CUndoInfo {
public:
    CUndoInfo() = default;
    virtual ~CUndoInfo() = default;
    CUndoInfo(const CUndoInfo &) = delete;
    CUndoInfo &operator=(const CUndoInfo &) = delete;

    // Reverts the change: above 0 on success, 0 or less on failure.
    virtual int Undo() = 0;
    // Applies the change again; the same results.
    virtual int Redo() = 0;
    // Whether the last undo or redo changed pages, page content or page
    // objects, so the book must reload its page objects.
    virtual int NeedsReload() { return 0; }
    virtual int GetUndoPage() { return 0; }
    virtual int GetRedoPage() { return 0; }

    CPDFBook *m_book = nullptr;
};

class CUndoGroup : public CUndoInfo {
public:
    explicit CUndoGroup(int page) : m_page(page) {}

    // Takes the record; gives the member count.
    int Add(std::unique_ptr<CUndoInfo> record);
    int Count() const { return int(m_members.size()); }
    // Members from the last to the first. A failing member stops the group:
    // the members already reverted are applied again and its result given.
    int Undo() override;
    // Members from the first to the last, with the same rule.
    int Redo() override;
    int NeedsReload() override { return m_reload; }
    int GetUndoPage() override;
    int GetRedoPage() override;

    int m_depth = 0;

private:
    std::vector<std::unique_ptr<CUndoInfo>> m_members;
    int m_reload = 0;
    int m_page;
};

class CUndoStack {
public:
    enum State { kIdle = 0, kUndoing = 1, kRedoing = 2, kRecording = 3 };

    explicit CUndoStack(CPDFBook *book) : m_book(book) {}
    CUndoStack(const CUndoStack &) = delete;
    CUndoStack &operator=(const CUndoStack &) = delete;

    // The new nesting depth, 0 when refused (undoing or redoing).
    int BeginGroup(int page);
    // 1, or 0 when refused or no group is open.
    int EndGroup();
    // Takes the record in every case: the open group's member count, the
    // new record count, or 0 when refused (the record is deleted).
    int Push(std::unique_ptr<CUndoInfo> record);
    // The record's result, 0 when refused. A failure moves nothing.
    int Undo();
    int Redo();
    bool CanUndo() const { return m_state == kIdle && m_position > 0; }
    bool CanRedo() const { return m_state == kIdle && m_position < int(m_records.size()); }
    CUndoInfo *PeekUndo() const { return m_position > 0 ? m_records[size_t(m_position - 1)].get() : nullptr; }
    CUndoInfo *PeekRedo() const {
        return m_position < int(m_records.size()) ? m_records[size_t(m_position)].get() : nullptr;
    }
    int Clear();
    void DeleteRecords();

    // The view that shows the book repaints after an undo or redo.
    void SetWindow(plat::Window *window) { m_window = window; }
    int GetState() const { return m_state; }
    int GetPosition() const { return m_position; }
    int GetCount() const { return int(m_records.size()); }
    int NeedsReload() const { return m_reload; }

private:
    // Undo (back) or redo one record around the position.
    int Step(bool back);

    CPDFBook *m_book;
    plat::Window *m_window = nullptr;
    std::vector<std::unique_ptr<CUndoInfo>> m_records;
    std::unique_ptr<CUndoGroup> m_group;
    int m_position = 0;
    int m_state = kIdle;
    int m_reload = 0;
};
