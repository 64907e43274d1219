#pragma once
// The document class: owns one book for its whole life and turns the
// framework's new, open, save, save-as and close into calls on it; applies
// the command line's memory-open values and the batch save.
#include <memory>
#include <string>

#include "shell/DocBook.h"
#include "shell/DocumentFramework.h"

namespace tavro {

// What the document class asks of the main frame and the view.
class DocumentFrame {
public:
    virtual ~DocumentFrame() = default;
    // The main window is the main frame (not the full-screen frame).
    virtual bool mainWindowIsFrame() const { return true; }
    // Before every open: the frame disables and hides its pop-up window.
    virtual void beforeOpen() {}
    // An open closed the previous document: the frame clears its list.
    virtual void documentClosed() {}
    virtual void postViewCommand(int command) {}
    virtual void showNotice(bool show) {}
    // The view's scroll position, kept across a save and reopen.
    virtual bool captureView(int *x, int *y) { return false; }
    virtual void restoreView(int x, int y) {}
};

// Same file: the same device and inode when both exist, else equal paths.
bool SameFile(const std::string &a, const std::string &b);

// The largest file the document opens: 2 GiB - 1 bytes.
constexpr int64_t kMaxDocumentFileSize = 2147483647;

}  // namespace tavro

class CTavroEditorDoc : public tavro::Document {
public:
    CTavroEditorDoc(tavro::DocumentHost &host, std::unique_ptr<tavro::DocBook> book);
    ~CTavroEditorDoc() override;

    tavro::DocBook &book() const { return *book_; }
    void setFrame(tavro::DocumentFrame *frame) { frame_ = frame; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string &path) override;
    void SetPathName(const std::string &path, bool addToRecent = true) override;
    bool IsModified() const override;
    void SetModifiedFlag(bool modified = true) override;
    bool SaveModified() override;
    bool OnSaveDocument(const std::string &path) override;

    // Commands and their enabled states.
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void SaveToCommandLineTarget();
    // After a rewrite replaced the document's own file: the document opens
    // anew from it (asking a password it now has), its view kept; the
    // edits the rewrite took in no longer count as pending.
    bool ReopenFrom(const std::string &path);
    bool CanClose() const { return book_->IsOpen(); }
    bool CanSave() const { return IsModified() && book_->IsOpen() && book_->OkToSave(); }
    bool CanSaveAs() const { return book_->IsOpen() && book_->OkToSave(); }

    bool openedFromWorkFolder() const { return openedFromWorkFolder_; }

private:
    // The temporary document's save name: its title when that is its own,
    // else its display name, made a bare file name.
    std::string temporarySaveTitle() const;
    void keepNames();
    void restoreNames();
    void restoreAfterReopen(bool captured, int x, int y);
    bool failOpen();

    std::unique_ptr<tavro::DocBook> book_;
    tavro::DocumentFrame defaultFrame_;
    tavro::DocumentFrame *frame_ = &defaultFrame_;
    bool openedFromWorkFolder_ = false;
    bool reopening_ = false;
    std::string keptTitle_, keptPath_;
};
