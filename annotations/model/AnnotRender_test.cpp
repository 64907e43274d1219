// Drawing the models from their cached appearances: onto a white page
// against tavro-render of the same page, on a device context at each view
// rotation, NoZoom icons at two zooms, translucency and the pop-up snapshot.
#include <gtest/gtest.h>

#include "PngFile.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpGraphics.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/book/BookStandIns.h"

namespace {

using tavro::test::RgbImage;

// One annotation a page, none with an appearance stream: the book builds
// them as it draws.
const std::vector<std::string> kKinds = {
    "/Subtype /Square /Rect [100 500 300 700] /C [1 0 0] /IC [0 0 1] /BS << /W 6 >>",
    "/Subtype /Circle /Rect [100 100 400 300] /C [0 0.6 0] /BS << /W 4 >>",
    "/Subtype /Line /Rect [95 395 505 605] /L [100 400 500 600] /C [0 0 0] /BS << /W 5 >>",
    "/Subtype /Ink /Rect [50 50 350 350] /InkList [[60 60 200 300 340 80]] /C [0.5 0 0.5] /BS << /W 3 >>",
    "/Subtype /Highlight /Rect [100 600 400 640] /QuadPoints [100 640 400 640 100 600 400 600] /C [1 1 0]",
    "/Subtype /StrikeOut /Rect [100 300 400 330] /QuadPoints [100 330 400 330 100 300 400 300] /C [1 0 0]",
    "/Subtype /Polygon /Rect [200 200 500 500] /Vertices [200 200 500 250 350 500] /C [0 0 1] /IC [0.8 0.8 1]",
    "/Subtype /Redact /Rect [150 150 450 250] /IC [0 0 0] /OC [1 0 0]",
};

std::string KindPages(const std::vector<std::string> &kinds, const std::string &extraFlags = "") {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    const int n = int(kinds.size());
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (int i = 0; i < n; ++i) {
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + std::to_string(4 + 2 * i) +
                    " 0 R] >>");
        b.addObject("<< /Type /Annot " + kinds[size_t(i)] + extraFlags + " >>");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The model of each page's annotation, as the loader will make it.
std::unique_ptr<CTavroAnnotation> ModelFor(CTavroAnnotManager &m, const std::string &kind, int page) {
    static const std::pair<const char *, int> kTypes[] = {{"/Square", 6},  {"/Circle", 7},    {"/Line", 3},
                                                          {"/Ink", 8},     {"/Highlight", 1}, {"/StrikeOut", 9},
                                                          {"/Redact", 13}, {"/Text", 2}};
    std::unique_ptr<CTavroAnnotation> model;
    for (const auto &[name, type] : kTypes)
        if (kind.find(std::string("/Subtype ") + name + " ") != std::string::npos) model = m.CreateModel(type);
    if (!model) model = std::make_unique<CTavroAnnotation>();  // the plain model
    const size_t r = kind.find("/Rect [");
    sscanf(kind.c_str() + r, "/Rect [%lf %lf %lf %lf]", &model->rect[0], &model->rect[1], &model->rect[2],
           &model->rect[3]);
    model->SetShapeRect(model->rect[0], model->rect[1], model->rect[2], model->rect[3]);
    model->page = page;
    model->annotNumber = 4 + 2 * (page - 1);
    return model;
}

RgbImage ToRgb(plat::Bitmap *bitmap) {
    RgbImage out;
    out.width = bitmap->GetWidth();
    out.height = bitmap->GetHeight();
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 3);
    std::vector<plat::ARGB> row(static_cast<size_t>(out.width));
    for (int y = 0; y < out.height; ++y) {
        bitmap->readRow(y, 0, out.width, row.data());
        for (int x = 0; x < out.width; ++x) {
            const plat::ARGB p = row[size_t(x)];
            const int a = int(p >> 24);
            // Composited over white.
            const auto over = [&](int c) { return uint8_t((c * a + 255 * (255 - a)) / 255); };
            uint8_t *o = out.pixels.data() + (size_t(y) * out.width + x) * 3;
            o[0] = over(int(p >> 16 & 0xFF));
            o[1] = over(int(p >> 8 & 0xFF));
            o[2] = over(int(p & 0xFF));
        }
    }
    return out;
}

std::unique_ptr<plat::Bitmap> WhitePage(int w, int h) {
    std::unique_ptr<plat::Bitmap> b = plat::Bitmap::Create(w, h, plat::PixelFormat32bppARGB);
    plat::Graphics::FromImage(b.get())->Clear(0xFFFFFFFF);
    return b;
}

class AnnotRenderTest : public tavro::test::BookEngineTest {
protected:
    void Open(const std::string &bytes) {
        path = dir.writeFile("kinds.pdf", bytes);
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
    }
    void SetResolution(double dpi) { book->m_renderer->m_resolution = dpi; }

