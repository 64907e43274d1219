#include "shell/CTavroEditorDoc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <map>

#include "shell/CommandLine.h"
#include "support/TempDir.h"

namespace {

using tavro::test::TempDir;

// A book that records what the document asks of it.
class RecordingBook : public tavro::DocBook {
public:
    bool IsOpen() const override { return open; }
    bool OpenFile(const std::string &path) override {
        opened.push_back(path);
        open = openSucceeds;
        if (open) filePath = path;
        return open;
    }
    bool OpenMemoryDocument(const std::string &path, const std::string &t) override {
        memoryTitle = t;
        return OpenFile(path);
    }
    bool ProbeFile(const std::string &path) override {
        probed.push_back(path);
        return probeSucceeds;
    }
    void CloseDocument() override { open = false; }
    std::string GetFilePath() const override { return open ? filePath : ""; }
    bool SaveDocument(const std::string &path) override {
        saved.push_back(path);
        return saveSucceeds;
    }
    bool SaveCopyAs(const std::string &path) override {
        copied.push_back(path);
        return saveSucceeds;
    }
    std::string GetErrorText() const override { return errorText; }
    int GetErrorCode() const override { return 0; }
    std::string title() const override { return bookTitle; }
    void setTitle(const std::string &t) override { bookTitle = t; }
    std::string displayName() const override { return display; }
    void setSourceName(const std::string &n) override { sourceName = n; }
    bool modified() const override { return isModified; }
    void setModified(bool m) override { isModified = m; }
    bool untitled() const override { return isUntitled; }
    void setUntitled(bool u) override { isUntitled = u; }
    bool OkToSave() const override { return true; }
    bool OkToAddNotes() const override { return true; }
    bool HasSecurityHandler() const override { return false; }
    bool locked() const override { return false; }
    int viewMode() const override { return 1; }
    int firstShownPage() const override { return 1; }
    void SetCurrentPage(int) override {}
    bool HasWindow() const override { return window; }
    intptr_t SendEvent(uint32_t code, intptr_t) override {
        events.push_back(code);
        return 0;
    }
    void ClearUndoStack() override {}
    void SetProperty(const std::string &key) override { properties.push_back(key); }

    bool open = false, openSucceeds = true, probeSucceeds = true, saveSucceeds = true, window = true;
    bool isModified = false, isUntitled = false;
    std::string filePath, bookTitle, display, sourceName, memoryTitle, errorText;
    std::vector<std::string> opened, probed, saved, copied, properties;
    std::vector<uint32_t> events;
};

// Answers message boxes and save dialogs from a script.
class ScriptedHost : public tavro::DocumentHost {
public:
    int messageBox(const std::string &text, unsigned, unsigned helpId) override {
        boxes.push_back(text);
        helpIds.push_back(helpId);
        int a = answers.empty() ? tavro::kIdOk : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
    std::string chooseSavePath(const std::string &proposed) override {
        proposals.push_back(proposed);
        return savePath;
    }
    bool openDocumentFile(const std::string &path) override {
        reopened.push_back(path);
        return true;
    }
    void addRecentFile(const std::string &path) override { recent.push_back(path); }
    void titleChanged() override {}

    std::deque<int> answers;
    std::string savePath;
    std::vector<std::string> boxes, proposals, reopened, recent;
    std::vector<unsigned> helpIds;
};

struct Fixture {
    ScriptedHost host;
    RecordingBook *book = new RecordingBook;
    CTavroEditorDoc doc{host, std::unique_ptr<tavro::DocBook>(book)};
};

// A sparse file of the given size.
std::string SparseFile(const TempDir &dir, const char *name, off_t size) {
    std::string path = dir.file(name);
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
    return path;
}

TEST(DocumentClass, SetsTheBookFlagsAtConstruction) {
    Fixture f;
    EXPECT_EQ(f.book->properties, (std::vector<std::string>{"SUPPORT_BREM", "SUPPORT_ANIMATION", "SUPPORT_DRAGDROP"}));
}

TEST(DocumentClass, RefusesFilesOf2GiBAndMore) {
    TempDir dir;
    Fixture f;
    const std::string fits = SparseFile(dir, "fits.pdf", 2147483647);
    EXPECT_TRUE(f.doc.OnOpenDocument(fits));
    EXPECT_EQ(f.book->opened, std::vector<std::string>{fits});
    EXPECT_TRUE(f.host.boxes.empty());

    const std::string big = SparseFile(dir, "big.pdf", 2147483648);
    f.book->events.clear();
    EXPECT_FALSE(f.doc.OnOpenDocument(big));
    EXPECT_EQ(f.book->opened.size(), 1u);
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0], "The file is too large to open. (Maximum file size: 2 GB)");
    // The open document stays.
    EXPECT_TRUE(f.book->IsOpen());
    EXPECT_TRUE(f.book->events.empty());

