// The annotation layer's Properties command: the properties dialog over the
// one selected model, through the dialog seam; what the user changed goes
// into the annotation as one undo step, and the model can become its
// kind's default style.
#include <memory>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/AnnotPropertiesUndo.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/AnnotPropertyFields.h"
#include "annotations/model/AnnotPropertyModel.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/BookServices.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewConstants.h"
#include "view/creators/CreatorServices.h"

using namespace tavro;

bool CLayerAnnotation::CanShowProperties() const { return IsEditable() && Manager() && m_selection.size() == 1; }

void CLayerAnnotation::OnProperties() {
    CTavroAnnotManager *manager = Manager();
    plat::Prompt *prompt = plat::services().prompt;
    CTavroAnnotation *model = GetSelectedModel(0);
    if (!HasDocument() || !manager || !model || !prompt) return;
    CTalkClient *talks = BookTalkClient(m_book);
    CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr;
    ClosePopupNote();
    // Another reviewer's annotation, a book that refuses annotation edits
    // or a model without a kind is shown, not edited.
    AnnotPropertyOptions options;
    options.readOnly = (talk && !talks->IsOwnTalk(talk)) || !m_book->CanEditAnnots() || model->type < 1;
    options.authorFromTalk = m_book->m_talkClient && !m_book->m_talkClient->AuthorName().empty();
    AnnotPropertyModel properties(*model, options);
    plat::DialogFields fields;
    WritePropertyFields(properties, fields);
    fields[kPropertyTitleField] = plat::Utf16ToUtf8(AnnotPropertyName(*model, true));
    fields[kPropertyCategoryField] = plat::Utf16ToUtf8(AnnotPropertyName(*model, false));
    if (prompt->runDialog(kAnnotPropertiesDialogName, fields) != plat::Answer::Ok || options.readOnly) return;
    // Only values come back; the layer's own items say what is editable.
    ReadPropertyValues(fields, properties);
    const AnnotPropertySnapshot before = ModelAnnotProperties(*model);
    bool written = properties.Apply(*model) && WriteModelProperties(model, before);
    if (fields[kPropertySetAsDefaultField] == "1") {
        manager->SaveAsDefaultStyle(model);
        Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsStyleKept, manager->IndexOf(model)));
        written = true;
    }
    if (written) Invalidate();
}

bool CLayerAnnotation::WriteModelProperties(CTavroAnnotation *model, const AnnotPropertySnapshot &before) {
    PageAnnotEditor *editor = BookAnnotEditor(m_book);
    CTavroAnnotManager *manager = Manager();
    if (!editor || !manager) return false;
    CUndoStack *undo = m_book->m_undoStack.get();
    const bool grouped = undo && undo->BeginGroup(model->page) > 0;
    auto record = std::make_unique<CUndoAnnotProperties>(m_book, model->page, model->annotNumber, model->type);
    const bool found = record->Capture(0);
    MarkChanged();
    CTalkClient *talks = BookTalkClient(m_book);
    if (CTalk *talk = talks && !model->name.empty() ? talks->FindTalk(model->name) : nullptr; talk && talk->talker)
        talk->talker->SetValue(u"nm", model->author);
    SyncTalks(model);
    StyleChanged(model);
    int written = 0;
    if (found) {
        AnnotPageSelection selection(*editor, model->page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(model->annotNumber) : -1;
        // Only what the dialog changed: a value the model reads differently
        // from the file (a defaulted colour, a rounded size) stays as stored.
        if (at >= 0)
            written = WriteAnnotProperties(
                *editor, at, model->type,
                ChangedAnnotProperties(record->snapshot(0), before, ModelAnnotProperties(*model)), model);
    }
    m_book->FlushAnnotChanges();
    if (written > 0 && record->Capture(1) && undo && undo->GetState() == CUndoStack::kRecording)
        undo->Push(std::move(record));
    if (grouped) undo->EndGroup();
    Post(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsChanged, manager->IndexOf(model)));
    return true;
}
