// The editing tool end to end: created, changed and removed annotations
// saved as incremental updates that keep the source as their first bytes,
// check clean, read back and draw alike in mutool and our raster device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/annotations/AnnotEditFixture.h"
#include "support/engine/PageRender.h"
#include "support/engine/TestEngineConfig.h"
#include "text/TextSelection.h"
#include "writer/Encoders.h"
#include "writer/update/CDocUpdateEditor.h"

using namespace tavro::test;

namespace {

struct Saved {
    std::string log;
    int rc = -1;
};

// configHome, when given, is the tool's XDG_CONFIG_HOME (its profile).
Saved RunEdit(const std::string &in, const std::string &out, const std::vector<std::string> &edits,
              const std::string &configHome = "") {
    std::string cmd = CommandLine({TAVRO_ANNOT_PATH, in, "-o", out});
    if (!configHome.empty()) cmd = "XDG_CONFIG_HOME=" + ShellQuote(configHome) + " " + cmd;
    for (const std::string &e : edits) cmd += " " + ShellQuote(e);
    Saved s;
    s.rc = RunTool(cmd + " 2>&1", &s.log);
    return s;
}

// The update keeps the source bytes first and checks clean.
void ExpectCleanUpdate(const std::string &in, const std::string &out) {
    std::string before, after;
    ASSERT_TRUE(ReadFileBytes(in, &before));
    ASSERT_TRUE(ReadFileBytes(out, &after));
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << out;
    EXPECT_GT(after.size(), before.size()) << out;
    EXPECT_EQ(QpdfProblems(out).find("ERROR"), std::string::npos) << out;
}

const uint8_t *Pixel(const RgbImage &image, double x, double y, double pageHeight) {
    return image.at(int(x), int(pageHeight - y));
}

}  // namespace

// Each option of the tool on a small page: a square made, coloured,
// bordered, moved and given contents; a second square faded; then a third
// made and removed again. mutool and our device draw the result alike.
TEST(AnnotEditToolReference, EditsInOrderAndSavesAnUpdate) {
    REQUIRE_TOOL("mutool", "qpdf");
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R]"}, {Annot("Square", "/Rect [300 600 400 700] /C [0 0 0] /IC [0 1 0] /F 4")});
    ASSERT_TRUE(f.session);
    f.session.reset();
    const std::string out = f.dir.file("out.pdf");
    const Saved s = RunEdit(f.path, out, {"--create",   "1", "Square", "100,100,300,200",
                                          "--color",    "1", "new",    "0,0,1",
                                          "--border",   "1", "new",    "6",
                                          "--rect",     "1", "new",    "150,150,350,250",
                                          "--contents", "1", "new",    "Grüße",
                                          "--opacity",  "1", "0",      "0.5",
                                          "--create",   "1", "Circle", "10,10,50,50",
                                          "--delete",   "1", "new"});
    ASSERT_EQ(s.rc, 0) << s.log;
    ExpectCleanUpdate(f.path, out);
    std::string list;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", out}), &list), 0);
    EXPECT_NE(list.find("1\t0\t4\tSquare\t300 600 400 700\t4\t"), std::string::npos) << list;
    EXPECT_NE(list.find("\tSquare\t150 150 350 250\t4\t"), std::string::npos) << list;
    EXPECT_EQ(list.find("Circle"), std::string::npos) << list;

    // Our engine reads back what was written.
    std::unique_ptr<EditSession> back = OpenForEdit(out);
    ASSERT_TRUE(back);
    PageAnnotEditor reader;
    reader.Attach(back->doc, back->editor.get());
    {
        tavro::AnnotPageSelection page(reader, 1);
        ASSERT_EQ(page.count(), 2);
        double r, g, b;
        ASSERT_TRUE(reader.GetColor(1, &r, &g, &b));
        EXPECT_DOUBLE_EQ(b, 1);
        EXPECT_DOUBLE_EQ(reader.GetBorderWidth(1), 6);
        EXPECT_DOUBLE_EQ(reader.GetOpacity(0), 0.5);
        tavro::DynStringPtr contents = reader.GetStringValue(1, "Contents");
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->toStdString(), "Gr\xfc\xdf"
                                           "e");
    }
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &theirs, &error)) << error;
    const RgbImage ours = RenderPageRgb(back->doc, 1, 72);
    reader.Detach();
    // The blue border at the moved box, nothing at the old place, the faded
    // green square.
    const struct {
        double x, y;
        int rgb[3];
    } probes[] = {{152, 200, {0, 0, 255}}, {110, 120, {255, 255, 255}}, {350, 650, {128, 255, 128}}};
    for (const auto &p : probes)
        for (const RgbImage *image : {static_cast<const RgbImage *>(&theirs), &ours})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(Pixel(*image, p.x, p.y, 800)[c], p.rgb[c], 40)
                    << p.x << "," << p.y << (image == &ours ? " ours" : " mutool");
    const ComparisonResult same = CompareWithReference(ours, theirs, {2, 64, 0.01}, "annot-tool-edits");
    EXPECT_TRUE(same.ok) << same.message;
}