    tavro::test::ScopedBookStandIns standIns;
    tavro::test::TempDir dir;
    std::string path;
};

TEST_F(AnnotRenderTest, EveryKindOnAWhitePageAsTavroRenderDrawsIt) {
    // 24 dpi screens make both resolutions whole zoom percentages.
    tavro::ViewSettings().DeviceResolution = 24;
    Open(KindPages(kKinds));
    CTavroAnnotManager manager;
    for (int dpi : {72, 150}) {
        SetResolution(dpi);
        for (size_t i = 0; i < kKinds.size(); ++i) {
            const int page = int(i) + 1;
            std::unique_ptr<CTavroAnnotation> model = ModelFor(manager, kKinds[i], page);
            const int w = int(600 * dpi / 72.0 + 0.5), h = int(800 * dpi / 72.0 + 0.5);
            std::unique_ptr<plat::Bitmap> image = WhitePage(w, h);
            model->RenderToImage(book.get(), image.get());
            const std::string png = dir.file("theirs.png");
            std::string out;
            ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({TAVRO_RENDER_PATH, "-r", std::to_string(dpi), "-p",
                                                                     std::to_string(page), "-o", png, path}) +
                                               " 2>&1",
                                           &out),
                      0)
                << out;
            tavro::PngImage theirsPng;
            ASSERT_TRUE(tavro::ReadPngRgb(png, &theirsPng));
            RgbImage theirs{theirsPng.width, theirsPng.height, theirsPng.pixels};
            tavro::test::ImageTolerance tolerance;
            tolerance.meanLimit = 1.5;
            tolerance.outlierShare = 0.01;
            const auto result =
                tavro::test::CompareWithReference(ToRgb(image.get()), theirs, tolerance,
                                                  "annot-model-" + std::to_string(page) + "-" + std::to_string(dpi));
            EXPECT_TRUE(result.ok) << kKinds[i] << " at " << dpi << " dpi: " << result.message;
        }
    }
}

// Models as the loader makes them from the page: a box inset by its border,
// a line's ends, ink strokes and a note's icon lie inside the annotation's
// rectangle, and each model's picture fills that rectangle as the page
// draws the annotation, under an offset crop box too.
TEST_F(AnnotRenderTest, LoadedModelsDrawWhereThePageDrawsThem) {
    const std::vector<std::string> kinds = {
        "/Subtype /Square /Rect [100 500 300 700] /C [1 0 0] /BS << /W 8 >>",
        "/Subtype /Circle /Rect [100 100 400 300] /C [0 0.6 0] /BS << /W 6 >>",
        "/Subtype /Line /Rect [90 390 510 610] /L [100 400 500 600] /C [0 0 0] /BS << /W 5 >>",
        "/Subtype /Ink /Rect [50 50 350 350] /InkList [[60 60 200 300 340 80]] /C [0.5 0 0.5] /BS << /W 3 >>",
        "/Subtype /Text /Rect [250 400 270 420] /C [1 1 0] /Name /Comment",
    };
    for (const char *crop : {"", " /CropBox [40 40 560 760]"}) {
        SCOPED_TRACE(*crop ? "offset crop box" : "media box");
        tavro::test::PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        std::string kids;
        for (size_t i = 0; i < kinds.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
        b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kinds.size()) + " >>");
        for (size_t i = 0; i < kinds.size(); ++i) {
            b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800]" + std::string(crop) + " /Annots [" +
                        std::to_string(4 + 2 * i) + " 0 R] >>");
            b.addObject("<< /Type /Annot " + kinds[i] + " >>");
        }
        b.setTrailer("Root", "1 0 R");
        const std::string pdf = dir.writeFile("loaded.pdf", b.build());
        for (size_t i = 0; i < kinds.size(); ++i) {
            const std::string page = std::to_string(i + 1), ours = dir.file("ours.png"), theirs = dir.file("page.png");
            std::string out;
            ASSERT_EQ(
                tavro::test::RunTool(
                    tavro::test::CommandLine({TAVRO_ANNOT_PATH, pdf, "--draw", page, "-r", "72", "-o", ours}) + " 2>&1",
                    &out),
                0)
                << out;
            ASSERT_EQ(
                tavro::test::RunTool(
                    tavro::test::CommandLine({TAVRO_RENDER_PATH, "-r", "72", "-p", page, "-o", theirs, pdf}) + " 2>&1",
                    &out),
                0)
                << out;
            tavro::PngImage a, c;
            ASSERT_TRUE(tavro::ReadPngRgb(ours, &a));
            ASSERT_TRUE(tavro::ReadPngRgb(theirs, &c));
            tavro::test::ImageTolerance tolerance;
            tolerance.meanLimit = 1.5;
            tolerance.outlierShare = 0.01;
            const auto result = tavro::test::CompareWithReference(RgbImage{a.width, a.height, a.pixels},
                                                                  RgbImage{c.width, c.height, c.pixels}, tolerance,
                                                                  "annot-loaded-" + page);
            EXPECT_TRUE(result.ok) << kinds[i] << ": " << result.message;
        }
    }
}

