#pragma once
// The document class's book until the document controller's own open,
// save and paint are in: one renderer (CMyPDF) opened on the file, the
// names and flags the document class keeps, and the page geometry and
// bitmaps the stand-in view paints with. Saving writes the unchanged
// file's bytes (nothing edits documents yet).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "shell/DocBook.h"

class CMyPDF;

namespace plat {
class Bitmap;
}  // namespace plat

namespace tavro {

class RendererBook : public DocBook {
public:
    RendererBook();
    ~RendererBook() override;

    bool IsOpen() const override;
    bool OpenFile(const std::string &path) override;
    bool OpenMemoryDocument(const std::string &path, const std::string &title) override;
    void CloseDocument() override;
    std::string GetFilePath() const override { return IsOpen() ? filePath_ : std::string(); }
    bool SaveDocument(const std::string &path) override;
    bool SaveCopyAs(const std::string &path) override;
    std::string GetErrorText() const override { return errorText_; }
    int GetErrorCode() const override { return errorCode_; }

    std::string title() const override { return title_; }
    void setTitle(const std::string &title) override { title_ = title; }
    std::string displayName() const override { return displayName_; }
    void setSourceName(const std::string &name) override { sourceName_ = name; }
    bool modified() const override { return modified_; }
    void setModified(bool modified) override { modified_ = modified; }
    bool untitled() const override { return untitled_; }
    void setUntitled(bool untitled) override { untitled_ = untitled; }

    bool OkToSave() const override;
    bool OkToAddNotes() const override;
    bool HasSecurityHandler() const override;
    bool locked() const override { return false; }
    int viewMode() const override { return kOneColumn; }
    int firstShownPage() const override { return firstShownPage_; }
    void SetCurrentPage(int page) override { firstShownPage_ = page; }

    bool HasWindow() const override { return bool(sender_); }
    intptr_t SendEvent(uint32_t code, intptr_t lParam) override;
    void ClearUndoStack() override {}
    void SetProperty(const std::string &) override {}

    // --- what the stand-in view paints with
    // How events reach the bound window (empty: unbound).
    using EventSender = std::function<intptr_t(uint32_t code, intptr_t lParam)>;
    void bindWindow(EventSender sender) { sender_ = std::move(sender); }
    int pageCount() const;
    // The page's size in pixels at dpi with its own rotation; 0 x 0 for a
    // page that does not exist.
    void pageSize(int page, double dpi, int *width, int *height) const;
    // The page as a bitmap; null when it cannot be drawn or cancel was set
    // while drawing. Safe from a worker thread.
    std::unique_ptr<plat::Bitmap> renderPage(int page, double dpi, const std::atomic<bool> *cancel) const;

    static constexpr int kOneColumn = 3;

private:
    bool openPath(const std::string &path);
    // Writes the open file's bytes to path; only while nothing changed.
    bool writeCopy(const std::string &path);

    std::unique_ptr<CMyPDF> renderer_;
    // Held while a page is drawn and while the document opens or closes;
    // closing_ stops a drawing in progress first.
    mutable std::mutex renderLock_;
    std::atomic<bool> closing_{false};
    EventSender sender_;
    std::string filePath_, title_, displayName_, sourceName_, errorText_;
    int errorCode_ = 0;
    bool modified_ = false, untitled_ = false;
    int firstShownPage_ = 1;
};

}  // namespace tavro
