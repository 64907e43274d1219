// Images, attachments and imported pages as new objects of a book's
// document: how each picture kind is stored, the file copy's refusal, and
// attachments with their names and times.
#include "bookscripts/BookImageObjects.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <string>
#include <vector>

#include "PngFile.h"
#include "book/CMyPDF.h"
#include "book/UndoStack.h"
#include "book/UpdateEditingService.h"
#include "bookscripts/BookPageEdits.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "forms/FormText.h"
#include "gdiplus/GpImageCodec.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/GifBuilder.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/engine/FilterTestEncoders.h"
#include "writer/Encoders.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EmbeddedFileStore.h"
#include "writer/update/EmbeddedFileTree.h"
#include "writer/update/StreamEncoders.h"

namespace {

using namespace tavro;
using namespace tavro::test;

constexpr int kWidth = 12, kHeight = 8;

std::vector<unsigned char> Gradient(int channels) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c) pixels.push_back(uint8_t(c == 3 ? x * 20 : x * 20 + y * 10 + c * 40));
    return pixels;
}

// Takes every block until the given one (from 1), which it refuses.
class RefusingEncoder : public CEncoder {
public:
    explicit RefusingEncoder(int refusedA) : CEncoder(nullptr), refused(refusedA) {}
    int Put(const uint8_t *, int count) override { return ++puts == refused ? 0 : count; }
    int puts = 0;

private:
    int refused;
};

class ImageObjects : public AnnotModelBookTest {
protected:
    void SetUp() override {
        AnnotModelBookTest::SetUp();
        ASSERT_TRUE(OpenBytes(AnnotPages({{}})));
    }
    UpdateEditingService *editing() { return UpdateEditingOf(*book); }
    // The stored stream of a new object.
    Stream *Stored(int32_t num) {
        XPDObj *obj = num > 0 ? editing()->writer()->FindObject(num, -1, nullptr, false) : nullptr;
        return obj && obj->value.isStream() ? obj->value.getStream() : nullptr;
    }
    std::string Entry(Stream *stream, const char *key) {
        ScopedValue v;
        stream->getDict()->getRaw(key, &v);
        if (v->isName()) return v->getName();
        if (v->isInt()) return std::to_string(v->getInt());
        if (v->isArray()) {
            ScopedValue first, hival;
            v->arrayGetResolved(0, &first);
            v->arrayGetResolved(2, &hival);
            return std::string(first->isName() ? first->getName() : "?") + " " +
                   (hival->isInt() ? std::to_string(hival->getInt()) : "?");
        }
        if (v->isRef() || v->isXPDObj()) return "object";
        return "";
    }
    static std::string RawBytes(Stream *stream) {
        Stream *raw = stream->getUndecodedStream();
        raw->rewind();
        std::string bytes;
        for (int c; (c = raw->readByte()) != EOF;) bytes += char(c);
        return bytes;
    }
};

