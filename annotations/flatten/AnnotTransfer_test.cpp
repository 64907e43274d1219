#include "annotations/flatten/AnnotTransfer.h"

#include <gtest/gtest.h>

#include <map>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/FdfFile.h"
#include "document/PageAnnotation.h"
#include "forms/XKvFDFWriter.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/annotations/AnnotEditFixture.h"
#include "writer/XBuffer.h"

namespace tavro::test {
namespace {

std::vector<PageAnnotation *> Annots(EngineDocument *doc, int page) {
    std::vector<PageAnnotation *> out;
    PageAnnotationList *list = doc->getCatalog()->getPage(page)->getAnnotList(true);
    for (int i = 0; list && i < list->getCount(); ++i) out.push_back(list->getAnnot(i));
    return out;
}

// A value as PDF text, for comparing dictionaries of two documents.
std::string Text(EngineDocument *doc, const PDFValue &v) {
    XBuffer b;
    b.InitMemory(256, 1024);
    XPDObj serializer;
    serializer.document = doc;
    serializer.WriteValue(&b, v, true);
    return std::string(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength()));
}

std::string Entry(EngineDocument *doc, const PageAnnotation *a, const char *key) {
    ScopedValue dict, v;
    if (!FetchDict(doc, a, &dict.get())) return "";
    dict->dictGetResolved(key, &v);
    return v->isNone() || v->isNull() ? "" : Text(doc, v.get());
}

std::unique_ptr<FdfFile> ReadFdf(const std::string &path) {
    return std::make_unique<FdfFile>(tavro::MakeDynString(path.c_str()).get(), nullptr);
}

// A highlight with its pop-up and two comment replies, and a square of its
// own on page 2.
const std::vector<std::string> kThread = {
    "<< /Type /Annot /Subtype /Highlight /Rect [10 10 90 30] /NM (h1) /Contents (hello) /C [1 1 0] "
    "/QuadPoints [10 30 90 30 10 10 90 10] /Popup 7 0 R /T (Ann) >>",
    "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (r1) /IRT 5 0 R /Contents (first reply) >>",
    "<< /Type /Annot /Subtype /Popup /Rect [100 100 200 200] /Parent 5 0 R /Open false >>",
    "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /NM (r2) /IRT 5 0 R /Contents (second reply) >>",
    "<< /Type /Annot /Subtype /Square /Rect [20 20 80 80] /NM (sq) /BS << /W 3 >> >>",
};

TEST(AnnotTransfer, CopyObjectDeepKeepsOnlyDirectValues) {
    EditorFixture f({"[]"}, {"<< /A 1 /B 4 0 R /C [1 4 0 R (s)] /D << /E /N /F 4 0 R >> /G null >>"});
    ASSERT_TRUE(f.session);
    ScopedValue v, copy;
    f.session->xref()->fetch(4, 0, &v);
    CopyObjectDeep(v.get(), f.session->xref(), &copy);
    EXPECT_EQ(Text(f.session->doc, copy.get()), "<</A 1/C[1 null(s)]/D<</E/N>>>>");
}

TEST(AnnotTransferReference, AThreadTravelsAsFourObjectsAndComesBackTheSame) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string fdfPath = dir.file("thread.fdf");
    int exported = 0;
    {
        EditorFixture f({"[5 0 R 6 0 R 7 0 R 8 0 R]", "[9 0 R]"}, kThread);
        ASSERT_TRUE(f.session);
        XKvFDFWriter writer(dir.path().c_str());
        ASSERT_TRUE(writer.isOk());
        exported = ExportAllAnnots(f.editor, &writer);
        EXPECT_EQ(exported, 5) << "highlight, pop-up, two replies and the square";
        ASSERT_EQ(writer.WriteToFile(fdfPath.c_str()), 0);
    }
    auto fdf = ReadFdf(fdfPath);
    ASSERT_TRUE(fdf->isOk());
    ASSERT_EQ(fdf->getAnnots()->getCount(), exported);
    std::map<std::string, const FdfAnnot *> byName;
    for (int i = 0; i < fdf->getAnnots()->getCount(); ++i) {
        const FdfAnnot *a = fdf->getAnnots()->getAnnot(i);
        byName[a->name ? std::string(a->name->view()) : std::string(a->subtype->view())] = a;
    }
    ASSERT_TRUE(byName.count("r1") && byName.count("Popup"));
    EXPECT_EQ(std::string(byName["r1"]->inReplyTo->view()), "h1");
    EXPECT_EQ(byName["h1"]->page, 1);
    EXPECT_EQ(byName["sq"]->page, 2);