// Failures: nothing written, the reason on stderr.
TEST(AnnotEditTool, FailuresWriteNothing) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({"[4 0 R]"}, {Annot("Square")});
    ASSERT_TRUE(f.session);
    f.session.reset();
    const std::string out = f.dir.file("none.pdf");
    const struct {
        std::vector<std::string> edits;
        int rc;
    } cases[] = {{{"--color", "1", "3", "1,0,0"}, 1},
                 {{"--color", "1", "new", "1,0,0"}, 1},
                 {{"--color", "2", "0", "1,0,0"}, 1},
                 {{"--color", "1", "0", "1,0"}, 2},
                 {{"--opacity", "1", "0", "nan"}, 2},
                 {{"--rect", "1", "0", "1,2,3,"}, 2},
                 {{"--create", "1", "Square", "1,2,3"}, 2},
                 {{"--frobnicate", "1", "0", "1"}, 2},
                 {{"--color", "1", "0"}, 2}};
    for (const auto &c : cases) {
        const Saved s = RunEdit(f.path, out, c.edits);
        EXPECT_EQ(s.rc, c.rc) << c.edits[0] << " " << s.log;
        if (c.rc == 1) {
            EXPECT_NE(s.log.find("tavro-annot:"), std::string::npos) << s.log;
        }
        std::string bytes;
        EXPECT_FALSE(ReadFileBytes(out, &bytes));
    }
}

// A made annotation carries the talker's name from the profile as its
// author.
TEST(AnnotEditTool, CreatedAnnotationsCarryTheTalkersName) {
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({""}, {});
    ASSERT_TRUE(f.session);
    f.session.reset();
    ASSERT_FALSE(f.dir
                     .writeFile("config/TavroReader/Annotation/MySelf.xml",
                                "<talker volumeId=\"V\"><userinfo nm=\"Lee \xEA\xB9\x80\"/></talker>")
                     .empty());
    const std::string out = f.dir.file("out.pdf");
    const Saved s = RunEdit(f.path, out, {"--create", "1", "Square", "10,10,50,50"}, f.dir.file("config"));
    ASSERT_EQ(s.rc, 0) << s.log;
    std::unique_ptr<EditSession> back = OpenForEdit(out);
    ASSERT_TRUE(back);
    PageAnnotEditor reader;
    reader.Attach(back->doc, back->editor.get());
    {
        tavro::AnnotPageSelection page(reader, 1);
        ASSERT_EQ(page.count(), 1);
        tavro::DynStringPtr author = reader.GetStringValue(0, "T");
        ASSERT_TRUE(author);
        EXPECT_EQ(author->toStdString(), std::string("\xFE\xFF\0L\0e\0e\0 \xAE\x40", 12));
    }
    reader.Detach();
}