    // With none open, the failure renews the empty document.
    f.book->CloseDocument();
    EXPECT_FALSE(f.doc.OnOpenDocument(big));
    EXPECT_EQ(f.book->events, (std::vector<uint32_t>{1024}));
    EXPECT_EQ(f.doc.GetTitle(), "");
}

TEST(DocumentClass, AFileThatDoesNotOpenKeepsTheOpenDocument) {
    TempDir dir;
    Fixture f;
    const std::string first = dir.writeFile("first.pdf", "x");
    ASSERT_TRUE(f.doc.OnOpenDocument(first));
    f.book->probeSucceeds = false;
    EXPECT_FALSE(f.doc.OnOpenDocument(dir.writeFile("bad.pdf", "x")));
    EXPECT_EQ(f.book->probed, std::vector<std::string>{dir.file("bad.pdf")});
    EXPECT_EQ(f.book->opened, std::vector<std::string>{first});
    EXPECT_TRUE(f.book->IsOpen());
    EXPECT_EQ(f.book->GetFilePath(), first);
    EXPECT_TRUE(f.book->events.empty());
    // One that opens replaces it.
    f.book->probeSucceeds = true;
    EXPECT_TRUE(f.doc.OnOpenDocument(dir.file("first.pdf")));
    EXPECT_EQ(f.book->events, std::vector<uint32_t>{1280});
}

TEST(DocumentClass, OpenErrorsAndConverterKinds) {
    TempDir dir;
    Fixture f;
    f.book->openSucceeds = false;
    f.book->errorText = "damaged";
    // Bound to a window: the book has shown its error itself.
    EXPECT_FALSE(f.doc.OnOpenDocument(dir.writeFile("a.pdf", "x")));
    EXPECT_TRUE(f.host.boxes.empty());
    f.book->window = false;
    EXPECT_FALSE(f.doc.OnOpenDocument(dir.file("a.pdf")));
    EXPECT_EQ(f.host.boxes, std::vector<std::string>{dir.file("a.pdf") + "\n\ndamaged"});

    f.host.boxes.clear();
    EXPECT_FALSE(f.doc.OnOpenDocument(dir.writeFile("Letter.DOCX", "x")));
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_NE(f.host.boxes[0].find("No converter is installed"), std::string::npos);
    EXPECT_EQ(f.book->opened.size(), 2u);
}

TEST(DocumentClass, MemoryOpenUsesTheTitleOnce) {
    TempDir dir;
    Fixture f;
    const std::string path = dir.writeFile("m.pdf", "x");
    tavro::CommandLine() = {};
    tavro::CommandLine().memoryOpen = true;
    tavro::CommandLine().displayPath = "shown.pdf";
    EXPECT_TRUE(f.doc.OnOpenDocument(path));
    EXPECT_EQ(f.doc.GetTitle(), "Untitled");
    EXPECT_EQ(f.doc.GetPathName(), "");
    EXPECT_TRUE(f.book->isUntitled);
    EXPECT_EQ(f.book->sourceName, "shown.pdf");
    f.doc.SetPathName(path);
    EXPECT_EQ(f.doc.GetPathName(), "");  // untitled documents keep no path
    EXPECT_FALSE(tavro::CommandLine().memoryOpen);

    EXPECT_TRUE(f.doc.OnOpenDocument(path));
    EXPECT_FALSE(f.book->isUntitled);
    f.doc.SetPathName(path);
    EXPECT_EQ(f.doc.GetTitle(), "m.pdf");
    EXPECT_EQ(f.host.recent, std::vector<std::string>{path});
}