    // Into a pristine copy: the same dictionaries, linked anew.
    EditorFixture pristine({"", ""}, {});
    ASSERT_TRUE(pristine.session);
    EXPECT_EQ(ImportAnnots(pristine.editor, fdf.get()), exported);
    EngineDocument *doc = pristine.session->doc;
    const std::vector<PageAnnotation *> page1 = Annots(doc, 1);
    ASSERT_EQ(page1.size(), 4u);
    EXPECT_EQ(Annots(doc, 2).size(), 1u);
    std::map<std::string, PageAnnotation *> got;
    for (PageAnnotation *a : page1) got[Entry(doc, a, "NM").empty() ? "popup" : Entry(doc, a, "NM")] = a;
    ASSERT_TRUE(got.count("(h1)") && got.count("(r1)") && got.count("(r2)") && got.count("popup"));
    for (const char *key : {"Subtype", "Rect", "Contents", "C", "QuadPoints", "T"})
        EXPECT_NE(Entry(doc, got["(h1)"], key), "") << key;
    EXPECT_EQ(Entry(doc, got["(h1)"], "QuadPoints"), "[10 30 90 30 10 10 90 10]");
    EXPECT_EQ(Entry(doc, got["(r2)"], "Contents"), "(second reply)");
    ScopedValue reply, irt, popup, parent, link;
    FetchDict(doc, got["(r1)"], &reply.get());
    reply->getDict()->getRaw("IRT", &irt);
    EXPECT_EQ(irt->isXPDObj() ? irt->getXPDObj()->srcNum : irt->getRefNum(), got["(h1)"]->ref.num);
    FetchDict(doc, got["popup"], &popup.get());
    popup->getDict()->getRaw("Parent", &parent);
    EXPECT_EQ(parent->isXPDObj() ? parent->getXPDObj()->srcNum : parent->getRefNum(), got["(h1)"]->ref.num);
    EXPECT_EQ(Entry(doc, Annots(doc, 2)[0], "BS"), "<</W 3>>");
    const std::string saved = pristine.dir.file("imported.pdf");
    ASSERT_EQ(pristine.session->editor->Save(saved.c_str(), true), 1);
    EXPECT_EQ(QpdfProblems(saved), "");

    // Again into the same document: every record finds its annotation by
    // NM and updates it.
    EXPECT_EQ(ImportAnnots(pristine.editor, fdf.get()), exported);
    EXPECT_EQ(Annots(doc, 1).size(), 4u);
}

TEST(AnnotTransfer, ReplyCyclesAreExportedOnce) {
    EditorFixture f({"[4 0 R 5 0 R]"}, {"<< /Subtype /Text /Rect [0 0 9 9] /NM (a) /IRT 5 0 R >>",
                                        "<< /Subtype /Text /Rect [0 0 9 9] /NM (b) /IRT 4 0 R >>"});
    ASSERT_TRUE(f.session);
    XKvFDFWriter writer(nullptr);
    EXPECT_EQ(ExportAnnots(f.editor, Annots(f.session->doc, 1), &writer, 1), 2);
}

// References of the FDF file are followed: an indirect border style and
// rich contents come along; a reply whose parent is missing is left out.
TEST(AnnotTransfer, ImportFollowsTheFdfFilesReferences) {
    TempDir dir;
    const std::string fdf = "%FDF-1.2\n1 0 obj\n<< /FDF << /Annots [2 0 R 5 0 R] >> >>\nendobj\n"
                            "2 0 obj\n<< /Type /Annot /Subtype /Square /Page 0 /Rect [10 10 50 50] /NM (s1) "
                            "/BS 3 0 R /RC 4 0 R >>\nendobj\n3 0 obj\n<< /W 3 /S /D >>\nendobj\n"
                            "4 0 obj\n(<body>rich</body>)\nendobj\n"
                            "5 0 obj\n<< /Type /Annot /Subtype /Text /Page 0 /Rect [0 0 9 9] /IRT (nobody) >>\nendobj\n"
                            "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    auto file = ReadFdf(dir.writeFile("in.fdf", fdf));
    ASSERT_TRUE(file->isOk());
    EditorFixture f({""}, {});
    ASSERT_TRUE(f.session);
    EXPECT_EQ(ImportAnnots(f.editor, file.get()), 1);
    const std::vector<PageAnnotation *> list = Annots(f.session->doc, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Entry(f.session->doc, list[0], "BS"), "<</W 3/S/D>>");
    EXPECT_EQ(Entry(f.session->doc, list[0], "RC"), "(<body>rich</body>)");
}

// Every annotated corpus file: its markup annotations exported, imported
// into the file with its annotations removed, saved sound, as many as
// before.
TEST(AnnotTransferCorpusReference, MarkupRoundTrips) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    int travelled = 0;
    for (const std::string &file : files) {
        TempDir dir;
        auto s = OpenForEdit(file, nullptr, dir.path().c_str());
        SCOPED_TRACE(file);
        if (!s) {
            EXPECT_FALSE(CorpusFileShouldOpen(file)) << "does not open";
            continue;
        }
        PageAnnotEditor editor;
        editor.Attach(s->doc, s->editor.get());
        XKvFDFWriter writer(dir.path().c_str());
        const int exported = ExportAllAnnots(editor, &writer);
        if (exported == 0) {
            editor.Detach();
            continue;
        }
        ++travelled;
        const std::string fdfPath = dir.file("out.fdf");
        ASSERT_EQ(writer.WriteToFile(fdfPath.c_str()), 0);
        auto fdf = ReadFdf(fdfPath);
        ASSERT_TRUE(fdf->isOk());
        ASSERT_EQ(fdf->getAnnots()->getCount(), exported);
        for (int p = 1; p <= s->doc->getPageCount(); ++p) {
            std::vector<PageAnnotation *> all = Annots(s->doc, p);
            if (!all.empty()) editor.RemoveAnnots(p, all);
        }
        EXPECT_EQ(ImportAnnots(editor, fdf.get()), exported);
        const std::string saved = dir.file("imported.pdf");
        ASSERT_EQ(s->editor->Save(saved.c_str(), true), 1);
        editor.Detach();
        if (QpdfProblems(file).empty()) {
            EXPECT_EQ(QpdfProblems(saved), "");
        }
    }
    EXPECT_GT(travelled, 0);
}

}  // namespace
}  // namespace tavro::test
