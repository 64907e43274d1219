#pragma once
// The page pane: the thumbnail list below the "Option" button, thumbnail
// size, printing of the selected pages and the page operations (insert,
// remove, duplicate, and through the editor module export and import)
// from menu 511, the frame's
// document events that keep the thumbnails current, and the page clipboard
// file kept in step with the clipboard.
#include <memory>
#include <vector>

#include "panes/ui/CPaneBase.h"
#include "ui/core/Clipboard.h"

namespace plat {
class Module;
}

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
    // The selected pages in order, else the current page.
    std::vector<int> OperationPages() const;
    bool PageOperationEnabled(int id);
    void RunPageOperation(int id);
    void ExportPages();
    // An entry point of the editor module, looked up once; null without it.
    void *ModuleEntry(const char *name);

    CThumbnailListCtrl *list_;
    // The clipboard listened to, which may be replaced in the services later.
    plat::Clipboard *clipboard_ = nullptr;
    plat::Clipboard::ListenerId clipboardListener_ = 0;
    std::unique_ptr<plat::Module> editorModule_;
    bool moduleLooked_ = false;
};

}  // namespace tavro
