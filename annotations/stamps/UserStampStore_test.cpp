#include "annotations/stamps/UserStampStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdlib>
#include <functional>

#include "PngFile.h"
#include "annotations/stamps/ImageConverter.h"
#include "base/Utf16.h"
#include "core/DynString.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/NumberedPages.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "writer/Encoders.h"
#include "writer/XBuffer.h"

namespace tavro::test {
namespace {

constexpr int kW = 8, kH = 6;
// The colour of every image made here.
constexpr uint8_t kR = 200, kG = 40, kB = 90;

std::string Jpeg() {
    XBuffer buffer;
    buffer.InitMemory(4096, 4096);
    CDCTEncoder encoder(std::make_unique<CXBufferWriter>(&buffer), kW, kH, 95, 3);
    encoder.Begin();
    std::vector<uint8_t> row;
    for (int x = 0; x < kW; ++x) row.insert(row.end(), {kR, kG, kB});
    for (int y = 0; y < kH; ++y) encoder.Put(row.data(), int(row.size()));
    encoder.End();
    return std::string(reinterpret_cast<const char *>(buffer.getData()), size_t(buffer.getLength()));
}

void Put32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}

// A 24-bit BMP at 144 dots per inch (5669 per metre).
std::string Bmp() {
    const int rowBytes = (kW * 3 + 3) & ~3;
    std::string s = "BM";
    Put32(s, uint32_t(54 + rowBytes * kH));
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, kW);
    Put32(s, kH);
    s += std::string("\x01\x00\x18\x00", 4);
    Put32(s, 0);
    Put32(s, uint32_t(rowBytes * kH));
    Put32(s, 5669);
    Put32(s, 5669);
    Put32(s, 0);
    Put32(s, 0);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) s += std::string{char(kB), char(kG), char(kR)};
        s += std::string(size_t(rowBytes - kW * 3), '\0');
    }
    return s;
}

// A 1 x 1 GIF of the colour (a two-entry palette, the pixel index 0).
std::string Gif() {
    std::string s = "GIF89a";
    s += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
    s += std::string{char(kR), char(kG), char(kB), 0, 0, 0};
    s += std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 16);
    return s;
}

bool WriteTiff(const std::string &path) {
    TIFF *t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kH);
    std::vector<uint8_t> row;
    for (int x = 0; x < kW; ++x) row.insert(row.end(), {kR, kG, kB});
    bool ok = true;
    for (int y = 0; y < kH; ++y) ok = ok && TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
    TIFFClose(t);
    return ok;
}

std::unique_ptr<EngineDocument> Open(const std::string &path) {
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    return doc->isOk() ? std::move(doc) : nullptr;
}

