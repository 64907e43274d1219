#pragma once
// The page pane: the thumbnail list below the "Option" button, thumbnail
// size and printing of the selected pages from menu 511, the frame's
// document events that keep the thumbnails current, and the page clipboard
// file kept in step with the clipboard.
#include "panes/ui/CPaneBase.h"
#include "ui/core/Clipboard.h"

namespace tavro {

class CThumbnailListCtrl;

class CPanePage : public CPaneBase {
public:
    explicit CPanePage(QWidget *parent);
    ~CPanePage() override;

    // --- FramePane
    void setBook(CPDFBook *book) override { SetBook(book); }
    bool hasThumbnailList() const override { return list_ != nullptr; }
    void refreshThumbnailLayout(int page) override;
    void syncThumbnailPage(int page) override;
    void syncCurrentPage(int page) override { SyncCurrentPage(page); }
    std::string dumpRows() const override;

    void SetBook(CPDFBook *book);
    void SyncCurrentPage(int page);
    CThumbnailListCtrl *list() const { return list_; }
    // Deletes the page clipboard file unless the clipboard holds its format.
    void CheckPageClipboard();

protected:
    bool OnCommand(int id) override;
    bool CommandState(int id, bool *enabled, bool *checked) override;

private:
    void PrintSelectedPages();

    CThumbnailListCtrl *list_;
    // The clipboard listened to, which may be replaced in the services later.
    plat::Clipboard *clipboard_ = nullptr;
    plat::Clipboard::ListenerId clipboardListener_ = 0;
};

}  // namespace tavro
