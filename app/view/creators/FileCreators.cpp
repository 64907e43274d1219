#include "view/creators/FileCreators.h"

#include <memory>
#include <optional>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "bookscripts/BookImageObjects.h"
#include "gdiplus/GpBitmap.h"
#include "platform/ui/core/Prompt.h"
#include "platform/ui/core/Services.h"
#include "view/ViewTrackers.h"
#include "view/creators/CreatorServices.h"
#include "view/creators/ExifOrientation.h"
#include "writer/update/EmbeddedFileStore.h"

namespace {

// The messages of a file the document cannot take.
constexpr int kAttachFailedString = 39101;
constexpr int kImageFailedString = 39102;

// The file the user picks with an open dialog; nothing when cancelled.
std::optional<std::string> ChooseFile(const plat::FileFilter &filter) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return std::nullopt;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Open;
    request.filters = {filter};
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty() || chosen->paths.front().empty()) return std::nullopt;
    return chosen->paths.front();
}

void ShowFileError(int id, const std::string &path) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox(FormatResourceString(id, path), "", unsigned(plat::Icon::Error));
}

}  // namespace

namespace tavro {

std::u16string AttachmentName(const std::string &path) {
    const size_t slash = path.rfind('/');
    return plat::Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace tavro

CToolAnnotFileAttach::CToolAnnotFileAttach(CPDFBook *book, plat::Window *view)
    : CToolAnnotCreator(book, view, tavro::kToolFileAttach) {
    m_cursor = tavro::kCursorCrosshair;
}

bool CToolAnnotFileAttach::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasManager()) return false;
    tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
    const int page = m_book->m_currentPage;
    const TFPoint at = PagePointOn(page, point);
    const std::optional<std::string> path = ChooseFile({"All File(*.*)", {"*.*"}});
    if (!path) return true;
    CPDFBookView *window = m_bookView;
    const int32_t file = tavro::NewEmbeddedFileHandle(*m_book, *path);
    if (file == 0) {
        // The user's file is not in the document: no annotation says it is.
        ShowFileError(kAttachFailedString, *path);
    } else {
        auto model = NewFileAttachModel(at.x, at.y, at.x, at.y);
        model->page = page;
        model->SetFilePath(tavro::AttachmentName(*path));
        const int index = CreateAnnotation(std::move(model), file, 0);
        CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
        if (index >= 0) {
            if (m_book->m_embeddedFiles && m_book->m_renderer)
                m_book->m_embeddedFiles->LoadPageAnnotationFiles(m_book->m_renderer->m_doc.get(), page,
                                                                 manager->GetAnnotation(index)->annotNumber);
            if (window) window->PostEvent(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAnnotsAdded, -1));
            InvalidateView();
        }
    }
    if (window) window->PostEvent(DOC_EVENT_HAND_TOOL, 0);
    return true;
}

CToolAnnotStamp::CToolAnnotStamp(CPDFBook *book, plat::Window *view, const std::u16string &imagePath,
                                 bool rectangleOnly, const std::u16string &subject, int, double, double)
    : CToolAnnotCreator(book, view, tavro::kToolImage), m_imagePath(imagePath), m_subject(subject),
      m_rectangleOnly(rectangleOnly) {
    m_cursor = tavro::kCursorCrosshair;
}

bool CToolAnnotStamp::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasManager()) return false;
    const int page = m_book->m_currentPage;
    tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
    tavro::CRectangleTracker tracker(m_feedback, point.x, point.y);
    if (!tracker.TrackRubberBand(point) || tracker.m_moved != 1) {
        RepaintBand(tracker.m_start, tracker.m_end);
        return true;
    }
    std::optional<std::string> path;
    if (!m_imagePath.empty())
        path = plat::Utf16ToUtf8(m_imagePath);
    else
        path = ChooseFile({"Image File(*.gif;*.jpg;*.jpeg;*.bmp;*.tif;*.png)",
                           {"*.gif", "*.jpg", "*.jpeg", "*.bmp", "*.tif", "*.png"}});
    RepaintBand(tracker.m_start, tracker.m_end);
    if (!path) return true;
    CPDFBookView *window = m_bookView;
    const int32_t image = tavro::AddImageHandleFromFile(*m_book, *path);
    if (image == 0) {
        ShowFileError(kImageFailedString, *path);
    } else {
        const TFPoint s = PagePointOn(page, tracker.m_start), e = PagePointOn(page, tracker.m_end);
        auto model = NewStampModel(s.x, s.y, e.x, e.y, 0);
        model->stampName = CTavroStampAnnot::kImageStamp;
        model->subject = m_subject;
        model->page = page;
        if (tavro::HasJpgEnding(*path)) model->rotation = tavro::OrientationDegrees(tavro::ReadExifOrientation(*path));
        const int index = CreateAnnotation(std::move(model), image, 0);
        if (index >= 0) ApplyRotation(index);
    }
    if (window) window->PostEvent(DOC_EVENT_HAND_TOOL, 0);
    return true;
}

void CToolAnnotStamp::ApplyRotation(int index) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    auto *stamp = manager ? dynamic_cast<CTavroStampAnnot *>(manager->GetAnnotation(index)) : nullptr;
    if (!stamp || !editor) return;
    double shape[4];
    stamp->GetShapeRect(shape);
    {
        tavro::AnnotPageSelection selection(*editor, stamp->page);
        const int at = selection.locked() ? editor->FindAnnotByObjNum(stamp->annotNumber) : -1;
        if (at < 0) return;
        editor->SetRotation(at, stamp->rotation);
        editor->SetRect(at, true, shape[0], shape[1], shape[2], shape[3]);
        double r[4];
        editor->GetRect(at, &r[0], &r[1], &r[2], &r[3], true);
        stamp->SetShapeRect(r[0], r[1], r[2], r[3]);
        std::copy(r, r + 4, stamp->rect);
    }
    m_book->FlushAnnotChanges();
}
