// Attachments: the embedded-files name tree, its entries and their streams.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/Encoders.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileTree.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

struct Tree {
    std::unique_ptr<EditSession> session;
    CEmbeddedFileTree tree;
};

std::unique_ptr<Tree> OpenTree(const std::string &path) {
    auto t = std::make_unique<Tree>();
    t->session = OpenForEdit(path);
    if (!t->session) return nullptr;
    t->tree.document = t->session->doc;
    t->tree.editor = t->session->editor.get();
    t->tree.writer = t->session->writer.get();
    return t;
}

int32_t Attach(CEmbeddedFileTree &tree, const char16_t *name, const char *fileName, const std::string &data,
               bool withSize = true) {
    std::unique_ptr<CEncoder> chain =
        tree.NewEmbeddedFileStream(withSize ? int64_t(data.size()) : 0, "D:20240101000000Z", nullptr);
    if (!chain) return 0;
    chain->Put(reinterpret_cast<const uint8_t *>(data.data()), int(data.size()));
    return tree.AddStream(name, fileName, nullptr, std::move(chain));
}

std::string Text(DynString *given) {
    const tavro::DynStringPtr s(given);
    if (!s) return "(null)";
    char16_t *w = TextStringToWide(s.get());
    std::string out;
    for (const char16_t *p = w; *p; ++p) out += char(*p);
    free(w);
    return out;
}

std::string Names(CEmbeddedFileTree &tree) {
    std::string s;
    for (int i = 0; i < tree.GetCount(); ++i) s += (i ? " " : "") + Text(tree.GetName(i));
    return s;
}

// Kids a/c (a direct value) and d, or a flat tree when flat.
std::string TreeDocument() {
    PdfBuilder b;
    b.addStreamAt(30, 0, "/Type /EmbeddedFile", "alpha");
    b.addStreamAt(31, 0, "/Type /EmbeddedFile /Params << /Size 5 >>", "gamma");
    b.addObjectAt(32, 0, "<< /Type /Filespec /F (d.txt) /EF << /F 30 0 R >> >>");
    b.addObjectAt(33, 0, "<< /Type /Filespec /F (c.txt) /EF << /F 31 0 R >> >>");
    b.addObjectAt(21, 0,
                  "<< /Limits [(a.txt) (c.txt)] /Names [(a.txt) << /Type /Filespec /F (a.txt) /EF << /F 30 0 R >> "
                  ">> (c.txt) 33 0 R] >>");
    b.addObjectAt(22, 0, "<< /Limits [(d.txt) (d.txt)] /Names [(d.txt) 32 0 R] >>");
    b.addObjectAt(20, 0, "<< /Kids [21 0 R 22 0 R] >>");
    return PagesDocument(b, {""}, "/MediaBox [0 0 200 300]", "/Names << /EmbeddedFiles 20 0 R >>");
}

TEST(EmbeddedFileTreeReference, FirstAttachmentMakesTheTree) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    auto t = OpenTree(dir.writeFile("in.pdf", PagesDocument(b, {""})));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tree.GetCount(), 0);
    const std::string data(100000, 'x');
    ASSERT_GT(Attach(t->tree, u"big.bin", "big.bin", data), 0);
    ASSERT_GT(Attach(t->tree, nullptr, "noname.txt", "no name"), 0);
    EXPECT_EQ(Names(t->tree), "Untitled 1 big.bin");
    EXPECT_EQ(Attach(t->tree, u"nofile", nullptr, "x"), 0) << "a file name is needed";
    EXPECT_EQ(t->tree.GetSize(1), int64_t(data.size()));
    EXPECT_EQ(Text(t->tree.GetCreationDate(1)), "D:20240101000000Z");
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(t->session->editor->Save(out.c_str(), true), 1);

    auto r = OpenTree(out);
    ASSERT_TRUE(r);
    ScopedValue catalog, names, ef;
    r->session->xref()->fetch(r->session->xref()->getRootNum(), r->session->xref()->getRootGen(), &catalog);
    catalog->dictGetRaw("Names", &names);
    EXPECT_TRUE(names->isRef()) << "Names is a new object";
    ScopedValue namesDict;
    catalog->dictGetResolved("Names", &namesDict);
    namesDict->dictGetRaw("EmbeddedFiles", &ef);
    EXPECT_TRUE(ef->isRef()) << "EmbeddedFiles is a new object";
    EXPECT_EQ(Names(r->tree), "Untitled 1 big.bin");
    EXPECT_EQ(Text(r->tree.GetFileName(1)), "big.bin");
    ScopedValue stream;
    ASSERT_EQ(r->tree.GetFileStream(1, &stream), 1);
    EXPECT_EQ(ReadAll(stream->getStream()), data);
    std::string listing;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--show-attachment=big.bin", out}), &listing), 0);
    EXPECT_EQ(listing, data);
}

