#include "writer/update/CDocUpdateEditor.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/IntHash.h"
#include "core/Stream.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/PageRender.h"
#include "support/engine/StreamTestSupport.h"
#include "support/writer/EditSession.h"
#include "writer/Encoders.h"
#include "writer/XTavroIncrementalWriter.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

// Finishes a chain into a new object; its number.
XPDObj *FinishIntoObject(EditSession &s, std::unique_ptr<CEncoder> chain) {
    Stream *stream = s.editor->CloseStreamEncoder(std::move(chain));
    EXPECT_NE(stream, nullptr);
    XPDObj *obj = s.writer->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj;
}

void Put(CEncoder *chain, std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> data(bytes);
    ASSERT_EQ(chain->Put(data.data(), int(data.size())), int(data.size()));
}

// A page 80 x 20 points drawing images /A to /D side by side, 20 points
// each, from the XObject dictionary object 5.
std::string ImagePageDocument() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 80 20] /Contents 4 0 R "
                  "/Resources << /XObject 5 0 R >> >>");
    b.addStreamAt(4, 0, "",
                  "q 20 0 0 20 0 0 cm /A Do Q q 20 0 0 20 20 0 cm /B Do Q "
                  "q 20 0 0 20 40 0 cm /C Do Q q 20 0 0 20 60 0 cm /D Do Q");
    b.addObjectAt(5, 0, "<< >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

struct Probe {
    int x, y;
    uint8_t r, g, b;
};

void ExpectProbes(const RgbImage &image, const std::vector<Probe> &probes, const char *who) {
    ASSERT_EQ(image.width, 80) << who;
    for (const Probe &p : probes) {
        const uint8_t *px = image.at(p.x, p.y);
        EXPECT_EQ(int(px[0]), p.r) << who << " at " << p.x << "," << p.y;
        EXPECT_EQ(int(px[1]), p.g) << who << " at " << p.x << "," << p.y;
        EXPECT_EQ(int(px[2]), p.b) << who << " at " << p.x << "," << p.y;
    }
}

TEST(CDocUpdateEditorReference, ImageXObjectsDrawTheirSamples) {
    REQUIRE_TOOL("mutool");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", ImagePageDocument());
    auto s = OpenForEdit(in);
    ASSERT_TRUE(s);
    // 2 x 2 samples each, read row by row from the top.
    std::unique_ptr<CEncoder> ccitt = s->editor->NewImageXObject(2, 2, 1, imageEncodeDCT, nullptr, 0, 0);
    Put(ccitt.get(), {0x40, 0x80});  // black white / white black
    const uint8_t palette[] = {255, 0, 0, 0, 0, 255};
    std::unique_ptr<CEncoder> indexed = s->editor->NewImageXObject(2, 2, 8, imageEncodeDCT, palette, 2, 0);
    Put(indexed.get(), {0, 1, 1, 0});  // red blue / blue red
    std::unique_ptr<CEncoder> rgb = s->editor->NewImageXObject(2, 2, 24, imageEncodeFlate, nullptr, 0, 0);
    Put(rgb.get(), {0, 255, 0, 255, 255, 255, 255, 255, 255, 0, 255, 0});
    std::unique_ptr<CEncoder> mask = s->editor->NewImageXObject(2, 2, 8, imageEncodeFlate, nullptr, 0, 0);
    Put(mask.get(), {255, 0, 0, 255});
    XPDObj *maskObject = FinishIntoObject(*s, std::move(mask));
    std::unique_ptr<CEncoder> masked =
        s->editor->NewImageXObject(2, 2, 24, imageEncodeFlate, nullptr, 0, maskObject->srcNum);
    Put(masked.get(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    XPDObj *images = s->writer->EditObject(5, 0);
    ASSERT_NE(images, nullptr);
    const char *names[] = {"A", "B", "C", "D"};
    std::unique_ptr<CEncoder> chains[] = {std::move(ccitt), std::move(indexed), std::move(rgb), std::move(masked)};
    for (int i = 0; i < 4; ++i) {
        PDFValue ref;
        images->value.getDict()->set(names[i], *ref.initXPDObj(FinishIntoObject(*s, std::move(chains[i]))));
    }
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(s->editor->Save(out.c_str(), true), 1);
    s.reset();

    // Sample centres: 10 device pixels per sample at 72 dpi.
    const std::vector<Probe> probes = {
        {5, 5, 0, 0, 0},    {15, 5, 255, 255, 255}, {5, 15, 255, 255, 255},  {15, 15, 0, 0, 0},
        {25, 5, 255, 0, 0}, {35, 5, 0, 0, 255},     {25, 15, 0, 0, 255},     {35, 15, 255, 0, 0},
        {45, 5, 0, 255, 0}, {55, 5, 255, 255, 255}, {45, 15, 255, 255, 255}, {55, 15, 0, 255, 0},
        {65, 5, 0, 0, 0},   {75, 5, 255, 255, 255}, {65, 15, 255, 255, 255}, {75, 15, 0, 0, 0},
    };
    auto reopened = OpenForEdit(out);
    ASSERT_TRUE(reopened);
    ExpectProbes(RenderPageRgb(reopened->doc, 1, 72), probes, "ours");
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(out, 1, 72, &theirs, &error)) << error;
    ExpectProbes(theirs, probes, "mutool");
}

TEST(CDocUpdateEditor, ClosedStreamsCarryTheirLengthAndFilters) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PdfBuilder::minimalDocument(1, "")));
    ASSERT_TRUE(s);
    const std::string text = "plain bytes, twice: plain bytes";
    for (bool flate : {false, true}) {
        std::unique_ptr<CEncoder> chain = s->editor->NewStreamEncoder(PDFValue(), flate);
        ASSERT_NE(chain, nullptr);
        chain->Put(reinterpret_cast<const uint8_t *>(text.data()), int(text.size()));
        std::unique_ptr<Stream> stream(s->editor->CloseStreamEncoder(std::move(chain)));
        ASSERT_NE(stream, nullptr);
        ScopedValue length, filter;
        stream->getDict()->getResolved("Length", &length);
        stream->getDict()->getResolved("Filter", &filter);
        EXPECT_EQ(ReadAll(stream.get()), text) << flate;
        EXPECT_EQ(filter->isName("FlateDecode"), flate);
        ASSERT_TRUE(length->isInt());
        if (!flate) {
            EXPECT_EQ(length->getInt(), int(text.size()));
        }
    }
    EXPECT_EQ(s->editor->CloseStreamEncoder(nullptr), nullptr);
}

