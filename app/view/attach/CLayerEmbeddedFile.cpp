#include "view/attach/CLayerEmbeddedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/ViewerSettings.h"
#include "ui/core/Launcher.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"
#include "view/attach/AttachmentFiles.h"
#include "writer/update/EmbeddedFileStore.h"

namespace tavro {

namespace {

constexpr int kStrAttachmentTip = 427;
constexpr int kStrOpenQuestion = 431;
constexpr int kStrOpenCaption = 432;
constexpr int kBaseDpi = 96;
constexpr const char *kOpenFailed = "ERROR: Fail to open (%s)";
// The work file may be read, never written or run.
constexpr mode_t kWorkFileReadOnly = 0400;

bool ReadSetting(const char *name, int *value) { return ReadSettingDword(name, value); }

std::string Resource(int id) { return plat::Utf16ToUtf8(LoadResourceString(id)); }

int Kind(intptr_t arg) { return int((arg >> 16) & 0xFFFF); }
int Index(intptr_t arg) { return int(arg & kDocEventIndexMask); }

}  // namespace

bool FileExists(const std::string &path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

CLayerEmbeddedFile::CLayerEmbeddedFile(CPDFBook *book, plat::Window *view)
    : CLayerBase(kEmbeddedFileLayerName, book, view) {
    const int dpi = view ? view->dpi() : kBaseDpi;
    m_summary = ReadSummaryIconSettings(ReadSetting, dpi);
    m_summaryEnabled = m_summary.show;
    m_iconValues = ReadFileAttachmentIconValues(ReadSetting, dpi);
    m_store = book ? book->m_embeddedFiles.get() : nullptr;
}

CLayerEmbeddedFile::~CLayerEmbeddedFile() = default;

void CLayerEmbeddedFile::Attach(CPDFBook *book, plat::Window *view) {
    CLayerBase::Attach(book, view);
    m_store = book ? book->m_embeddedFiles.get() : nullptr;
}

int CLayerEmbeddedFile::Show(bool show) {
    const int counter = CLayerBase::Show(show);
    if (counter > 0 && m_summaryWnd && m_summaryWnd->IsWindow())
        m_summaryWnd->Refresh(m_summaryWnd->m_count > 0, false);
    return counter;
}

bool CLayerEmbeddedFile::EnsurePopup() {
    if (m_summaryWnd) return m_summaryWnd->IsWindow();
    auto wnd = std::make_unique<CEmFileSummaryWnd>(m_summary);
    if (!wnd->Create(m_view)) return false;
    m_summaryWnd = std::move(wnd);
    return true;
}

CEmbeddedFileItem *CLayerEmbeddedFile::Item(int index) const { return m_store ? m_store->GetItem(index) : nullptr; }

void CLayerEmbeddedFile::ListChanged() {
    m_store = m_book ? m_book->m_embeddedFiles.get() : nullptr;
    if (m_store && m_book->IsOpen()) {
        // Attachments of annotations on pages loaded since: each file once.
        std::lock_guard<std::recursive_mutex> doc(m_book->m_renderer->m_docLock);
        m_store->LoadAnnotationFiles(m_book->m_renderer->m_doc.get());
    }
    if (!m_summaryEnabled) return;
    const int count = m_store ? m_store->GetCount() : 0;
    if (count > 0 && !m_summaryWnd) EnsurePopup();
    if (m_summaryWnd && m_summaryWnd->IsWindow()) {
        // A dismissed badge stays away until the document is attached again.
        m_summaryWnd->m_count = count;
        m_summaryWnd->Refresh(count > 0, true);
    }
}

void CLayerEmbeddedFile::AnnotationSelected(int modelIndex) {
    if (!m_store || !m_book || !m_view) return;
    int index = kDocEventAllItems;
    if (m_book->m_annotManager)
        if (CTavroAnnotation *model = m_book->m_annotManager->GetModel(modelIndex);
            model && model->type == kAnnotFileAttach)
            if (const int found = m_store->FindAnnotationFile(model->annotNumber); found >= 0) index = found;
    // No layer takes it: the view hands it to the frame for the pane.
    m_view->post(DOC_EVENT_ATTACHMENTS_CHANGED, PackDocEventArg(kAttachSelected, int(index)));
}

int CLayerEmbeddedFile::OnDocEvent(uint32_t code, intptr_t arg) {
    switch (code) {
        case DOC_EVENT_ANNOTS_CHANGED:
            if ((Kind(arg) == kAnnotsAdded || Kind(arg) == kAnnotsRemoved) && Index(arg) == kDocEventAllItems)
                ListChanged();
            else if (Kind(arg) == kAttachSelected)
                AnnotationSelected(Index(arg));
            return 0;
        case DOC_EVENT_ATTACHMENTS_CHANGED:
            if (Kind(arg) == kAttachListAdded || Kind(arg) == kAttachListRemoved) {
                ListChanged();
            } else if (Kind(arg) == kAttachOpen) {
                if (CEmbeddedFileItem *item = Item(Index(arg))) OpenAttachment(*item);
            } else if (Kind(arg) == kAttachSave) {
                if (CEmbeddedFileItem *item = Item(Index(arg))) SaveAttachment(*item);
            }
            // The list's changes go on to the frame and its pane.
            return 0;
        case DOC_EVENT_WINDOW_MOVED:
            if (m_summaryWnd && m_summaryWnd->IsWindow()) {
                if (arg == kViewHidden) m_summaryWnd->m_hiddenByView = true;
                if (arg == kViewShown) m_summaryWnd->m_hiddenByView = false;
                m_summaryWnd->Refresh(m_summaryWnd->m_count > 0, false);
            }
            return 0;
        case DOC_EVENT_VIEW_ATTACHED:
            m_store = m_book ? m_book->m_embeddedFiles.get() : nullptr;
            if (m_summaryEnabled && m_store && m_store->GetCount() > 0 && EnsurePopup())
                m_summaryWnd->SetCount(m_store->GetCount());
            return 0;
        case DOC_EVENT_DOC_CLOSED:
        case DOC_EVENT_BEFORE_CLOSE:
            m_confirmed.clear();
            if (m_summaryWnd && m_summaryWnd->IsWindow()) {
                m_summaryWnd->m_count = 0;
                m_summaryWnd->m_hiddenByView = false;
                m_summaryWnd->m_dismissed = false;
                m_summaryWnd->Refresh(false, true);
            }
            return 0;
        default: return 0;
    }
}

intptr_t CLayerEmbeddedFile::OnToolHitTest(BookPoint point) {
    m_toolTipId = 0;
    m_toolTip.clear();
    if (!m_book || !m_store || !m_book->m_annotManager) return -1;
    const int index = m_book->HitTestAnnot(point.x, point.y);
    CTavroAnnotation *model = index >= 0 ? m_book->m_annotManager->GetModel(index) : nullptr;
    if (!model || model->type != kAnnotFileAttach) return -1;
    const CEmbeddedFileItem *item = m_store->GetItem(m_store->FindAnnotationFile(model->annotNumber));
    if (!item) return -1;
    std::string format = Resource(kStrAttachmentTip);
    if (format.empty()) format = "Attachment: %s";
    m_toolTip = plat::Utf8ToUtf16(WithName(format, plat::Utf16ToUtf8(item->fileName)));
    if (!item->description.empty()) m_toolTip += u"\n" + item->description;
    m_toolTipId = reinterpret_cast<intptr_t>(model);
    return m_toolTipId;
}

void CLayerEmbeddedFile::ShowError(const std::string &text) {
    if (plat::Prompt *prompt = plat::services().prompt)
        prompt->messageBox({text, {}, plat::Buttons::Ok, plat::Icon::Error, 0});
}

bool CLayerEmbeddedFile::OpenAttachment(CEmbeddedFileItem &item) {
    if (!m_book || !m_book->IsOpen()) return false;
    const std::string fileName = plat::Utf16ToUtf8(item.fileName.empty() ? item.name : item.fileName);
    const bool isPdf = IsPdfAttachmentName(fileName);
    const std::pair<bool, int> key{item.fromAnnotation, item.objNum};
    if (!isPdf && !m_confirmed.count(key)) {
        plat::Prompt *prompt = plat::services().prompt;
        if (!prompt) return false;
        std::string question = Resource(kStrOpenQuestion);
        if (question.empty())
            question = "The file '%s' may contain programs, macros or viruses that could harm your computer. Open the "
                       "file only if you are sure the file is safe.\nDo you want to open the file?";
        const plat::MessageBoxRequest ask{WithName(question, fileName), Resource(kStrOpenCaption), plat::Buttons::YesNo,
                                          plat::Icon::Question, 0};
        if (prompt->messageBox(ask) != plat::Answer::Yes) return false;
        m_confirmed.insert(key);
    }
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> doc(m_book->m_renderer->m_docLock);
        path = item.haveWorkFile && FileExists(item.workFile) ? item.workFile : item.GetWorkFile(m_book->m_tempFolder);
    }
    if (!path.empty()) chmod(path.c_str(), kWorkFileReadOnly);
    plat::Launcher *launcher = plat::services().launcher;
    bool started = false;
    if (!path.empty() && launcher) {
        if (isPdf) {
            std::u16string fake = m_book->IsTemporaryDocument() ? m_book->m_sourceName : std::u16string();
            if (fake.empty()) fake = m_book->GetFilePath();
            const std::string fakeName = fake.empty() ? path : plat::Utf16ToUtf8(fake);
            started = launcher->startSelf(PdfAttachmentArguments(path, fileName, fakeName));
        } else {
            // Asked above: the opener asks nothing more.
            started = launcher->open(path, {});
        }
    }
    if (!started) ShowError(WithName(kOpenFailed, path));
    return started;
}

std::string CLayerEmbeddedFile::AskSavePath(const std::string &name) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!prompt) return {};
    const auto result = prompt->fileDialog(AttachmentSaveRequest(name));
    return result && !result->paths.empty() ? result->paths.front() : std::string();
}

void CLayerEmbeddedFile::SaveAttachment(CEmbeddedFileItem &item) {
    const std::string path = AskSavePath(plat::Utf16ToUtf8(item.fileName.empty() ? item.name : item.fileName));
    if (path.empty()) return;
    errno = 0;
    int ok = 0;
    if (m_book && m_book->IsOpen()) {
        std::lock_guard<std::recursive_mutex> doc(m_book->m_renderer->m_docLock);
        ok = item.SaveAs(path);
    }
    if (!ok && errno != 0) ShowError(std::strerror(errno));
}

}  // namespace tavro
