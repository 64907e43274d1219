// The scrap layer's side of the "TAVRO_PRO" clipboard: the selected part of
// a page copied as a one-page document, and such a document pasted as a
// form stamp in the middle of the current page.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotEntries.h"
#include "annotations/load/AnnotWriter.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookImageObjects.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "pageedit/PathList.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "pageedit/scrap/CLayerScrap.h"
#include "shell/CScrapClipboard.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "ui/core/Clipboard.h"
#include "ui/core/Services.h"
#include "view/creators/CreatorServices.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

// A stamp without a colour of its own while its annotation is made.
constexpr uint32_t kNoStampColor = 0xFFFFFFFFu;
// The stamp's name, which tells the program's form stamps from others.
constexpr char16_t kFormStampName[] = u"Tavro_Form_Stamp";
// The fragment has one page.
constexpr int kFragmentPage = 1;
constexpr int kFullTurn = 360;

std::string TempPath(CPDFBook &book) { return book.MakeTempFilePath(plat::Utf16ToUtf8(book.GetFilePath()), ".pdf"); }

bool HasScrapData() {
    plat::Clipboard *clipboard = plat::services().clipboard;
    return clipboard && clipboard->hasFormat(CScrapClipboard::kFormat);
}

}  // namespace

bool CLayerScrap::CanPaste() const {
    return HasDocument() && m_book->CanEditAnnots() && !m_book->m_locked && m_book->CanModify() && HasScrapData();
}

void CLayerScrap::Copy() {
    if (!HasDocument() || !m_book->CanCopy() || !HasSelection()) return;
    tavro::UpdateEditingService *editing = tavro::UpdateEditingOf(*m_book);
    const std::string path = TempPath(*m_book);
    int result = 0;
    if (editing && editing->writer() && !path.empty()) {
        std::lock_guard<std::recursive_mutex> render(m_book->m_renderLock);
        CPageEditSession session(editing->editor());
        if (m_pathFlag) {
            std::vector<TPathList *> lists;
            for (const auto &list : m_paths) lists.push_back(list.get());
            result = session.ExportPageAreas(m_selectionPage, nullptr, &lists, path.c_str(), 0);
        } else {
            const std::array<double, 4> &r = *m_rect;
            const std::vector<TBox> boxes = {
                TBox(std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3]))};
            result = session.ExportPageAreas(m_selectionPage, &boxes, nullptr, path.c_str(), 0);
        }
    }
    if (result > 0) CScrapClipboard::Put(m_view, m_rect->data(), path);
    if (!path.empty()) unlink(path.c_str());
    ClearCapturedBlocks();
    if (m_feedback) m_feedback->Repaint(m_feedback->FeedbackClient());
}

void CLayerScrap::Paste() {
    if (!CanPaste()) return;
    const std::string path = TempPath(*m_book);
    double rect[4] = {0, 0, 0, 0};
    if (path.empty() || !CScrapClipboard::Get(m_view, rect, path)) {
        if (!path.empty()) unlink(path.c_str());
        return;
    }
    const int page = m_book->m_currentPage;
    EngineDocument *doc = m_book->m_renderer->m_doc.get();
    DocPage *target =
        doc->getCatalog() && page >= 1 && page <= m_book->m_pageCount ? doc->getCatalog()->getPage(page) : nullptr;
    const int targetRotation = target ? target->getRotate() : 0;
    int fragmentRotation = 0;
    const int32_t form = tavro::ImportPageAsForm(*m_book, path, kFragmentPage, rect, &fragmentRotation);
    unlink(path.c_str());
    if (form <= 0 || !target) return;
    // The stamp in the middle of the page, turned with it.
    double crop[4] = {0, 0, 0, 0};
    m_book->GetPageCropBox(page, crop);
    const double hw = std::abs(crop[2] - crop[0]) / 2, hh = std::abs(crop[3] - crop[1]) / 2;
    double w = std::abs(rect[2] - rect[0]), h = std::abs(rect[3] - rect[1]);
    if (((targetRotation - fragmentRotation + 360) % 360) / 90 % 2 == 1) std::swap(w, h);
    std::unique_ptr<CTavroStampAnnot> model =
        NewStampModel(crop[0] + hw - w / 2, crop[1] + hh - h / 2, crop[0] + hw + w / 2, crop[1] + hh + h / 2, 0);
    model->stampName = kFormStampName;
    model->page = page;
    const int index = CreateStampAnnotation(std::move(model), form);
    if (index < 0) return;
    if (m_feedback) m_feedback->SendViewCommand(tavro::kCmdDeselect);
    if (m_bookView) {
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
        m_bookView->PostEvent(DOC_EVENT_HAND_TOOL, 0);
    }
}

