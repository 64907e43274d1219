#pragma once
// The document class's book: the document controller (CPDFBook) with the
// editor's book name, seen through what the document class asks of it.
// Saving writes the file's bytes, with the pending edits of the book's
// document-update editor as one update when there are any.
#include <memory>
#include <string>

#include "shell/DocBook.h"

class CPDFBook;
class CDocUpdateEditor;

namespace tavro {

class EditorBook : public DocBook {
public:
    EditorBook();
    ~EditorBook() override;

    CPDFBook &book() const { return *book_; }

    bool IsOpen() const override;
    bool OpenFile(const std::string &path) override;
    bool ProbeFile(const std::string &path) override;
    bool OpenMemoryDocument(const std::string &path, const std::string &title) override;
    void CloseDocument() override;
    std::string GetFilePath() const override;
    bool SaveDocument(const std::string &path) override;
    bool SaveCopyAs(const std::string &path) override;
    std::string GetErrorText() const override;
    int GetErrorCode() const override;

    std::string title() const override;
    void setTitle(const std::string &title) override;
    std::string displayName() const override;
    void setSourceName(const std::string &name) override;
    bool modified() const override;
    void setModified(bool modified) override;
    bool untitled() const override;
    void setUntitled(bool untitled) override;

    bool OkToSave() const override;
    bool OkToAddNotes() const override;
    bool HasSecurityHandler() const override;
    bool locked() const override;
    int viewMode() const override;
    int firstShownPage() const override;
    void SetCurrentPage(int page) override;

    bool HasWindow() const override;
    intptr_t SendEvent(uint32_t code, intptr_t lParam) override;
    void ClearUndoStack() override {}
    void SetProperty(const std::string &key) override;
    void UnregisterOpenWindow() override;

private:
    // Writes the open file's bytes to path; only while nothing changed.
    bool writeCopy(const std::string &path);
    bool saveEdits(const std::string &path);

public:
    // The book's document-update editor, or null (no document, or another
    // editing service).
    CDocUpdateEditor *updateEditor() const;

private:
    std::unique_ptr<CPDFBook> book_;
};

}  // namespace tavro