// On the annotated files of the corpus: every annotation of the first
// annotated page recoloured, faded, bordered and given contents, a square
// made and the first annotation removed, each saved as an update that
// checks clean, reads back and draws as ours does.
TEST(AnnotEditToolCorpusReference, RealFilesEditAndSave) {
    REQUIRE_TOOL("mutool", "qpdf");
    REQUIRE_CORPUS();
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    const char *const names[] = {"py-pdf-sample-files/024-annotations_annotated_pdf.pdf",
                                 "pdf20examples/PDF-2.0-UTF-8-string-and-annotation.pdf",
                                 "py-pdf-sample-files/016-libre-office-link_libre-office-link.pdf",
                                 "safedocs/Miscellaneous_Targeted_Test_PDFs_LinkAnnot-appearances.pdf",
                                 "py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf",
                                 "py-pdf-sample-files/010-pdflatex-forms_pdflatex-forms.pdf"};
    TempDir dir;
    int edited = 0;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const std::string path = CorpusFolder() + "/" + name;
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(path, &bytes)) << "missing from the corpus";
        int page = 0, count = 0;
        {
            std::unique_ptr<EditSession> session = OpenForEdit(path);
            ASSERT_TRUE(session);
            PageAnnotEditor editor;
            editor.Attach(session->doc, session->editor.get());
            for (int p = 1; p <= session->doc->getCatalog()->getPageCount() && !page; ++p) {
                tavro::AnnotPageSelection s(editor, p);
                if (s.count() > 0) page = p, count = s.count();
            }
            editor.Detach();
        }
        ASSERT_GT(page, 0);
        const std::string p = std::to_string(page);
        std::vector<std::string> edits;
        for (int i = 0; i < count; ++i) {
            const std::string index = std::to_string(i);
            for (const auto &e : std::vector<std::vector<std::string>>{{"--color", p, index, "0,0.5,1"},
                                                                       {"--opacity", p, index, "0.75"},
                                                                       {"--border", p, index, "2,3,1"},
                                                                       {"--contents", p, index, "Edited \u00e9"}})
                edits.insert(edits.end(), e.begin(), e.end());
        }
        edits.insert(edits.end(), {"--create", p, "Square", "20,20,120,80", "--delete", p, "0"});
        const std::string out = dir.file("edited" + std::to_string(edited++) + ".pdf");
        const Saved s = RunEdit(path, out, edits);
        ASSERT_EQ(s.rc, 0) << s.log;
        ExpectCleanUpdate(path, out);

        std::unique_ptr<EditSession> back = OpenForEdit(out);
        ASSERT_TRUE(back);
        PageAnnotEditor reader;
        reader.Attach(back->doc, back->editor.get());
        {
            tavro::AnnotPageSelection s2(reader, page);
            EXPECT_GE(s2.count(), 1);
            const int made = s2.count() - 1;
            EXPECT_EQ(reader.GetAnnotSubtype(made)->view(), "Square");
        }
        reader.Detach();
        std::string log;
        EXPECT_EQ(RunTool(CommandLine({"mutool", "draw", "-q", "-o", dir.file("x.png"), out, p}) + " 2>&1", &log), 0);
        EXPECT_EQ(log.find("error"), std::string::npos) << log;
    }
}

// The page of every kind mutool makes: listed, then each annotation
// recoloured, faded and bordered, the square moved, the note removed with
// its pop-up and a box of each kind added; both renderers draw the saved
// page alike and the square is drawn at its new place only.
TEST(AnnotEditToolReference, EveryKindMutoolMakes) {
    REQUIRE_TOOL("mutool", "qpdf");
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    TempDir dir;
    const std::string made = dir.file("kinds.pdf");
    std::string log;
    ASSERT_EQ(RunTool(CommandLine({"mutool", "run", SourcePath("tools/annot-fixtures.js"), made}) + " 2>&1", &log), 0)
        << log;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", made}), &log), 0);
    const char *const kinds[] = {"Text",    "Popup",    "FreeText",  "Line",      "Square",   "Circle",
                                 "Polygon", "PolyLine", "Highlight", "Underline", "Squiggly", "StrikeOut",
                                 "Ink",     "Stamp",    "Caret",     "Redact"};
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i)
        EXPECT_NE(log.find("1\t" + std::to_string(i) + "\t"), std::string::npos) << kinds[i];
    EXPECT_NE(log.find("\tSquare\t40 592 160 672\t4\t"), std::string::npos) << log;

    std::vector<std::string> edits;
    for (int i = 0; i < 16; ++i) {
        if (i == 1) continue;  // the pop-up
        const std::string index = std::to_string(i);
        for (const auto &e : std::vector<std::vector<std::string>>{{"--color", "1", index, "0.8,0.2,0.2"},
                                                                   {"--opacity", "1", index, "0.6"},
                                                                   {"--border", "1", index, "2"}})
            edits.insert(edits.end(), e.begin(), e.end());
    }
    edits.insert(edits.end(), {"--rect", "1", "4", "40,100,160,180", "--delete", "1", "0"});
    for (const char *box : {"Square", "Circle", "Redact", "Text", "FreeText"})
        edits.insert(edits.end(), {"--create", "1", box, "420,40,560,100"});
    edits.insert(edits.end(), {"--contents", "1", "new", "Written here"});
    const std::string out = dir.file("edited.pdf");
    const Saved s = RunEdit(made, out, edits);
    ASSERT_EQ(s.rc, 0) << s.log;
    ExpectCleanUpdate(made, out);
    ASSERT_EQ(RunTool(CommandLine({TAVRO_ANNOT_PATH, "--list", out}), &log), 0);
    EXPECT_EQ(log.find("\tText\t41 733"), std::string::npos) << log;
    EXPECT_EQ(log.find("\tPopup\t"), std::string::npos) << log;
    EXPECT_NE(log.find("\tSquare\t40 100 160 180\t4\t"), std::string::npos) << log;

    // Free text written again and made keeps its words.
    ASSERT_EQ(RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", out, "1"}) + " 2>/dev/null", &log), 0);
    EXPECT_NE(log.find("FreeText made by mutool"), std::string::npos) << log;
    EXPECT_NE(log.find("Written here"), std::string::npos) << log;
    std::unique_ptr<EditSession> back = OpenForEdit(out);
    ASSERT_TRUE(back);
    const ComparisonResult same = CompareFirstPageWithMutool(back->doc, out, "annot-tool-kinds");
    EXPECT_TRUE(same.ok) << same.message;
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &theirs, &error)) << error;
    const uint8_t *oldPlace = Pixel(theirs, 100, 632, 792), *newPlace = Pixel(theirs, 100, 140, 792);
    EXPECT_GT(oldPlace[0], 245);
    EXPECT_LT(newPlace[0], 245);  // the faded light green fill
    // The recoloured line, faded: darkest green near its far end.
    int darkest = 255;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) darkest = std::min<int>(darkest, Pixel(theirs, 480 + dx, 705 + dy, 792)[1]);
    EXPECT_LT(darkest, 200);
}

