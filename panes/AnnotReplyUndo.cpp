#include "panes/AnnotReplyUndo.h"

#include <algorithm>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotLoader.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "panes/AnnotPaneCore.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace {

// Reply chains come from documents: deeper nesting is not followed.
constexpr int kMaxNestedDepth = 64;

}  // namespace

CUndoAnnotReplyBase::CUndoAnnotReplyBase(int page, int annotNumber, int parentNumber, int replyNumber, int replyIndex,
                                         std::u16string replyId)
    : m_page(page), m_annotNumber(annotNumber), m_parentNumber(parentNumber), m_replyNumber(replyNumber),
      m_replyIndex(replyIndex), m_replyId(std::move(replyId)) {}

bool CUndoAnnotReplyBase::Find(int *modelIndex, CTalk **parent) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!manager || !talks) return false;
    *modelIndex = manager->FindByObjNum(m_annotNumber);
    CTavroAnnotation *model = manager->GetAnnotation(*modelIndex);
    CTalk *root = model ? talks->FindTalk(model->name) : nullptr;
    *parent = root ? root->FindByNumber(m_parentNumber) : nullptr;
    return *parent != nullptr;
}

void CUndoAnnotReplyBase::NotifyReplies(int modelIndex) {
    if (m_book && m_book->m_bookView)
        m_book->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED,
                                      PackDocEventArg(tavro::kAnnotsRepliesChanged, modelIndex));
}

int CUndoAnnotReplyBase::RemoveReply() {
    int modelIndex = -1;
    CTalk *parent = nullptr;
    if (!Find(&modelIndex, &parent)) return 0;
    CTalk *reply = nullptr;
    for (const auto &r : parent->replies)
        if (r->number == m_replyNumber) reply = r.get();
    if (!reply) return 0;
    tavro::BookTalkClient(m_book)->DeleteTalk(reply);
    if (PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book)) {
        tavro::AnnotPageSelection selection(*editor, m_page);
        // Gone already: not removed twice.
        const int at = selection.locked() ? editor->FindAnnotByObjNum(m_replyNumber) : -1;
        if (at >= 0) editor->RemoveAnnot(at);
    }
    NotifyReplies(modelIndex);
    return 1;
}

int CUndoAnnotAddReply::Redo() {
    int modelIndex = -1;
    CTalk *parent = nullptr;
    if (!Find(&modelIndex, &parent)) return 0;
    CTalk *entry = tavro::BookTalkClient(m_book)->CreateTalk(parent, parent->talkClass, m_replyId.c_str());
    if (!entry) return 0;
    entry->number = m_replyNumber;
    if (PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book); editor && m_replyIndex >= 0) {
        tavro::AnnotPageSelection selection(*editor, m_page);
        if (selection.locked()) editor->ReinsertAnnot(m_replyIndex, m_replyNumber);
    }
    NotifyReplies(modelIndex);
    return 1;
}

CUndoAnnotDeleteReply::CUndoAnnotDeleteReply(CPDFBook *book, int page, int annotNumber, int parentNumber,
                                             int replyNumber, int replyIndex, std::u16string replyId)
    : CUndoAnnotReplyBase(page, annotNumber, parentNumber, replyNumber, replyIndex, std::move(replyId)) {
    m_book = book;
    PageAnnotEditor *editor = tavro::BookAnnotEditor(book);
    if (!editor || editor->CurrentPage() != page || replyIndex < 0) return;
    std::vector<int> positions;
    CollectNestedReplies(replyIndex, &positions, 0);
    // Undo puts the reply back first and the nested ones after it, so the
    // places of nested replies before it are not there then.
    int before = 0;
    for (int p : positions)
        if (p < replyIndex) ++before;
    m_replyIndex -= before;
}

int CUndoAnnotDeleteReply::CollectNestedReplies(int position, std::vector<int> *positions, int depth) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!editor || depth >= kMaxNestedDepth) return 0;
    const int count = editor->GetReplies(position, nullptr, 0);
    if (count <= 0) return 0;
    std::vector<int32_t> numbers(static_cast<size_t>(count));
    editor->GetReplies(position, numbers.data(), count);
    int found = 0;
    for (int32_t number : numbers) {
        const int at = editor->FindAnnotByObjNum(number);
        // Each once, however the IRT entries loop.
        if (at < 0 || number == m_replyNumber || std::find(m_nested.begin(), m_nested.end(), number) != m_nested.end())
            continue;
        m_nested.push_back(number);
        positions->push_back(at);
        found += 1 + CollectNestedReplies(at, positions, depth + 1);
    }
    return found;
}