TEST_F(ImageObjects, EachPictureKindIsStoredItsOwnWay) {
    JpegSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    const std::string jpeg = EncodeJpeg(spec, Gradient(3));
    const std::string photo = dir.writeFile("photo.JPG", jpeg);
    const int32_t dct = AddImageFromFile(*book, photo);
    Stream *stored = Stored(dct);
    ASSERT_TRUE(stored);
    EXPECT_EQ(Entry(stored, "Filter"), "DCTDecode");
    EXPECT_EQ(RawBytes(stored), jpeg) << "copied byte for byte";
    EXPECT_EQ(Entry(stored, "SMask"), "");

    PngImage png;
    png.width = kWidth;
    png.height = kHeight;
    struct Case {
        const char *file;
        int channels;
        const char *mask;
    } cases[] = {{"opaque.png", 3, ""}, {"alpha.png", 4, "object"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        png.channels = c.channels;
        png.pixels = Gradient(c.channels);
        ASSERT_TRUE(WritePng(dir.file(c.file), png));
        Stream *image = Stored(AddImageFromFile(*book, dir.file(c.file)));
        ASSERT_TRUE(image);
        EXPECT_EQ(Entry(image, "Filter"), "FlateDecode");
        EXPECT_EQ(Entry(image, "ColorSpace"), "DeviceRGB");
        EXPECT_EQ(Entry(image, "SMask"), c.mask);
        if (*c.mask) {
            ScopedValue ref;
            image->getDict()->getRaw("SMask", &ref);
            Stream *mask = Stored(ref->isXPDObj() ? static_cast<XPDObj *>(ref->getXPDObj())->srcNum : ref->getRefNum());
            ASSERT_TRUE(mask);
            EXPECT_EQ(Entry(mask, "BitsPerComponent"), "8");
            EXPECT_EQ(Entry(mask, "ColorSpace"), "DeviceGray");
            // The alpha of the first row: 0, 20, 40...
            const std::string alpha = [&] {
                mask->rewind();
                std::string row;
                for (int i = 0; i < kWidth; ++i) row += char(mask->readByte());
                return row;
            }();
            EXPECT_EQ(uint8_t(alpha[1]), 20);
        }
    }

    const std::string gif =
        dir.writeFile("palette.gif", BuildGif(kWidth, kHeight, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                                              {{0, 0, kWidth, kHeight, 2}}, -1));
    Stream *indexed = Stored(AddImageFromFile(*book, gif));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(Entry(indexed, "BitsPerComponent"), "8");
    EXPECT_EQ(Entry(indexed, "ColorSpace"), "Indexed 3");
    indexed->rewind();
    EXPECT_EQ(indexed->readByte(), 2) << "the frame's palette index";

    // The handle form leaves the stream open for the following call.
    const int32_t handle = AddImageHandleFromFile(*book, photo);
    ASSERT_GE(handle, CDocUpdateEditor::kFirstHandle);
    std::unique_ptr<CEncoder> chain = editing()->editor()->TakeChainHandle(handle);
    ASSERT_TRUE(chain);
    AbortStreamEncoder(std::move(chain));
    EXPECT_EQ(AddImageFromFile(*book, dir.writeFile("junk.jpg", "not a picture")), 0);
}

TEST_F(ImageObjects, ARefusedBlockStopsTheCopy) {
    const std::string file = dir.writeFile("big.bin", std::string(kFileCopyBlock * 2 + 10, 'x'));
    RefusingEncoder refuseSecond(2), takeAll(0);
    EXPECT_FALSE(CopyFileIntoStream(file, &refuseSecond));
    EXPECT_EQ(refuseSecond.puts, 2);
    EXPECT_TRUE(CopyFileIntoStream(file, &takeAll));
    EXPECT_EQ(takeAll.puts, 3);
    EXPECT_FALSE(CopyFileIntoStream(dir.file("missing.bin"), &takeAll));
}

using ImageObjectsReference = ImageObjects;

TEST_F(ImageObjectsReference, FilesAttachWithNameAndTimes) {
    REQUIRE_TOOL("qpdf");
    const std::string report = dir.writeFile("report.txt", "quarterly numbers\n");
    // 2021-03-04 05:06:07 UTC.
    const struct utimbuf times = {1614834367, 1614834367};
    ASSERT_EQ(utime(report.c_str(), &times), 0);
    ASSERT_GT(AttachFile(*book, report), 0);
    EXPECT_EQ(book->m_embeddedFiles->GetCount(), 1);
    EXPECT_EQ(book->m_modified.load(), 1);
    CEmbeddedFileTree tree;
    tree.document = book->m_renderer->m_doc.get();
    tree.editor = editing()->editor();
    tree.writer = editing()->writer();
    ASSERT_EQ(tree.GetCount(), 1);
    auto text = [](DynString *s) {
        const tavro::DynStringPtr held(s);
        return held ? std::string(held->getCString(), size_t(held->getLength())) : std::string();
    };
    EXPECT_EQ(TextStringToU16(tavro::DynStringPtr(tree.GetFileName(0)).get()), u"report.txt");
    EXPECT_EQ(tree.GetSize(0), 18);
    EXPECT_EQ(text(tree.GetModDate(0)).substr(0, 8), "D:202103");
    EXPECT_EQ(text(tree.GetCreationDate(0)).substr(0, 2), "D:");
    EXPECT_GE(NewEmbeddedFileHandle(*book, report), CDocUpdateEditor::kFirstHandle);
    EXPECT_EQ(AttachFile(*book, dir.file("missing.txt")), 0);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(QpdfProblems(saved), "");
    std::string list;
    RunTool(CommandLine({"qpdf", "--list-attachments", saved}), &list);
    EXPECT_NE(list.find("report.txt"), std::string::npos) << list;

    double rect[4] = {0, 0, 0, 0};
    int rotate = -1;
    EXPECT_GT(ImportPageAsForm(*book, saved, 1, rect, &rotate), 0);
    EXPECT_EQ(rect[2], 600);
    EXPECT_EQ(rotate, 0);
    EXPECT_EQ(ImportPageAsForm(*book, dir.file("missing.pdf"), 1, nullptr, nullptr), 0);
}

// Pen fields come off their pages; inside an undo group their objects
// stay, outside one they go.
TEST_F(ImageObjects, PenFieldsComeOffAndTheirObjectsGoOutsideAnUndoGroup) {
    std::unique_ptr<plat::Bitmap> red = plat::Bitmap::Create(4, 4, plat::PixelFormat24bppRGB);
    const int32_t image = tavro::AddImageFromBitmap(*book, *red);
    ASSERT_GT(image, 0);
    XTavroIncrementalWriter *writer = tavro::UpdateEditingOf(*book)->writer();
    auto live = [&](int32_t num) {
        XPDObj *o = writer->FindObject(num, 0, nullptr, true);
        return o && o->isLive();
    };
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "in an undo group" : "outside one");
        const int32_t a = tavro::PlaceImageStamp(*book, image, 1, 100, 100, 200, 200);
        const int32_t b = tavro::PlaceImageStamp(*book, image, 1, 300, 300, 400, 400);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        // One by its number, then the rest.
        EXPECT_EQ(tavro::WritePenFields(*book, b), 1);
        EXPECT_EQ(tavro::WritePenFields(*book, b), 0) << "already off";
        if (recording) book->m_undoStack->BeginGroup(1);
        EXPECT_EQ(tavro::WritePenFields(*book, 0), 1);
        if (recording) book->m_undoStack->EndGroup();
        CPageEditSession session(tavro::UpdateEditingOf(*book)->editor());
        EXPECT_TRUE(session.ListPenFields(1).empty());
        EXPECT_EQ(live(a), recording);
    }
    EXPECT_EQ(tavro::WritePenFields(*book, 0), 0) << "none left";
}

