#include "panes/ui/CPanePage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "book/CPDFBook.h"
#include "commands/CommandIds.h"
#include "panes/ui/CThumbnailListCtrl.h"
#include "shell/ShellFolders.h"
#include "ui/core/Services.h"
#include "view/ViewPrinting.h"

namespace tavro {
namespace {

constexpr int kCmdThumbnailEnlarge = 33123;
constexpr int kCmdThumbnailReduce = 33122;
constexpr int kCmdPrintSelectedPages = 33121;
// The page operations of the menu; no handler yet.
constexpr int kCmdInsertEmptyPage = 200;
constexpr int kCmdSwapPage = 33120;
constexpr int kCmdDuplicatePage = 202;
constexpr int kCmdRotatePageClockwise = 203;
constexpr int kCmdRotatePageAnticlockwise = 204;
constexpr int kCmdImportPage = 207;
constexpr int kPageOperations[] = {kCmdInsertEmptyPage, kCmdRemovePage,          kCmdSwapPage,
                                   kCmdDuplicatePage,   kCmdRotatePageClockwise, kCmdRotatePageAnticlockwise,
                                   kCmdExportPage,      kCmdImportPage};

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
        default: return false;
    }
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