TEST(DocumentClass, SavingTheOpenFileUnmodifiedWritesNothing) {
    TempDir dir;
    Fixture f;
    const std::string path = dir.writeFile("report.pdf", "%PDF-1.4 original");
    ASSERT_TRUE(f.doc.OnOpenDocument(path));
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_TRUE(f.doc.OnSaveDocument(path));
    EXPECT_TRUE(f.book->saved.empty());
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_size, after.st_size);

    // Another file whose name differs only in case is another file.
    const std::string other = dir.writeFile("Report.pdf", "other");
    EXPECT_TRUE(f.doc.OnSaveDocument(other));
    EXPECT_EQ(f.book->saved, std::vector<std::string>{other});
    // A link to the open file is the same file.
    const std::string link = dir.file("link.pdf");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    EXPECT_TRUE(f.doc.OnSaveDocument(link));
    EXPECT_EQ(f.book->saved.size(), 1u);
}

TEST(DocumentClass, TemporaryDocumentPromptProposesTheSanitisedName) {
    struct Case {
        int answer;
        bool result, stillModified, dialog;
    } cases[] = {
        {tavro::kIdYes, true, false, true},
        {tavro::kIdNo, true, false, false},
        {tavro::kIdCancel, false, true, false},
    };
    TempDir dir;
    for (const Case &c : cases) {
        Fixture f;
        ASSERT_TRUE(f.doc.OnOpenDocument(dir.writeFile("d.pdf", "x")));
        f.book->display = "http://host/dir/Quarterly Report.v2.pdf";
        f.book->isModified = true;
        f.doc.SetTitle(f.book->display);
        f.host.answers = {c.answer};
        f.host.savePath = dir.file("Quarterly Report.pdf");
        EXPECT_EQ(f.doc.SaveModified(), c.result);
        ASSERT_EQ(f.host.boxes.size(), 1u);
        EXPECT_EQ(
            f.host.boxes[0],
            "The document(http://host/dir/Quarterly Report.v2.pdf) is modified.\nWill you save this modification?");
        EXPECT_EQ(f.host.helpIds[0], 61699u);
        EXPECT_EQ(f.doc.IsModified(), c.stillModified);
        if (c.dialog) {
            EXPECT_EQ(f.host.proposals, std::vector<std::string>{"Quarterly Report"});
            EXPECT_EQ(f.book->saved, std::vector<std::string>{f.host.savePath});
        } else {
            EXPECT_TRUE(f.host.proposals.empty());
        }
    }
}

TEST(DocumentClass, FailedSavesRestoreTitleAndPath) {
    TempDir dir;
    {
        Fixture f;
        ASSERT_TRUE(f.doc.OnOpenDocument(dir.writeFile("d.pdf", "x")));
        f.book->display = "http://host/Name.pdf";
        f.book->isModified = true;
        f.doc.SetTitle("Shown Title");
        f.book->saveSucceeds = false;
        f.host.answers = {tavro::kIdYes};
        f.host.savePath = dir.file("out.pdf");
        EXPECT_FALSE(f.doc.SaveModified());
        EXPECT_EQ(f.doc.GetTitle(), "Shown Title");
        EXPECT_EQ(f.doc.GetPathName(), "");
        EXPECT_TRUE(f.doc.IsModified());
    }
    {
        Fixture f;
        const std::string path = dir.writeFile("e.pdf", "x");
        ASSERT_TRUE(f.doc.OnOpenDocument(path));
        f.doc.SetPathName(path);
        f.book->bookTitle = "Report: Q1";
        f.book->saveSucceeds = false;
        f.host.savePath = dir.file("copy.pdf");
        f.doc.OnFileSaveAs();
        EXPECT_EQ(f.book->copied, std::vector<std::string>{f.host.savePath});
        EXPECT_EQ(f.host.proposals, std::vector<std::string>{"Report_ Q1.pdf"});
        EXPECT_EQ(f.doc.GetTitle(), "e.pdf");
        EXPECT_EQ(f.doc.GetPathName(), path);
        EXPECT_TRUE(f.host.reopened.empty());

        // A cancelled dialog changes nothing either; a good copy reopens it.
        f.host.savePath.clear();
        f.doc.OnFileSaveAs();
        EXPECT_EQ(f.doc.GetPathName(), path);
        f.book->saveSucceeds = true;
        f.host.savePath = dir.file("copy.pdf");
        f.doc.OnFileSaveAs();
        EXPECT_EQ(f.host.reopened, std::vector<std::string>{f.host.savePath});
    }
}

}  // namespace
