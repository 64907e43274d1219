#pragma once
// What the document class asks of its book: open and close, save, the
// names and flags it keeps, permissions and the window it is bound to.
// One implementation drives the document controller; tests use their own.
#include <cstdint>
#include <string>

namespace tavro {

class DocBook {
public:
    virtual ~DocBook() = default;

    // True when a document is open.
    virtual bool IsOpen() const = 0;
    virtual bool OpenFile(const std::string &path) = 0;
    // Whether path opens, the open document staying; false after the
    // error box an open would show (a failed open then keeps the document).
    virtual bool ProbeFile(const std::string &) { return true; }
    // Opens the file's bytes as an untitled document named title.
    virtual bool OpenMemoryDocument(const std::string &path, const std::string &title) = 0;
    virtual void CloseDocument() = 0;
    // The path of the open file (empty for none).
    virtual std::string GetFilePath() const = 0;
    virtual bool SaveDocument(const std::string &path) = 0;
    virtual bool SaveCopyAs(const std::string &path) = 0;
    virtual std::string GetErrorText() const = 0;
    virtual int GetErrorCode() const = 0;

    virtual std::string title() const = 0;
    virtual void setTitle(const std::string &title) = 0;
    // Source name of a document not opened from a disk path.
    virtual std::string displayName() const = 0;
    virtual void setSourceName(const std::string &name) = 0;
    virtual bool modified() const = 0;
    virtual void setModified(bool modified) = 0;
    virtual bool untitled() const = 0;
    virtual void setUntitled(bool untitled) = 0;

    virtual bool OkToSave() const = 0;
    virtual bool OkToAddNotes() const = 0;
    virtual bool HasSecurityHandler() const = 0;
    // Read-only: the form holds a signed signature field.
    virtual bool locked() const = 0;
    virtual int viewMode() const = 0;
    virtual int firstShownPage() const = 0;
    virtual void SetCurrentPage(int page) = 0;

    // The window the book is bound to; SendEvent gives 0 without one.
    virtual bool HasWindow() const = 0;
    virtual intptr_t SendEvent(uint32_t code, intptr_t lParam) = 0;
    virtual void ClearUndoStack() = 0;
    virtual void SetProperty(const std::string &key) = 0;
    // Drops the open-file registration of the document's absolute path.
    virtual void UnregisterOpenWindow() {}

    // Downloaded, new, memory-opened or blank documents.
    bool IsTemporary() const { return !displayName().empty() || untitled(); }
};

}  // namespace tavro
