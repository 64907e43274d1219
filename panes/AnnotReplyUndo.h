#pragma once
// The undo records of the annotation pane's reply commands: a reply lives
// as a talk entry under its parent's entry and as a Text annotation whose
// IRT points to the annotation it answers, and both records change both.
// They keep numbers and ids, never pointers to entries or models, which
// the other half of each pair deletes and makes again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/UndoStack.h"

class CTalk;

// The fields both records share.
class CUndoAnnotReplyBase : public CUndoInfo {
public:
    CUndoAnnotReplyBase(int page, int annotNumber, int parentNumber, int replyNumber, int replyIndex,
                        std::u16string replyId);

protected:
    // The reply's entry and annotation removed (Undo of an add, Redo of a
    // delete): 1, or 0 when the model or an entry is missing.
    int RemoveReply();
    // The model's index, the root entry and the parent entry; false when
    // one is missing.
    bool Find(int *modelIndex, CTalk **parent);
    void NotifyReplies(int modelIndex);

    int m_page;
    int m_annotNumber;
    int m_parentNumber;
    int m_replyNumber;
    int m_replyIndex;
    std::u16string m_replyId;
};

class CUndoAnnotAddReply : public CUndoAnnotReplyBase {
public:
    CUndoAnnotAddReply(int page, int annotNumber, int parentNumber, int replyNumber, int replyIndex,
                       std::u16string replyId)
        : CUndoAnnotReplyBase(page, annotNumber, parentNumber, replyNumber, replyIndex, std::move(replyId)) {}
    int Undo() override { return RemoveReply(); }
    int Redo() override;
};

class CUndoAnnotDeleteReply : public CUndoAnnotReplyBase {
public:
    // Built while the page is selected in the book's annotation editor and
    // before the reply is removed: it records the nested replies that go
    // with it.
    CUndoAnnotDeleteReply(CPDFBook *book, int page, int annotNumber, int parentNumber, int replyNumber, int replyIndex,
                          std::u16string replyId);
    int Undo() override;
    int Redo() override { return RemoveReply(); }
    const std::vector<int32_t> &nested() const { return m_nested; }

private:
    // The replies of the annotation at position, at any depth: the count.
    int CollectNestedReplies(int position, std::vector<int> *positions, int depth);

    std::vector<int32_t> m_nested;
};

// A reply's entry that went without its annotation (the document no longer
// held it): undo puts the entry and its replies back under the parent.
class CUndoTalkReplyRemove : public CUndoInfo {
public:
    CUndoTalkReplyRemove(CPDFBook *book, int annotNumber, const CTalk &reply);
    ~CUndoTalkReplyRemove() override;
    int Undo() override;
    int Redo() override;

    struct Saved;

private:
    int m_annotNumber;
    int m_parentNumber;
    std::unique_ptr<Saved> m_saved;
};
