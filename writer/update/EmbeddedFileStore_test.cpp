// The attachment list and the work files its items extract.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/MemStream.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "writer/update/EmbeddedFileStore.h"
#include "writer/update/EmbeddedFileTree.h"

using namespace tavro::test;

namespace {

PDFValue DataStream(const std::string &data) {
    char *copy = static_cast<char *>(malloc(data.size() + 1));
    memcpy(copy, data.data(), data.size());
    PDFValue noDict, v;
    noDict.initNull();
    v.initStream(new MemStream(copy, 0, int(data.size()), noDict, true));
    return v;
}

std::string Bytes(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

std::string Leaf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

TEST(EmbeddedFileStore, SafeNames) {
    struct Case {
        std::u16string name;
        std::string safe;
    };
    const std::u16string longStem(300, u'\u00e9');  // two bytes each in UTF-8
    const Case cases[] = {
        {u"a:b?.txt", "a_b_.txt"}, {u"dir/..\\x*\"<>|", "dir_.._x_____"},   {u"..", "_.."}, {u".", "_."}, {u"", "_"},
        {u".hidden", "_hidden"},   {u"tab\there\x01.txt", "tab_here_.txt"},
    };
    for (const Case &c : cases) EXPECT_EQ(tavro::SafeFileName(c.name), c.safe);
    const std::string cut = tavro::SafeFileName(longStem + u".pdf");
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.substr(cut.size() - 4), ".pdf");
    EXPECT_EQ(cut.size() % 2, 0u) << "cut on a character boundary: 2-byte characters and 4 bytes of extension";
}

TEST(EmbeddedFileStore, ExecutableKinds) {
    EXPECT_TRUE(tavro::IsExecutableKind("run.sh", ""));
    EXPECT_TRUE(tavro::IsExecutableKind("App.DESKTOP", ""));
    EXPECT_TRUE(tavro::IsExecutableKind("tool.jar", ""));
    EXPECT_TRUE(tavro::IsExecutableKind("setup.exe", ""));
    EXPECT_TRUE(tavro::IsExecutableKind("notes.txt", "\x7f"
                                                     "ELF"));
    EXPECT_TRUE(tavro::IsExecutableKind("notes.txt", "#!/b"));
    EXPECT_FALSE(tavro::IsExecutableKind("notes.txt", "plai"));
    EXPECT_FALSE(tavro::IsExecutableKind("report.pdf", "%PDF"));
}

TEST(EmbeddedFileStore, WorkFilesAreNewPrivateFilesThatGoWithTheirItem) {
    TempDir dir;
    const std::string folder = dir.file("work");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A planted link where the first work file would go is not followed.
    const std::string victim = dir.writeFile("victim.txt", "keep me");
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/a_b_.txt").c_str()), 0);
    std::string first, second, noExtension;
    {
        CEmbeddedFileItem item, plain;
        item.SetFileSpec(DataStream("attached bytes"));
        item.SetInfo(u"a:b?.txt", u"", u"", 14, u"", u"", false, 12, 0, 0);
        first = item.GetWorkFile(folder);
        second = item.GetWorkFile(folder);
        EXPECT_EQ(Leaf(first), "a_b_(1).txt");
        EXPECT_EQ(Leaf(second), "a_b_(2).txt");
        EXPECT_EQ(Bytes(second), "attached bytes");
        EXPECT_EQ(Bytes(victim), "keep me");
        struct stat st;
        ASSERT_EQ(stat(second.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "private and never executable";
        EXPECT_FALSE(item.RunsCode());
        // Made read-only, it still goes with the item.
        ASSERT_EQ(chmod(second.c_str(), 0400), 0);

        plain.SetFileSpec(DataStream("#!/bin/sh\n"));
        plain.SetInfo(u"README", u"README", u"", 10, u"", u"", false, 13, 0, 1);
        const std::string once = plain.GetWorkFile(folder);
        noExtension = plain.GetWorkFile(folder);
        EXPECT_EQ(Leaf(noExtension), "README(1)");
        EXPECT_TRUE(plain.RunsCode()) << "a script by its first bytes";
        // Saved elsewhere from the work file, which may hold changes.
        FILE *f = fopen(noExtension.c_str(), "wb");
        fputs("changed", f);
        fclose(f);
        EXPECT_EQ(plain.SaveAs(dir.file("saved")), 1);
        EXPECT_EQ(Bytes(dir.file("saved")), "changed");
        unlink(noExtension.c_str());
        EXPECT_EQ(plain.SaveAs(dir.file("saved")), 1);
        EXPECT_EQ(Bytes(dir.file("saved")), "#!/bin/sh\n") << "a vanished work file: from the stream";
        EXPECT_EQ(plain.SaveAs(dir.file("no/such/folder")), 0);
        unlink(once.c_str());
    }
    // Only the last work file of an item is remembered and deleted.
    EXPECT_EQ(access(second.c_str(), F_OK), -1);
    EXPECT_EQ(access(first.c_str(), F_OK), 0);
    CEmbeddedFileItem none;
    EXPECT_EQ(none.GetWorkFile(folder), "") << "no stream";
}

TEST(EmbeddedFileStore, FolderUnderTheDataHome) {
    TempDir dir;
    const char *old = getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    ASSERT_EQ(mkdir(dir.file("data").c_str(), 0700), 0);
    const std::string folder = GetEmbeddedFilesFolder();
    EXPECT_EQ(folder, dir.file("data") + "/TavroReader/EmbeddedFiles");
    EXPECT_EQ(GetAnnotationFolder(), dir.file("data") + "/TavroReader/Annotation");
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(EmbeddedFileStore, DocumentFilesThenAnnotationFiles) {
    TempDir dir;
    PdfBuilder b;
    b.addStreamAt(30, 0, "/Type /EmbeddedFile /Params << /Size 3 >>", "one");
    b.addStreamAt(31, 0, "/Type /EmbeddedFile", "two");
    b.addStreamAt(32, 0, "/Type /EmbeddedFile", "annotated");
    b.addObjectAt(20, 0, "<< /Names [(a.txt) << /EF << /F 30 0 R >> >> (b.txt) << /EF << /F 31 0 R >> >>] >>");
    b.addObjectAt(40, 0,
                  "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /FS << /Type /Filespec /F (note.txt) "
                  "/EF << /F 32 0 R >> >> >>");
    b.addObjectAt(41, 0,
                  "<< /Type /Annot /Subtype /FileAttachment /F 2 /Rect [0 0 10 10] /FS << /F (hidden.txt) /EF << /F "
                  "32 0 R >> >> >>");
    b.addObjectAt(42, 0, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>");
    auto s = OpenForEdit(
        dir.writeFile("in.pdf", PagesDocument(b, {"", "", "/Annots [42 0 R 41 0 R 40 0 R]"}, "/MediaBox [0 0 200 300]",
                                              "/Names << /EmbeddedFiles 20 0 R >>")));
    ASSERT_TRUE(s);
    CEmbeddedFileTree tree;
    tree.document = s->doc;
    tree.editor = s->editor.get();
    tree.writer = s->writer.get();
    CEmbeddedFileStore store;
    ASSERT_NE(s->doc->getPage(3), nullptr);  // a page the viewer has loaded
    EXPECT_EQ(store.LoadAnnotationFiles(s->doc), 1) << "hidden and other annotations are left out";
    EXPECT_EQ(store.LoadDocumentFiles(tree), 2);
    EXPECT_EQ(store.LoadPageAnnotationFiles(s->doc, 3, 0), 0) << "each file once";
    EXPECT_EQ(store.LoadPageAnnotationFiles(s->doc, 3, 40), 0);
    ASSERT_EQ(store.GetCount(), 3);
    EXPECT_EQ(store.GetItem(0)->name, u"a.txt");
    EXPECT_EQ(store.GetItem(1)->name, u"b.txt");
    EXPECT_EQ(store.GetItem(2)->name, u"note.txt");
    EXPECT_EQ(store.GetItem(2)->page, 3);
    EXPECT_EQ(store.FindAnnotationFile(40), 2);
    EXPECT_EQ(Bytes(store.GetItem(2)->GetWorkFile(dir.path())), "annotated");
}

TEST(EmbeddedFileStore, ListsTheTreeInOrderOnce) {
    TempDir dir;
    PdfBuilder b;
    b.addStreamAt(30, 0, "/Type /EmbeddedFile", "one");
    b.addStreamAt(31, 0, "/Type /EmbeddedFile", "two");
    b.addObjectAt(20, 0,
                  "<< /Names [(b.txt) << /EF << /F 31 0 R >> /UF (second.txt) >> (a.txt) << /EF << /F 30 0 R >> "
                  ">> (c.txt) << /F (no stream) >>] >>");
    auto s = OpenForEdit(dir.writeFile(
        "in.pdf", PagesDocument(b, {""}, "/MediaBox [0 0 200 300]", "/Names << /EmbeddedFiles 20 0 R >>")));
    ASSERT_TRUE(s);
    CEmbeddedFileTree tree;
    tree.document = s->doc;
    tree.editor = s->editor.get();
    tree.writer = s->writer.get();
    CEmbeddedFileStore store;
    EXPECT_EQ(store.LoadDocumentFiles(tree), 2) << "the entry without a stream is left out";
    EXPECT_EQ(store.LoadDocumentFiles(tree), 0) << "listed once";
    ASSERT_EQ(store.GetCount(), 2);
    EXPECT_EQ(store.GetItem(0)->name, u"b.txt");
    EXPECT_EQ(store.GetItem(0)->fileName, u"second.txt");
    EXPECT_EQ(store.GetItem(1)->fileName, u"a.txt") << "the name stands in for a missing file name";
    EXPECT_EQ(store.GetItem(1)->size, 3);
    EXPECT_EQ(store.FindDocumentFile(30), 1);
    EXPECT_EQ(store.FindAnnotationFile(30), -1);
    store.RemoveItem(0);
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(store.GetItem(5), nullptr);
}

}  // namespace