int CUndoAnnotDeleteReply::Undo() {
    int modelIndex = -1;
    CTalk *parent = nullptr;
    if (!Find(&modelIndex, &parent)) return 0;
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!editor) return 0;
    {
        tavro::AnnotPageSelection selection(*editor, m_page);
        if (!selection.locked()) return 0;
        if (m_replyIndex >= 0) editor->ReinsertAnnot(m_replyIndex, m_replyNumber);
        for (int32_t number : m_nested) editor->ReinsertAnnot(editor->GetAnnotCount(), number);
        // The parent's replies, siblings too, as the document has them now.
        while (!parent->replies.empty()) talks->DeleteTalk(parent->replies.back().get());
        const int at = editor->FindAnnotByObjNum(m_parentNumber);
        if (at >= 0) LoadReplies(at, editor, talks, parent);
    }
    // Told once the editor's lock is left: the pane reads the models under
    // their own lock, which loading takes before the editor's.
    NotifyReplies(modelIndex);
    return 1;
}

// --- an entry without its annotation

struct CUndoTalkReplyRemove::Saved {
    std::u16string talkId, content, talker, tstamp;
    int32_t number = 0;
    std::vector<Saved> replies;
};

namespace {

void Save(const CTalk &talk, CUndoTalkReplyRemove::Saved *out, int depth) {
    out->talkId = talk.talkId;
    out->content = talk.GetContent();
    out->talker = talk.talker ? talk.talker->GetValue(u"nm") : std::u16string();
    out->tstamp = talk.tstamp;
    out->number = talk.number;
    if (depth >= kMaxNestedDepth) return;
    for (const auto &reply : talk.replies) {
        out->replies.emplace_back();
        Save(*reply, &out->replies.back(), depth + 1);
    }
}

bool Restore(CTalkClient &talks, CTalk *parent, const CUndoTalkReplyRemove::Saved &saved) {
    CTalk *entry = talks.CreateTalk(parent, parent->talkClass, saved.talkId.c_str());
    if (!entry) return false;
    entry->number = saved.number;
    if (!saved.content.empty()) entry->SetContent(saved.content);
    if (!saved.talker.empty()) {
        if (!entry->talker) entry->talker = std::make_unique<CTalker>();
        entry->talker->SetValue(u"nm", saved.talker);
    }
    entry->tstamp = saved.tstamp;
    for (const auto &reply : saved.replies) Restore(talks, entry, reply);
    return true;
}

}  // namespace

CUndoTalkReplyRemove::CUndoTalkReplyRemove(CPDFBook *book, int annotNumber, const CTalk &reply)
    : m_annotNumber(annotNumber), m_parentNumber(reply.parent ? reply.parent->number : 0),
      m_saved(std::make_unique<Saved>()) {
    m_book = book;
    Save(reply, m_saved.get(), 0);
}

CUndoTalkReplyRemove::~CUndoTalkReplyRemove() = default;

int CUndoTalkReplyRemove::Undo() {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!manager || !talks) return 0;
    const int index = manager->FindByObjNum(m_annotNumber);
    CTavroAnnotation *model = manager->GetAnnotation(index);
    CTalk *root = model ? talks->FindTalk(model->name) : nullptr;
    CTalk *parent = root ? root->FindByNumber(m_parentNumber) : nullptr;
    if (!parent || !Restore(*talks, parent, *m_saved)) return 0;
    if (m_book->m_bookView)
        m_book->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(tavro::kAnnotsRepliesChanged, index));
    return 1;
}

int CUndoTalkReplyRemove::Redo() {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    if (!manager || !talks) return 0;
    const int index = manager->FindByObjNum(m_annotNumber);
    CTavroAnnotation *model = manager->GetAnnotation(index);
    CTalk *entry = model ? talks->FindTalk(m_saved->talkId) : nullptr;
    if (!entry || !entry->parent) return 0;
    talks->DeleteTalk(entry);
    if (m_book->m_bookView)
        m_book->m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(tavro::kAnnotsRepliesChanged, index));
    return 1;
}