void CLayerScrap::FaceTurnedPage(PageAnnotEditor &editor, int at, CTavroStampAnnot &model) {
    EngineDocument *doc = m_book->m_renderer->m_doc.get();
    DocPage *page = doc->getCatalog() ? doc->getCatalog()->getPage(model.page) : nullptr;
    const int turn = page ? ((page->getRotate() % kFullTurn) + kFullTurn) % kFullTurn : 0;
    if (turn == 0) return;
    // Upright against the page as shown: the stamp's face is drawn again
    // turned back by the page's rotation and fitted to the rectangle (the
    // file keeps the turn in Rotate), and the model takes what was written.
    editor.SetRotation(at, 0);
    const double *r = model.rect;
    editor.SetRect(at, false, r[0], r[1], r[2], r[3]);
    double box[4];
    if (editor.GetRect(at, &box[0], &box[1], &box[2], &box[3]) > 0) std::copy(box, box + 4, model.rect);
    model.rotation = turn;
}

int CLayerScrap::CreateStampAnnotation(std::unique_ptr<CTavroStampAnnot> model, int32_t form) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    if (!manager || !editor || !model) return -1;
    const int page = model->page;
    CUndoStack *undo = m_book->m_undoStack.get();
    if (undo) undo->BeginGroup(page);
    CTalkClient *talks = tavro::BookTalkClient(m_book);
    CTalk *talk = talks ? talks->CreateTalk(nullptr, nullptr, model->name.c_str()) : nullptr;
    if (talk) model->SetName(talk->talkId);
    const uint32_t color = model->color;
    model->color = kNoStampColor;
    const int number = CreatePdfAnnot(*manager, editor, model.get(), 0);
    model->color = color;
    if (number <= 0) {
        if (talk) talks->DeleteTalk(talk);
        if (undo) undo->EndGroup();
        return -1;
    }
    if (talk) talk->number = number;
    {
        // The imported page is the stamp's face.
        tavro::AnnotPageSelection selection(*editor, page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(number) : -1;
        if (at >= 0) {
            tavro::AnnotDictEdit edit(*editor, at);
            XRefTable *xref = m_book->m_renderer->m_doc->getXRef();
            tavro::UpdateEditingService *editing = tavro::UpdateEditingOf(*m_book);
            // The form is a new object of the update: named by its writer
            // object, not by a number of the file.
            XPDObj *object =
                editing && editing->writer() ? editing->writer()->FindObject(form, -1, nullptr, false) : nullptr;
            PDFValue face, shown, ap;
            if (object) {
                face.initXPDObj(object);
                shown.initXPDObj(object);
            } else {
                xref->makeRef(form, 0, &face);
                xref->makeRef(form, 0, &shown);
            }
            ap.initDict(xref);
            ap.getDict()->set("N", face);
            edit.dict()->set("AP", ap);
            edit.annot()->appearance.clear();
            edit.annot()->appearance = shown;
            edit.annot()->dropAppearanceForm();
            edit.Commit(false);
        }
        if (at >= 0) FaceTurnedPage(*editor, at, *model);
    }
    m_book->FlushAnnotChanges();
    const int index = manager->AddAnnotation(std::move(model));
    manager->m_changed = 1;
    m_book->m_modified = 1;
    if (m_bookView) m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
    tavro::RecordAnnotCreateUndoOf(m_book, page, number);
    if (undo) undo->EndGroup();
    return index;
}