TEST(ImageConverterReference, ImagesBecomeOnePagePdfs) {
    REQUIRE_TOOL("qpdf", "mutool");
    TempDir dir;
    const std::string jpeg = Jpeg();
    struct Case {
        const char *name;
        std::function<bool(const std::string &)> make;
        double width, height;  // of the page
        int tolerance;
    } cases[] = {
        {"a.jpg", [&](const std::string &p) { return dir.writeFile("a.jpg", jpeg) == p; }, kW, kH, 12},
        {"a.png",
         [&](const std::string &p) {
             PngImage png;
             png.width = kW;
             png.height = kH;
             png.channels = 4;
             for (int i = 0; i < kW * kH; ++i) png.pixels.insert(png.pixels.end(), {kR, kG, kB, 255});
             // One transparent pixel gives the page a soft mask.
             png.pixels[3] = 0;
             return WritePng(p, png);
         },
         kW, kH, 0},
        {"a.gif", [&](const std::string &p) { return dir.writeFile("a.gif", Gif()) == p; }, 1, 1, 0},
        {"a.bmp", [&](const std::string &p) { return dir.writeFile("a.bmp", Bmp()) == p; }, kW / 2.0, kH / 2.0, 0},
        {"a.tif", [&](const std::string &p) { return WriteTiff(p); }, kW, kH, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = dir.file(c.name), out = dir.file(std::string(c.name) + ".pdf");
        ASSERT_TRUE(c.make(image));
        ASSERT_EQ(RunImageConverter(image.c_str(), out.c_str()), 1);
        EXPECT_EQ(QpdfProblems(out), "");
        auto doc = Open(out);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->getPageCount(), 1);
        const double *box = doc->getPage(1)->getMediaBox();
        EXPECT_NEAR(box[2] - box[0], c.width, 0.01);
        EXPECT_NEAR(box[3] - box[1], c.height, 0.01);
        if (std::string(c.name) == "a.jpg") {
            std::string bytes;
            ASSERT_TRUE(ReadFileBytes(out, &bytes));
            EXPECT_NE(bytes.find(jpeg), std::string::npos) << "the JPEG data is kept";
        }
        RgbImage page;
        std::string error;
        // At 288 dpi even the one-pixel GIF covers pixels of its own.
        ASSERT_TRUE(MutoolRenderRgb(out, 1, 288, &page, &error)) << error;
        const int x = page.width / 2, y = page.height / 2;
        const uint8_t *px = &page.pixels[(size_t(y) * page.width + x) * 3];
        EXPECT_NEAR(px[0], kR, c.tolerance + 2);
        EXPECT_NEAR(px[1], kG, c.tolerance + 2);
        EXPECT_NEAR(px[2], kB, c.tolerance + 2);
    }
    const std::string damaged = dir.writeFile("bad.jpg", jpeg.substr(0, 40)), out = dir.file("bad.pdf");
    EXPECT_EQ(RunImageConverter(damaged.c_str(), out.c_str()), 0);
    EXPECT_EQ(RunImageConverter(dir.writeFile("text.png", "not an image").c_str(), out.c_str()), 0);
    struct stat st;
    EXPECT_NE(stat(out.c_str(), &st), 0) << "no file is left";
}

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char *nameA, const char *value) : name(nameA) {
        const char *old = getenv(nameA);
        had = old != nullptr;
        if (had) before = old;
        if (value)
            setenv(nameA, value, 1);
        else
            unsetenv(nameA);
    }
    ~ScopedEnv() {
        if (had)
            setenv(name, before.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char *name;
    bool had = false;
    std::string before;
};

TEST(UserStampStore, StorePathsFollowTheDataFolder) {
    TempDir dir;
    {
        ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
        const std::string index = GetUserStampPath(1);
        EXPECT_EQ(index, dir.path() + "/TavroReader/Tavro Reader3.0/Stamp/UStamp.xml");
        EXPECT_EQ(GetUserStampPath(0), dir.path() + "/TavroReader/Tavro Reader3.0/Stamp/UStamp.pdf");
        struct stat st;
        ASSERT_EQ(stat((dir.path() + "/TavroReader/Tavro Reader3.0/Stamp").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", dir.path().c_str());
        EXPECT_EQ(GetUserStampPath(1), dir.path() + "/.local/share/TavroReader/Tavro Reader3.0/Stamp/UStamp.xml");
    }
    ScopedEnv xdg("XDG_DATA_HOME", "relative");
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(GetUserStampPath(1), "");
}

int PageCount(const std::string &path) {
    auto doc = Open(path);
    return doc ? doc->getPageCount() : -1;
}

std::string Names(const UserStampStore &store) {
    std::string s;
    for (const StampRecord &r : store.records()) s += plat::Utf16ToUtf8(r.name) + ":" + plat::Utf16ToUtf8(r.page) + " ";
    return s;
}

TEST(UserStampStoreReference, AddsRenamesMovesAndDeletes) {
    REQUIRE_TOOL("xmllint");
    TempDir dir;
    const std::string source = dir.writeFile("five.pdf", NumberedPages(5));
    UserStampStore store(dir.path());
    EXPECT_EQ(store.Load(), UserStampStore::State::Empty);
    ASSERT_TRUE(store.AddFromPdf(source, 3, u"Third")) << store.lastError();
    EXPECT_EQ(PageCount(store.pdfPath()), 1) << "a one-page store";
    EXPECT_EQ(Names(store), "Third:1 ");
    ASSERT_TRUE(store.AddFromPdf(source, 5, u"Fifth")) << store.lastError();
    EXPECT_EQ(PageCount(store.pdfPath()), 2);
    EXPECT_EQ(Names(store), "Third:1 Fifth:2 ");
    std::string log;
    EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", store.indexPath()}) + " 2>&1", &log), 0) << log;
    EXPECT_TRUE(store.MoveTop(0));
    EXPECT_TRUE(store.MoveBottom(1));
    EXPECT_EQ(Names(store), "Third:1 Fifth:2 ") << "already first, already last";
    EXPECT_TRUE(store.MoveTop(1));
    EXPECT_EQ(Names(store), "Fifth:2 Third:1 ");
    EXPECT_FALSE(store.Rename(0, u""));
    EXPECT_EQ(store.lastError(), "The name of the stamp was not entered.");
    EXPECT_TRUE(store.Rename(0, u"Fünfte"));
    // What a new instance reads back: the same list in the new order.
    UserStampStore again(dir.path());
    ASSERT_EQ(again.Load(), UserStampStore::State::Open);
    EXPECT_EQ(Names(again), "Fünfte:2 Third:1 ");
    EXPECT_EQ(plat::Utf16ToUtf8(again.records()[0].file), source);
    ASSERT_TRUE(again.Delete(1));
    EXPECT_EQ(PageCount(again.pdfPath()), 2) << "deleting never changes the PDF";
    EXPECT_EQ(Names(again), "Fünfte:2 ");
    ASSERT_TRUE(again.Delete(0));
    struct stat st;
    EXPECT_NE(stat(again.pdfPath().c_str(), &st), 0);
    EXPECT_NE(stat(again.indexPath().c_str(), &st), 0);
    EXPECT_EQ(again.state(), UserStampStore::State::Empty);
    ASSERT_TRUE(again.AddFromPdf(source, 1, u"New")) << "a new store";
    EXPECT_EQ(Names(again), "New:1 ");
}

TEST(UserStampStore, AnUnreadableIndexKeepsTheStampPdf) {
    TempDir dir;
    const std::string source = dir.writeFile("two.pdf", NumberedPages(2));
    {
        UserStampStore store(dir.path());
        store.Load();
        ASSERT_TRUE(store.AddFromPdf(source, 1, u"One"));
    }
    dir.writeFile("UStamp.xml", "<stamps><stamp name=");
    std::string before;
    ASSERT_TRUE(ReadFileBytes(dir.file("UStamp.pdf"), &before));
    UserStampStore store(dir.path());
    EXPECT_EQ(store.Load(), UserStampStore::State::Unreadable);
    EXPECT_NE(store.lastError(), "");
    EXPECT_FALSE(store.AddFromPdf(source, 2, u"Two"));
    std::string after;
    ASSERT_TRUE(ReadFileBytes(dir.file("UStamp.pdf"), &after));
    EXPECT_EQ(after, before) << "every stamp is still there";
}

TEST(UserStampStore, ImageStampsRecordTheImage) {
    TempDir dir;
    const std::string image = dir.writeFile("stamp.bmp", Bmp());
    UserStampStore store(dir.path());
    store.Load();
    ASSERT_TRUE(store.AddFromImage(image, u"Picture")) << store.lastError();
    EXPECT_EQ(plat::Utf16ToUtf8(store.records()[0].file), image);
    EXPECT_EQ(PageCount(store.pdfPath()), 1);
    const std::string damaged = dir.writeFile("bad.bmp", "BM broken");
    EXPECT_FALSE(store.AddFromImage(damaged, u"Broken"));
    EXPECT_EQ(store.lastError(), "Unable to save the image.");
    EXPECT_EQ(store.records().size(), 1u);
}

TEST(UserStampStore, TheToolAddsStampsAndConvertsImages) {
    TempDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
    const std::string source = dir.writeFile("five.pdf", NumberedPages(5));
    const std::string tool = CommandLine({TAVRO_ANNOT_PATH});
    std::string out;
    ASSERT_EQ(RunTool(tool + " " + CommandLine({"--stamp-add", source, "2", "Zwei"}) + " 2>&1", &out), 0) << out;
    EXPECT_EQ(out, "1\tZwei\t" + source + "\n");
    ASSERT_EQ(RunTool(tool + " --stamp-list 2>&1", &out), 0) << out;
    EXPECT_EQ(out, "1\tZwei\t" + source + "\n");
    const std::string image = dir.writeFile("a.bmp", Bmp()), pdf = dir.file("a.pdf");
    ASSERT_EQ(RunTool(tool + " " + CommandLine({"--image-to-pdf", image, pdf}) + " 2>&1", &out), 0) << out;
    EXPECT_EQ(PageCount(pdf), 1);
    const std::string bad = dir.writeFile("bad.gif", "GIF89a");
    EXPECT_EQ(RunTool(tool + " " + CommandLine({"--image-to-pdf", bad, pdf}) + " 2>&1", &out), 1);
    EXPECT_NE(out.find("Unable to save the image."), std::string::npos) << out;
}

}  // namespace
}  // namespace tavro::test