TEST(EmbeddedFileTreeReference, ChangesFlattenTheTreeAndKeepKeysInOrder) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    auto t = OpenTree(dir.writeFile("in.pdf", TreeDocument()));
    ASSERT_TRUE(t);
    EXPECT_EQ(Names(t->tree), "a.txt c.txt d.txt");
    // Sizes: counted without Params Size, from Size with it.
    EXPECT_EQ(t->tree.GetSize(0), 5);
    EXPECT_EQ(t->tree.GetSize(1), 5);
    EXPECT_EQ(t->tree.GetSize(7), 0);
    EXPECT_EQ(t->tree.GetFileStreamNumber(2), 30);
    ASSERT_GT(Attach(t->tree, u"b.txt", "b.txt", "beta"), 0);
    ASSERT_GT(Attach(t->tree, u"a.txt", "a.txt", "second a"), 0);
    ASSERT_GT(Attach(t->tree, u"Untitled 1", "u.txt", "u"), 0);
    ASSERT_GT(Attach(t->tree, nullptr, "v.txt", "v"), 0);
    EXPECT_EQ(Names(t->tree), "Untitled 1 Untitled 2 a(1).txt a.txt b.txt c.txt d.txt");
    EXPECT_EQ(t->tree.Remove(9), 0);
    EXPECT_EQ(t->tree.Remove(5), 1);
    EXPECT_EQ(Names(t->tree), "Untitled 1 Untitled 2 a(1).txt a.txt b.txt d.txt");
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(t->session->editor->Save(out.c_str(), true), 1);

    auto r = OpenTree(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(Names(r->tree), "Untitled 1 Untitled 2 a(1).txt a.txt b.txt d.txt");
    ScopedValue stream;
    ASSERT_EQ(r->tree.GetFileStream(3, &stream), 1);
    EXPECT_EQ(ReadAll(stream->getStream()), "alpha");
    // One root node, no kids.
    ScopedValue root;
    r->session->xref()->fetch(20, 0, &root);
    EXPECT_FALSE(root->getDict()->hasKey("Kids"));
    std::string result;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &result), 0) << result;
}

TEST(EmbeddedFileTree, RefusesWithoutAWriter) {
    TempDir dir;
    auto t = OpenTree(dir.writeFile("in.pdf", TreeDocument()));
    ASSERT_TRUE(t);
    t->tree.writer = nullptr;
    EXPECT_EQ(t->tree.Remove(0), 0);
    EXPECT_EQ(t->tree.AddFile(u"x", "x", nullptr, nullptr, 30), 0);
    EXPECT_EQ(t->tree.GetCount(), 3) << "reading needs no writer";
}

}  // namespace

// Readers search the keys by their bytes: a new key goes where its written
// form sorts among the stored ones, PDFDocEncoded or UTF-16 alike.
TEST(EmbeddedFileTreeReference, NewKeysKeepTheStoredByteOrder) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addStreamAt(30, 0, "/Type /EmbeddedFile", "alpha");
    b.addObjectAt(20, 0,
                  "<< /Names [(m.txt) << /Type /Filespec /F (m.txt) /EF << /F 30 0 R >> >> "
                  "<FEFF00E9002E007400780074> << /Type /Filespec /F (e.txt) /EF << /F 30 0 R >> >>] >>");
    auto t = OpenTree(dir.writeFile(
        "in.pdf", PagesDocument(b, {""}, "/MediaBox [0 0 200 300]", "/Names << /EmbeddedFiles 20 0 R >>")));
    ASSERT_TRUE(t);
    ASSERT_GT(Attach(t->tree, u"b.txt", "b.txt", "beta"), 0);
    ASSERT_GT(Attach(t->tree, u"z.txt", "z.txt", "zeta"), 0);
    ASSERT_GT(Attach(t->tree, u"\u00e0.txt", "a.txt", "grave"), 0);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(t->session->editor->Save(out.c_str(), true), 1);
    auto r = OpenTree(out);
    ASSERT_TRUE(r);
    ScopedValue catalog, names, tree, keys;
    r->session->xref()->fetch(r->session->xref()->getRootNum(), r->session->xref()->getRootGen(), &catalog);
    catalog->dictGetResolved("Names", &names);
    names->dictGetResolved("EmbeddedFiles", &tree);
    tree->dictGetResolved("Names", &keys);
    ASSERT_TRUE(keys->isArray());
    std::vector<std::string> written;
    for (int i = 0; i + 1 < keys->arrayGetLength(); i += 2) {
        ScopedValue k;
        keys->arrayGetResolved(i, &k);
        ASSERT_TRUE(k->isString());
        written.emplace_back(k->getString()->getCString(), size_t(k->getString()->getLength()));
    }
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0], "b.txt");
    EXPECT_EQ(written[1], "m.txt");
    EXPECT_EQ(written[2], "z.txt");
    for (size_t i = 1; i < written.size(); ++i) EXPECT_LT(written[i - 1], written[i]) << i;  // unsigned bytes
    if (HaveTool("qpdf")) {
        std::string data;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--show-attachment=z.txt", out}), &data), 0);
        EXPECT_EQ(data, "zeta");
    }
}
