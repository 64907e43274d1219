#pragma once
// A thin document framework: a document with a title, a path and a
// modified flag, the save and save-as flow with its prompts, and the
// recent-file list. The application object is the document's host.
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// Message box flags and answers, numbered as the Windows message box numbers them.
enum : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbIconWarning = 0x30,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// What a document asks of the application around it.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    // The process-wide message box; the button pressed.
    virtual int messageBox(const std::string &text, unsigned flags, unsigned helpId) = 0;
    // The save dialog proposing a name; empty when cancelled.
    virtual std::string chooseSavePath(const std::string &proposedName) = 0;
    // Opens a document through the application (closing the current one).
    virtual bool openDocumentFile(const std::string &path) = 0;
    virtual void addRecentFile(const std::string &path) = 0;
    // The document's title or path changed.
    virtual void titleChanged() = 0;
    // A wait cursor for a long step; counted, so steps can nest.
    virtual void beginWaitCursor() {}
    virtual void endWaitCursor() {}
};

class WaitCursor {
public:
    explicit WaitCursor(DocumentHost &host) : host_(host) { host_.beginWaitCursor(); }
    ~WaitCursor() { host_.endWaitCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    DocumentHost &host_;
};

class Document {
public:
    explicit Document(DocumentHost &host) : host_(host) {}
    virtual ~Document() = default;
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    const std::string &GetTitle() const { return title_; }
    virtual void SetTitle(const std::string &title);
    const std::string &GetPathName() const { return path_; }
    // Keeps the path, titles the document with its file name and adds it
    // to the recent files when asked.
    virtual void SetPathName(const std::string &path, bool addToRecent = true);
    void ClearPathName() { path_.clear(); }
    // The path alone: no title change, no recent file.
    void SetPathOnly(const std::string &path) { path_ = path; }

    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    // Empty document: no path, no title, not modified.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string &path) = 0;
    virtual bool OnSaveDocument(const std::string &path) = 0;
    // True when the caller may close or replace the document: asks to save
    // a modified one (Yes saves, No drops the changes, Cancel stops).
    virtual bool SaveModified();

    // Saves to path, or asks for one when it is empty (proposing the
    // title); replace makes the saved path the document's path.
    bool DoSave(const std::string &path, bool replace = true);
    // Saves to the document's path, or asks for one when it has none.
    bool DoFileSave();

    DocumentHost &host() const { return host_; }

private:
    DocumentHost &host_;
    std::string title_;
    std::string path_;
    bool modified_ = false;
};

// The recent files, newest first, without duplicates.
class RecentFileList {
public:
    explicit RecentFileList(size_t capacity) : capacity_(capacity) {}
    void add(const std::string &path);
    void remove(const std::string &path);
    const std::vector<std::string> &entries() const { return entries_; }
    void assign(std::vector<std::string> entries);

private:
    size_t capacity_;
    std::vector<std::string> entries_;
};

}  // namespace tavro