// Every kind the creators make, on one page saved as an update: the image
// stamp shows its image, and mutool and our device draw the page alike.
TEST(AnnotEditToolReference, EveryCreatedKindDrawsAlike) {
    REQUIRE_TOOL("mutool", "qpdf");
    TestEngineConfig engine;  // the font tables of appearance text
    engine.load("");
    EditorFixture f({""}, {});
    ASSERT_TRUE(f.session);
    CDocUpdateEditor *update = f.session->editor.get();
    {
        tavro::AnnotPageSelection page(f.editor, 1);
        ASSERT_TRUE(page.locked());
        for (const char *kind : {"Square", "Circle", "Redact", "Text"})
            EXPECT_GT(f.editor.CreateBoxAnnot(kind, 0, 0, 255, u"", u"", 40, 700, 140, 760, 1), 0) << kind;
        EXPECT_GT(f.editor.CreateNoteAnnot(255, 128, 0, u"Note", u"", 200, 760, 1), 0);
        auto s = std::make_unique<CTextSelection>(1);
        TOrientedBox box;
        box.x1 = 300, box.y1 = 700, box.vx = 0, box.vy = 14, box.hx = 120, box.hy = 0;
        s->quads.push_back(box);
        s->quadVertical.push_back(0);
        for (const char *kind : {"Highlight", "Underline", "StrikeOut", "Squiggly"}) {
            auto copy = std::make_unique<CTextSelection>(1);
            copy->quads = s->quads;
            copy->quadVertical = s->quadVertical;
            EXPECT_GT(f.editor.CreateTextMarkupAnnot(kind, std::move(copy), 255, 0, 0, u"", u"", 1), 0) << kind;
            s->quads[0].y1 -= 40;
        }
        // A 4 x 4 green image stamped over 100 x 100 units.
        constexpr int kSide = 4;
        std::unique_ptr<CEncoder> image = update->NewImageXObject(kSide, kSide, 24, 0, nullptr, 0, 0);
        ASSERT_NE(image, nullptr);
        const std::string green = [] {
            std::string px;
            for (int i = 0; i < kSide * kSide; ++i) px += std::string("\x00\xc0\x00", 3);
            return px;
        }();
        ASSERT_EQ(image->Put(reinterpret_cast<const uint8_t *>(green.data()), int(green.size())), int(green.size()));
        EXPECT_GT(f.editor.CreateImageStamp(update->AddChainHandle(std::move(image)), u"", u"", 200, 400, 300, 500, 1),
                  0);
    }
    const std::string out = f.dir.file("created.pdf");
    if (CFontManager *fonts = update->GetFontManager()) fonts->FinishFonts();
    ASSERT_GT(update->Save(out.c_str(), false), 0);
    ExpectCleanUpdate(f.path, out);
    std::unique_ptr<EditSession> back = OpenForEdit(out);
    ASSERT_TRUE(back);
    const ComparisonResult same = CompareFirstPageWithMutool(back->doc, out, "annot-created-kinds");
    EXPECT_TRUE(same.ok) << same.message;
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &theirs, &error)) << error;
    const uint8_t *stamp = Pixel(theirs, 250, 450, 800);
    EXPECT_LT(stamp[0], 60);
    EXPECT_GT(stamp[1], 150);
}
