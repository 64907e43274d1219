#include "panes/AnnotReplies.h"

#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "panes/AnnotReplyUndo.h"
#include "panes/PaneBook.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace tavro {

namespace {

constexpr double kComponentScale = 255.0;

void MarkRepliesChanged(CPDFBook *book, CTalkClient *talks, CTavroAnnotManager *manager) {
    talks->changed = 1;
    manager->m_changed = 1;
    book->m_modified = 1;
}

// The new reply annotation on the selected page: its number, 0 when none.
int WriteReplyAnnot(PageAnnotEditor &editor, int parentAt, const CTavroAnnotation &model, const CTalk &entry) {
    double r = 0, g = 0, b = 0;
    int red, green, blue;
    if (editor.GetColor(parentAt, &r, &g, &b) && r >= 0 && g >= 0 && b >= 0) {
        red = int(r * kComponentScale + 0.5), green = int(g * kComponentScale + 0.5),
        blue = int(b * kComponentScale + 0.5);
    } else {
        red = int(model.color & 0xFF), green = int(model.color >> 8 & 0xFF), blue = int(model.color >> 16 & 0xFF);
    }
    const int number = editor.CreateReply(parentAt, red, green, blue, u"", u"", editor.GetOpacity(parentAt));
    const int at = number > 0 ? editor.FindAnnotByObjNum(number) : -1;
    if (at < 0) return 0;
    editor.SetName(at, plat::Utf16ToUtf8(entry.talkId));
    const std::u16string date = plat::Utf8ToUtf16(MakePdfDate(ParseCompactDateTime(entry.tstamp)));
    editor.SetTextValue(at, "CreationDate", date);
    editor.SetTextValue(at, "M", date);
    return number;
}

}  // namespace

CTalk *AddAnnotReply(CPDFBook *book, CTalk *parent) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    CTalkClient *talks = BookTalkClient(book);
    PageAnnotEditor *editor = BookAnnotEditor(book);
    CTavroAnnotation *model = manager ? manager->FindByTalk(parent) : nullptr;
    if (!talks || !editor || !model) return nullptr;
    CTalk *entry = talks->CreateTalk(parent, parent->talkClass, nullptr);
    if (!entry) return nullptr;
    int number = 0, index = -1;
    {
        AnnotPageSelection selection(*editor, model->page);
        const int parentAt = selection.locked() ? editor->FindAnnotByObjNum(parent->number) : -1;
        if (parentAt >= 0) number = WriteReplyAnnot(*editor, parentAt, *model, *entry);
        if (number > 0) index = editor->FindAnnotByObjNum(number);
    }
    if (number <= 0) {
        talks->DeleteTalk(entry);
        return nullptr;
    }
    entry->number = number;
    BeginUndoGroup(book, model->page);
    if (UndoRecording(book))
        book->m_undoStack->Push(std::make_unique<CUndoAnnotAddReply>(model->page, model->annotNumber, parent->number,
                                                                     number, index, entry->talkId));
    EndUndoGroup(book);
    book->FlushAnnotChanges();
    MarkRepliesChanged(book, talks, manager);
    return entry;
}

bool DeleteAnnotReply(CPDFBook *book, CTalk *reply, const std::function<void()> &beforeEntryGoes) {
    CTavroAnnotManager *manager = BookAnnotManager(book);
    CTalkClient *talks = BookTalkClient(book);
    PageAnnotEditor *editor = BookAnnotEditor(book);
    CTavroAnnotation *model = reply && reply->parent && manager ? manager->FindByTalk(reply) : nullptr;
    if (!talks || !editor || !model) return false;
    BeginUndoGroup(book, model->page);
    {
        AnnotPageSelection selection(*editor, model->page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(reply->number) : -1;
        if (at >= 0) {
            if (UndoRecording(book))
                book->m_undoStack->Push(std::make_unique<CUndoAnnotDeleteReply>(
                    book, model->page, model->annotNumber, reply->parent->number, reply->number, at, reply->talkId));
            editor->RemoveAnnot(at);
        } else if (UndoRecording(book)) {
            book->m_undoStack->Push(std::make_unique<CUndoTalkReplyRemove>(book, model->annotNumber, *reply));
        }
    }
    EndUndoGroup(book);
    if (beforeEntryGoes) beforeEntryGoes();
    talks->DeleteTalk(reply);
    book->FlushAnnotChanges();
    MarkRepliesChanged(book, talks, manager);
    return true;
}

}  // namespace tavro
