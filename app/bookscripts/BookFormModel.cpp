#include "bookscripts/BookFormModel.h"

#include <algorithm>
#include <memory>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/WriterFormModel.h"
#include "core/DynString.h"
#include "document/LinkAction.h"
#include "forms/AnnotValueFormat.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/js/FormCalculation.h"
#include "xml/XMLDoc.h"

namespace tavro {
namespace {

// What CXMLDoc::GetPathText answers for a node that holds text.
constexpr int kXmlPathFound = 1;

// Shows the field's new value through its format action in every widget,
// when the action calls a standard format the formatter knows.
void ShowFormattedValue(CFormModel &model, int field, const std::u16string &value) {
    auto *action = dynamic_cast<LinkJavaScript *>(model.GetFieldAction(field, "F"));
    if (!action) return;
    std::unique_ptr<AnnotValueFormat> format = CreateAnnotValueFormat(action->script.get());
    if (!format) return;
    const std::u16string text = TextStringToU16(format->Format(value.c_str()).get());
    for (int k = 0; k < model.GetWidgetCount(field); ++k)
        model.SetWidgetDisplayText(field, k, text.c_str(), format->IsNegativeRed());
}

}  // namespace

BookFormModel::BookFormModel(CPDFBook &book) : book_(book) {}

BookFormModel::~BookFormModel() = default;

void BookFormModel::Attach(EngineDocument *document) {
    Clear();
    // Field edits are writer objects: without the book's writer the form
    // cannot change, so it is not loaded.
    auto *editing = dynamic_cast<UpdateEditingService *>(book_.m_editing.get());
    XTavroIncrementalWriter *writer = editing ? editing->writer() : nullptr;
    if (!document || !writer) return;
    form_ = std::make_unique<WriterFormModel>(document, writer);
}

void BookFormModel::ApplyFormXml(const std::string &xml) {
    CFormModel *m = model();
    if (!m || xml.empty()) return;
    CFormXMLDoc data;
    if (!data.LoadEncodedString(xml)) return;
    // Stored values are set as they are: they were calculated when saved.
    for (int n = 0; n < m->GetFieldCount(); ++n) {
        std::u16string text;
        if (data.GetPathText(TextStringToU16(m->GetFieldName(n)), &text) == kXmlPathFound)
            m->SetFieldValue(n, text.c_str());
    }
    FlushChanges();
}

bool BookFormModel::HasFieldTree() { return FieldCount() > 0; }

bool BookFormModel::HasSignedSignature() {
    CFormModel *m = model();
    for (int n = 0; m && n < m->GetFieldCount(); ++n)
        if (m->IsSignatureSigned(n)) return true;
    return false;
}

void BookFormModel::Clear() { form_.reset(); }

CFormModel *BookFormModel::model() const { return form_ ? form_->model() : nullptr; }

int BookFormModel::FlushChanges() {
    if (!form_) return 0;
    std::vector<AnnotChange> changes;
    for (const FormAnnotChange &c : form_->TakeChanges()) {
        // A widget's picture is annotation drawing: the page contents stay.
        AnnotChange change;
        change.page = c.page;
        change.kind = 1;
        std::copy(c.rect, c.rect + 4, change.rect);
        changes.push_back(change);
    }
    if (!changes.empty()) book_.ApplyAnnotChanges(changes);
    return int(changes.size());
}

int BookFormModel::FieldCount() {
    CFormModel *m = model();
    return m ? m->GetFieldCount() : 0;
}

std::u16string BookFormModel::GetFieldName(int field) {
    CFormModel *m = model();
    return m ? TextStringToU16(m->GetFieldName(field)) : std::u16string();
}

int BookFormModel::FindFieldByObjNum(int objNum) {
    CFormModel *m = model();
    return m ? m->FindFieldByObjNum(objNum) : -1;
}

int BookFormModel::FindFieldByWidget(int objNum) {
    CFormModel *m = model();
    return m ? m->FindFieldByWidget(objNum) : -1;
}

int BookFormModel::FindFieldByName(const std::u16string &name) {
    CFormModel *m = model();
    return m ? m->FindFieldByName(name.c_str()) : -1;
}

std::vector<std::pair<int, int>> BookFormModel::GetWidgets(int field) {
    std::vector<std::pair<int, int>> widgets;
    CFormModel *m = model();
    const int count = m ? m->GetWidgetCount(field) : 0;
    for (int k = 0; k < count; ++k) widgets.emplace_back(m->GetWidgetPage(field, k), int(m->GetWidgetObjNum(field, k)));
    return widgets;
}

int BookFormModel::SetFieldValue(int field, const std::u16string &value) {
    CFormModel *m = model();
    if (!m) return 0;
    const bool same = TextStringToU16(m->GetFieldValue(field).get()) == value;
    if (same || !m->SetFieldValue(field, value.c_str())) return 0;
    ShowFormattedValue(*m, field, value);
    // The fields calculated from this one follow it.
    if (GetBookServiceFactory().scripts) {
        RunCalculationOrder(*m, plat::Utf8ToUtf16(book_.ScriptDocumentName()), GetFieldName(field));
        // The fields the calculation changed show formatted too.
        if (book_.m_bookView && book_.m_bookView->IsBound()) book_.m_bookView->PostEvent(DOC_EVENT_FIELD_CHANGED, 0);
    }
    FlushChanges();
    return 1;
}

int BookFormModel::SetFieldChoice(int field, const int32_t *indices, int count, int topIndex) {
    CFormModel *m = model();
    if (!m || !m->SetSelectedIndices(field, count > 0 ? indices : nullptr, std::max(count, 0), topIndex)) return 0;
    ShowFormattedValue(*m, field, TextStringToU16(m->GetFieldValue(field).get()));
    if (GetBookServiceFactory().scripts)
        RunCalculationOrder(*m, plat::Utf8ToUtf16(book_.ScriptDocumentName()), GetFieldName(field));
    FlushChanges();
    return 1;
}

std::unique_ptr<FormModelService> MakeBookFormModel(CPDFBook &book) { return std::make_unique<BookFormModel>(book); }

CFormModel *FormModelOf(CPDFBook &book) {
    auto *forms = dynamic_cast<BookFormModel *>(book.m_formModel.get());
    return forms ? forms->model() : nullptr;
}

int FlushFormChanges(CPDFBook &book) {
    auto *forms = dynamic_cast<BookFormModel *>(book.m_formModel.get());
    return forms ? forms->FlushChanges() : 0;
}

int SetFormFieldChoice(CPDFBook &book, int field, const int32_t *indices, int count, int topIndex) {
    auto *forms = dynamic_cast<BookFormModel *>(book.m_formModel.get());
    return forms ? forms->SetFieldChoice(field, indices, count, topIndex) : 0;
}

}  // namespace tavro