TEST(CDocUpdateEditor, AcroFormIsMovedIntoAnObjectOnce) {
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(1, "");
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /DA (/Helv 0 Tf) >> >>");
    auto s = OpenForEdit(dir.writeFile("in.pdf", b.build()));
    ASSERT_TRUE(s);
    XPDObj *form = s->editor->GetAcroFormObject();
    ASSERT_NE(form, nullptr);
    ScopedValue catalog, raw, fields, da;
    s->xref()->fetch(1, 0, &catalog);
    catalog->dictGetRaw("AcroForm", &raw);
    EXPECT_TRUE(raw->isXPDObj());
    form->value.dictGetResolved("Fields", &fields);
    form->value.dictGetResolved("DA", &da);
    EXPECT_TRUE(fields->isArray());
    EXPECT_TRUE(da->isString());
    EXPECT_EQ(s->editor->GetAcroFormObject(), form);
}

// The form's default fonts and the fonts a page draws with, direct in the
// file, become objects; a form shared by both pages and drawing itself is
// walked once.
TEST(CDocUpdateEditor, DirectFontsBecomeObjects) {
    TempDir dir;
    PdfBuilder b;
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << /Helv << /Type /Font "
                  "/Subtype /Type1 /BaseFont /Helvetica >> /ZaDb 3 0 R >> >> >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>");
    b.addObjectAt(3, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    for (int page : {4, 5})
        b.addObjectAt(page, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 6 0 R /Resources << "
                      "/XObject << /X 7 0 R >> >> >>");
    b.addStreamAt(6, 0, "", "/X Do");
    b.addStreamAt(7, 0,
                  "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Self 7 0 R >> "
                  "/Font << /F << /Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [<< /Type /Font "
                  "/Subtype /CIDFontType2 /BaseFont /X >>] >> >> >>",
                  "BT /F 10 Tf (a) Tj ET");
    b.setTrailer("Root", "1 0 R");
    auto s = OpenForEdit(dir.writeFile("in.pdf", b.build()));
    ASSERT_TRUE(s);
    // The attach made the form's fonts objects.
    EXPECT_EQ(s->editor->MakeFormFontsIndirect(), 0);
    ScopedValue form, dr, fonts, helv, zadb;
    s->editor->GetAcroFormObject()->value.copyTo(&form);
    form->dictGetResolved("DR", &dr);
    dr->dictGetResolved("Font", &fonts);
    fonts->dictGetRaw("Helv", &helv);
    fonts->dictGetRaw("ZaDb", &zadb);
    EXPECT_TRUE(helv->isXPDObj());
    EXPECT_TRUE(zadb->isRef());

    EXPECT_EQ(s->editor->MakePageFontsIndirect(nullptr), 1);
    ScopedValue xobject, resources, pageFonts, font, descendants;
    s->xref()->fetch(7, 0, &xobject);
    ASSERT_TRUE(xobject->isStream());
    xobject->getStream()->getDict()->getResolved("Resources", &resources);
    resources->dictGetResolved("Font", &pageFonts);
    pageFonts->dictGetRaw("F", &font);
    ASSERT_TRUE(font->isXPDObj());
    static_cast<XPDObj *>(font->getXPDObj())->value.dictGetResolved("DescendantFonts", &descendants);
    ASSERT_TRUE(descendants->isArray());
    EXPECT_TRUE(descendants->getArray()->at(0).isXPDObj());
    EXPECT_EQ(s->editor->MakePageFontsIndirect(nullptr), 0);
}