TEST_F(ImageObjectsReference, AStampedImageIsDrawnOnThePage) {
    REQUIRE_TOOL("qpdf", "mutool");
    std::unique_ptr<plat::Bitmap> red = plat::Bitmap::Create(4, 4, plat::PixelFormat24bppRGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) red->SetPixel(x, y, 0xFFFF0000);
    const int32_t image = tavro::AddImageFromBitmap(*book, *red);
    ASSERT_GT(image, 0);
    const int32_t placed = tavro::PlaceImageStamp(*book, image, 1, 300, 300, 400, 400);
    EXPECT_GT(placed, 0);
    EXPECT_EQ(book->m_modified.load(), 1);
    EXPECT_EQ(tavro::PlaceImageStamp(*book, 0, 1, 300, 300, 400, 400), 0);
    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(QpdfProblems(saved), "");
    // The stamp's middle is red at 72 dots per inch.
    const std::string png = dir.file("stamp.ppm");
    std::string out;
    RunTool(CommandLine({"mutool", "draw", "-q", "-r", "72", "-o", png, saved, "1"}) + " 2>&1", &out);
    std::string ppm;
    ASSERT_TRUE(ReadFileBytes(png, &ppm)) << out;
    // P6 header: "P6\n600 800\n255\n".
    const size_t header = ppm.find("255\n") + 4;
    const size_t at = header + (size_t(800 - 350) * 600 + 350) * 3;
    ASSERT_LT(at + 2, ppm.size());
    EXPECT_GT(uint8_t(ppm[at]), 200);
    EXPECT_LT(uint8_t(ppm[at + 1]), 60);
}

}  // namespace
