#include "bookscripts/BookAnnotExchange.h"

#include <memory>

#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/flatten/AnnotTransfer.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookFormData.h"
#include "core/DynStringPtr.h"
#include "document/FdfFile.h"
#include "forms/XKvFDFWriter.h"
#include "forms/xfdf/XfdfData.h"

namespace tavro {
namespace {

bool HasWriter(CPDFBook &book) {
    UpdateEditingService *editing = UpdateEditingOf(book);
    return editing && editing->writer();
}

// Media of the page pause before the document changes or is read.
void PauseMedia(CPDFBook &book) {
    if (book.m_bookView && book.m_bookView->IsBound()) book.m_bookView->SendEvent(DOC_EVENT_PAGE_LEAVE, 0);
}

}  // namespace

void AnnotationsImported(CPDFBook &book) {
    if (AnnotManagerService *manager = book.m_annotManager.get()) {
        manager->Reset();
        manager->LoadPageAnnots(book.IsPlayerBook());
        manager->MarkChanged();
    }
    book.m_modified = 1;
    book.FlushAnnotChanges();
}

int ImportFdfAnnots(CPDFBook &book, const std::string &path) {
    PageAnnotEditor *editor = AnnotEditorOf(book);
    if (!editor || !HasWriter(book)) return 0;
    FdfFile fdf(tavro::MakeDynString(path.c_str()).get(), nullptr);
    if (!fdf.isOk()) return 0;
    const int count = ImportAnnots(*editor, &fdf);
    if (count > 0) AnnotationsImported(book);
    return count > 0 ? count : 0;
}

int ImportXfdfAnnots(CPDFBook &book, const std::string &path) {
    PauseMedia(book);
    PageAnnotEditor *editor = AnnotEditorOf(book);
    if (!editor) return 0;
    CXfdfData data;
    if (data.Load(plat::Utf8ToUtf16(path)) <= 0) return 0;
    const int count = data.ImportAnnotations(*editor);
    if (count > 0) AnnotationsImported(book);
    return count > 0 ? count : 0;
}

bool ExportFdfAnnots(CPDFBook &book, const std::string &path) {
    PageAnnotEditor *editor = AnnotEditorOf(book);
    std::unique_ptr<XKvFDFWriter> fdf = editor ? CreateFdfWriter(book) : nullptr;
    return fdf && ExportAllAnnots(*editor, fdf.get()) >= 0 && fdf->WriteToFile(path.c_str()) == 0;
}

bool ExportXfdfAnnots(CPDFBook &book, const std::string &path) {
    PauseMedia(book);
    PageAnnotEditor *editor = AnnotEditorOf(book);
    std::unique_ptr<CXfdfData> data = editor ? PrepareXfdfData(book) : nullptr;
    if (!data) return false;
    data->CollectAnnotations(*editor, book.m_pageCount);
    return data->Save(plat::Utf8ToUtf16(path), true, false) != 0;
}

}  // namespace tavro