TEST(CDocUpdateEditor, HandlesAreNumberedOnceAndTakenBack) {
    CDocUpdateEditor editor(nullptr);
    int a = 0, b = 0;
    EXPECT_EQ(editor.AddHandle(&a), CDocUpdateEditor::kFirstHandle);
    EXPECT_EQ(editor.AddHandle(&b), CDocUpdateEditor::kFirstHandle + 1);
    EXPECT_EQ(editor.TakeHandle(CDocUpdateEditor::kFirstHandle), &a);
    EXPECT_EQ(editor.TakeHandle(CDocUpdateEditor::kFirstHandle), nullptr);
    EXPECT_EQ(editor.AddHandle(&a), CDocUpdateEditor::kFirstHandle + 2);
    const uint8_t byte = 1;
    EXPECT_EQ(editor.WriteStreamHandle(4242, &byte, 1), 0);
    EXPECT_EQ(editor.CloseStreamHandle(4242), 0);
}

// Recorded sound arrives on another thread while the user-interface thread
// closes the handle.
TEST(CDocUpdateEditor, StreamHandleWrittenWhileAnotherThreadClosesIt) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", PdfBuilder::minimalDocument(1, "")));
    ASSERT_TRUE(s);
    std::recursive_mutex documentLock;
    s->editor->SetLock(&documentLock);
    for (int round = 0; round < 20; ++round) {
        const int32_t handle = s->editor->NewStreamHandle();
        ASSERT_GE(handle, CDocUpdateEditor::kFirstHandle);
        std::atomic<bool> started{false};
        std::thread capture([&] {
            const uint8_t samples[64] = {};
            for (int i = 0; i < 500; ++i) {
                started = true;
                if (s->editor->WriteStreamHandle(handle, samples, sizeof samples) == 0) break;
            }
        });
        while (!started) std::this_thread::yield();
        EXPECT_EQ(s->editor->CloseStreamHandle(handle), 1);
        capture.join();
        EXPECT_EQ(s->editor->CloseStreamHandle(handle), 0);
    }
}

TEST(CDocUpdateEditor, SameDocumentFileMeansTheSameFile) {
    TempDir dir;
    const std::string doc = dir.writeFile("Doc.pdf", PdfBuilder::minimalDocument(1, ""));
    dir.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, ""));
    dir.writeFile("other/Doc.pdf", PdfBuilder::minimalDocument(1, ""));
    ASSERT_EQ(symlink(doc.c_str(), dir.file("link.pdf").c_str()), 0);
    ASSERT_EQ(link(doc.c_str(), dir.file("hard.pdf").c_str()), 0);
    auto s = OpenForEdit(doc);
    ASSERT_TRUE(s);
    char *here = get_current_dir_name();
    const std::string cwd = here;
    free(here);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    struct Case {
        std::string path;
        int same;
    };
    const Case cases[] = {
        {doc, 1},
        {"./Doc.pdf", 1},
        {dir.file("link.pdf"), 1},
        {dir.file("hard.pdf"), 1},
        {"doc.pdf", 0},
        {dir.file("other/Doc.pdf"), 0},
        {dir.file("missing.pdf"), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(s->editor->IsSameDocumentFile(c.path.c_str()), c.same) << c.path;
    EXPECT_EQ(s->editor->IsSameDocumentFile(nullptr), 0);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
