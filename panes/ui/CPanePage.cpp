#include "panes/ui/CPanePage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <unistd.h>

#include <algorithm>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "bookscripts/BookPageEdits.h"
#include "commands/CommandIds.h"
#include "editormodule/TavroEditorModule.h"
#include "panes/PaneBook.h"
#include "panes/ui/CThumbnailListCtrl.h"
#include "shell/ShellFolders.h"
#include "shell/ShellModules.h"
#include "shell/ShellStrings.h"
#include "ui/core/ModuleLoader.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "view/ViewPrinting.h"

namespace tavro {
namespace {

constexpr int kCmdThumbnailEnlarge = 33123;
constexpr int kCmdThumbnailReduce = 33122;
constexpr int kCmdPrintSelectedPages = 33121;
// The page operations of the menu: insert, remove, duplicate, export and
// import act; swap and the rotations have no handler.
constexpr int kCmdInsertEmptyPage = 200;
constexpr int kCmdSwapPage = 33120;
constexpr int kCmdDuplicatePage = 202;
constexpr int kCmdRotatePageClockwise = 203;
constexpr int kCmdRotatePageAnticlockwise = 204;
constexpr int kCmdImportPage = 207;
constexpr int kPageOperations[] = {kCmdInsertEmptyPage, kCmdRemovePage,          kCmdSwapPage,
                                   kCmdDuplicatePage,   kCmdRotatePageClockwise, kCmdRotatePageAnticlockwise,
                                   kCmdExportPage,      kCmdImportPage};

// The question before the selected pages are removed.
constexpr int kRemovePagesQuestion = 5125;

// The two page formats, registered by name for the process.
constexpr char kPagesFormat[] = "TAVRO_PASGES";
constexpr char kPagesFileFormat[] = "TAVRO_PASGES_FILE";

// Menu 511 "THUMBNAIL".
const PaneMenu kThumbnailMenu = {
    {kCmdThumbnailEnlarge, 5111},
    {kCmdThumbnailReduce, 5112},
    {0, 0},
    {kCmdPrintSelectedPages, 5113},
    {0, 0},
    {kCmdInsertEmptyPage, 5114},
    {kCmdRemovePage, 5115},
    {kCmdSwapPage, 5116},
    {kCmdDuplicatePage, 5117},
    {0, 0},
    {0, 5118, {{kCmdRotatePageClockwise, 5119}, {kCmdRotatePageAnticlockwise, 5120}}},
    {0, 0},
    {kCmdExportPage, 5121},
    {kCmdImportPage, 5122},
};

}  // namespace

CPanePage::CPanePage(QWidget *parent) : CPaneBase(parent), list_(new CThumbnailListCtrl(body())) {
    auto *row = new QHBoxLayout;
    AddOptionButton(row, kThumbnailMenu);
    row->addStretch();
    column()->addLayout(row);
    column()->addWidget(list_, 1);
    list_->onContextMenu = [this](QPoint global) { ShowContextMenu(kThumbnailMenu, global); };
    list_->onHideFloatingPopup = [this] {
        if (link_.hideFloatingPopup) link_.hideFloatingPopup();
    };
    clipboard_ = plat::services().clipboard;
    if (clipboard_) {
        clipboard_->registerFormat(kPagesFormat);
        clipboard_->registerFormat(kPagesFileFormat);
        clipboardListener_ = clipboard_->addChangeListener([this] { CheckPageClipboard(); });
    }
    CheckPageClipboard();
}

CPanePage::~CPanePage() {
    if (clipboard_) clipboard_->removeChangeListener(clipboardListener_);
    CheckPageClipboard();
}

void CPanePage::CheckPageClipboard() {
    // An absent file is no failure.
    if (clipboard_ && !clipboard_->hasFormat(kPagesFileFormat)) DeletePageClipboardFile();
}

void CPanePage::SetBook(CPDFBook *book) {
    book_ = book;
    list_->core().SetBook(book);
    CheckPageClipboard();
}

void CPanePage::SyncCurrentPage(int page) {
    if (book_) list_->core().SyncCurrentPage(page);
}

void CPanePage::refreshThumbnailLayout(int page) { list_->core().RefreshLayout(page); }

void CPanePage::syncThumbnailPage(int page) {
    if (book_) list_->core().SyncCurrentPage(page);
}

bool CPanePage::CommandState(int id, bool *enabled, bool *) {
    const int size = list_->core().thumbnailSize();
    switch (id) {
        case kCmdThumbnailEnlarge: *enabled = size < kThumbnailMaxSize; return true;
        case kCmdThumbnailReduce: *enabled = size > kThumbnailMinSize; return true;
        case kCmdPrintSelectedPages:
            *enabled = CanPrintBook(book_) && !list_->core().selection().pages().empty();
            return true;
        case kCmdInsertEmptyPage:
        case kCmdRemovePage:
        case kCmdDuplicatePage:
        case kCmdExportPage:
        case kCmdImportPage: *enabled = PageOperationEnabled(id); return true;
        default: break;
    }
    for (int operation : kPageOperations)
        if (id == operation) {
            *enabled = false;
            return true;
        }
    return false;
}

bool CPanePage::OnCommand(int id) {
    switch (id) {
        case kCmdThumbnailEnlarge:
            list_->core().SetThumbnailSize(list_->core().thumbnailSize() + kThumbnailSizeStep);
            return true;
        case kCmdThumbnailReduce:
            list_->core().SetThumbnailSize(list_->core().thumbnailSize() - kThumbnailSizeStep);
            return true;
        case kCmdPrintSelectedPages: PrintSelectedPages(); return true;
        case kCmdInsertEmptyPage:
        case kCmdRemovePage:
        case kCmdDuplicatePage:
        case kCmdExportPage:
        case kCmdImportPage:
            if (PageOperationEnabled(id)) RunPageOperation(id);
            return true;
        default: return false;
    }
}

std::vector<int> CPanePage::OperationPages() const {
    std::vector<int> pages = list_->core().selection().pages();
    // Without a selection the operations take the current page.
    if (pages.empty() && book_ && book_->m_currentPage > 0) pages.push_back(book_->m_currentPage);
    std::sort(pages.begin(), pages.end());
    return pages;
}

void *CPanePage::ModuleEntry(const char *name) {
    if (!moduleLooked_) {
        moduleLooked_ = true;
        editorModule_ = LoadEditorModule();
    }
    return editorModule_ ? editorModule_->symbol(name) : nullptr;
}

bool CPanePage::PageOperationEnabled(int id) {
    if (!OutlineEditable(book_) || OperationPages().empty()) return false;
    switch (id) {
        // A document keeps at least one page.
        case kCmdRemovePage: return int(OperationPages().size()) < book_->m_pageCount;
        case kCmdExportPage: return ModuleEntry("TAVRO_ShowExportPage") != nullptr;
        case kCmdImportPage: return ModuleEntry("TAVRO_ShowImportPage_Ex") != nullptr;
        default: return true;
    }
}

void CPanePage::RunPageOperation(int id) {
    const std::vector<int> pages = OperationPages();
    CPDFBook &book = *book_;
    int changed = 0;
    switch (id) {
        case kCmdInsertEmptyPage: changed = InsertEmptyPage(book, pages.front()); break;
        case kCmdRemovePage: {
            plat::Prompt *prompt = plat::services().prompt;
            const std::string question =
                ShellString(kRemovePagesQuestion, "Remove the selected pages from the document?");
            if (!prompt ||
                prompt->messageBox({question, {}, plat::Buttons::YesNo, plat::Icon::Question}) != plat::Answer::Yes)
                return;
            // From the last to the first, so the numbers still to come stay.
            for (auto it = pages.rbegin(); it != pages.rend(); ++it) changed += DeletePage(book, *it);
            break;
        }
        case kCmdDuplicatePage:
            for (auto it = pages.rbegin(); it != pages.rend(); ++it) changed += DuplicatePage(book, *it, *it);
            break;
        case kCmdImportPage: {
            auto choose = reinterpret_cast<TAVRO_ShowImportPageExFn>(ModuleEntry("TAVRO_ShowImportPage_Ex"));
            std::u16string file;
            if (choose && choose(u"", pages.front(), &file, &book) == kModuleDone)
                changed = ImportPages(book, pages.front(), plat::Utf16ToUtf8(file));
            break;
        }
        case kCmdExportPage: ExportPages(); break;
        default: break;
    }
    // The thumbnails of the new page structure.
    if (changed > 0) SetBook(book_);
}

void CPanePage::ExportPages() {
    auto exportPages = reinterpret_cast<TAVRO_ShowExportPageFn>(ModuleEntry("TAVRO_ShowExportPage"));
    const std::string folder = GetAppTempFolder();
    if (!exportPages || folder.empty()) return;
    // The document as it stands, under its own name, is what the module
    // extracts from (it names separate page files after it).
    std::string name = plat::Utf16ToUtf8(book_->m_displayName);
    name = name.substr(name.rfind('/') + 1);
    if (name.empty()) name = "document.pdf";
    const std::string copy = folder + "/" + name;
    if (book_->SaveCopyAs(copy) <= 0) return;
    std::vector<char16_t> produced(kModuleBufferUnits, 0);
    exportPages(plat::Utf8ToUtf16(copy).c_str(), produced.data());
    unlink(copy.c_str());
}

void CPanePage::PrintSelectedPages() {
    SetPresetPrintRanges(PrintRuns(list_->core().selection().pages()));
    // Posted: the print dialog runs after this command has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (link_.viewCommand) link_.viewCommand(kCmdFilePrint);
        },
        Qt::QueuedConnection);
}

std::string CPanePage::dumpRows() const { return list_->core().DumpRows(); }

}  // namespace tavro