TEST_F(AnnotRenderTest, DeviceContextsAtEveryViewRotation) {
    Open(KindPages({kKinds[0]}));
    SetResolution(72);
    CTavroAnnotManager manager;
    std::unique_ptr<CTavroAnnotation> square = ModelFor(manager, kKinds[0], 1);
    // The interior (blue) of the square at page (200, 600); the page is
    // 600 x 800 at 72 dpi.
    struct Case {
        int rotation, w, h, x, y;
    };
    for (const Case &c : {Case{0, 600, 800, 200, 200}, Case{90, 800, 600, 600, 200}, Case{180, 600, 800, 400, 600},
                          Case{270, 800, 600, 200, 400}}) {
        std::unique_ptr<plat::Bitmap> target = WhitePage(c.w, c.h);
        std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(target.get());
        tavro::AnnotDC dc{g.get(), nullptr};
        const plat::ui::Rect pageRect{0, 0, c.w, c.h};
        square->DrawOnDC(book.get(), &dc, &pageRect, c.rotation, false);
        g.reset();
        plat::ARGB p = 0;
        target->GetPixel(c.x, c.y, &p);
        EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu) << c.rotation;
        target->GetPixel(5, 5, &p);
        EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << c.rotation;
    }
}

TEST_F(AnnotRenderTest, TranslucencyAndThePopupSnapshot) {
    Open(KindPages({kKinds[0]}));
    SetResolution(72);
    CTavroAnnotManager manager;
    std::unique_ptr<CTavroAnnotation> square = ModelFor(manager, kKinds[0], 1);
    square->opacity = 50;
    std::unique_ptr<plat::Bitmap> image = WhitePage(600, 800);
    square->RenderToImage(book.get(), image.get());
    plat::ARGB p = 0;
    image->GetPixel(200, 200, &p);  // blue at half over white
    EXPECT_NEAR(int(p >> 16 & 0xFF), 128, 2);
    EXPECT_NEAR(int(p & 0xFF), 255, 1);
    square->opacity = 0;
    std::unique_ptr<plat::Bitmap> none = WhitePage(600, 800);
    square->RenderToImage(book.get(), none.get());
    none->GetPixel(200, 200, &p);
    EXPECT_EQ(p, 0xFFFFFFFFu);

    std::unique_ptr<plat::Bitmap> snapshot = plat::Bitmap::Create(40, 30, plat::PixelFormat32bppARGB);
    plat::Graphics::FromImage(snapshot.get())->Clear(0xFFFF0000);
    square->SetPopupBitmap(std::move(snapshot));
    square->popupX = 300;
    square->popupY = 400;
    square->popupWidth = 40;
    square->popupHeight = 30;
    std::unique_ptr<plat::Bitmap> target = WhitePage(600, 800);
    std::unique_ptr<plat::Graphics> g = plat::Graphics::FromImage(target.get());
    tavro::AnnotDC dc{g.get(), nullptr};
    const plat::ui::Rect pageRect{0, 0, 600, 800};
    square->DrawPopupSnapshot(book.get(), &dc, &pageRect, 0);
    g.reset();
    target->GetPixel(320, 415, &p);  // red at 0.8 over white
    EXPECT_NEAR(int(p >> 16 & 0xFF), 255, 1);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 51, 2);
    target->GetPixel(345, 415, &p);
    EXPECT_EQ(p, 0xFFFFFFFFu);
}

TEST_F(AnnotRenderTest, NoZoomIconsKeepTheirSize) {
    const std::string note = "/Subtype /Text /Rect [100 600 124 624] /Name /Note /C [1 1 0]";
    Open(KindPages({note}, " /F 28"));  // Print, NoZoom, NoRotate
    CTavroAnnotManager manager;
    std::unique_ptr<CTavroAnnotation> model = ModelFor(manager, note, 1);
    model->flags = 4 | 8 | 16;
    auto *sticky = static_cast<CTavroStickyNoteAnnot *>(model.get());
    sticky->noteX = 100;
    sticky->noteY = 624;
    sticky->iconWidth = sticky->iconHeight = 24;
    // The icon's painted box at zoom 100 and 200: the same size in pixels.
    std::vector<int> widths;
    for (double dpi : {96.0, 192.0}) {
        SetResolution(dpi);
        model->DropCachedImage(book.get());
        const int w = int(600 * dpi / 72 + 0.5), h = int(800 * dpi / 72 + 0.5);
        std::unique_ptr<plat::Bitmap> image = WhitePage(w, h);
        model->RenderToImage(book.get(), image.get());
        int left = w, right = -1;
        std::vector<plat::ARGB> row(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            image->readRow(y, 0, w, row.data());
            for (int x = 0; x < w; ++x)
                if ((row[size_t(x)] & 0xFFFFFF) != 0xFFFFFF) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        ASSERT_GE(right, left) << dpi;
        widths.push_back(right - left + 1);
    }
    EXPECT_NEAR(widths[0], widths[1], 2);
    EXPECT_LE(widths[0], 32);
}

}  // namespace
