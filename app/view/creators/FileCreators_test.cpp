// The attachment and image stamp tools over a real book: what reaches the
// saved file (the attached bytes, the picture turned as its EXIF says),
// what a file the document cannot take leaves (no annotation, the error
// with its path), and the return to the hand.
#include "view/creators/FileCreators.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/engine/ExifJpeg.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/view/CreatorViewTest.h"

namespace {

using namespace tavro;

// A picture twice as wide as tall: its left half red, its right half blue.
std::string HalvesJpeg() {
    test::JpegSpec spec;
    spec.width = 32;
    spec.height = 16;
    std::vector<unsigned char> pixels;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            const unsigned char left = x < spec.width / 2 ? 255 : 0;
            pixels.insert(pixels.end(), {left, 0, static_cast<unsigned char>(255 - left)});
        }
    return test::EncodeJpeg(spec, pixels);
}

class FileCreators : public test::CreatorViewTest {
protected:
    void Make() { CreatorViewTest::Make(test::AnnotPages({{}}), kViewModeSinglePage); }
    void Answer(const std::string &path) { ui.prompt.answerFileDialog(plat::FileDialogResult{{path}, 0}); }
    void UseStamp() {
        view->TakeTool(std::make_unique<CToolAnnotStamp>(book.get(), window.get(), u"", false, u"", 0, 0, 0));
    }
    // The output of a reference tool.
    std::string Run(std::initializer_list<std::string_view> args) {
        std::string out;
        EXPECT_EQ(test::RunTool(test::CommandLine(args) + " 2>/dev/null", &out), 0);
        return out;
    }
    // Mostly red (1), mostly blue (2) or neither (0), over a part of a
    // 72 dpi rendering (page points, y upwards).
    static int Tint(const test::RgbImage &image, double x0, double y0, double x1, double y1) {
        int red = 0, blue = 0;
        for (int y = int(image.height - y1); y < int(image.height - y0); ++y)
            for (int x = int(x0); x < int(x1); ++x) {
                const uint8_t *p = image.at(x, y);
                red += p[0] > 180 && p[2] < 80;
                blue += p[2] > 180 && p[0] < 80;
            }
        return red > 4 * blue ? 1 : blue > 4 * red ? 2 : 0;
    }
};

using FileCreatorsReference = FileCreators;

TEST_F(FileCreatorsReference, AnAttachmentNamesItsFileAndHoldsItsBytes) {
    REQUIRE_TOOL("mutool", "qpdf");
    Make();
    const std::string bytes = "notes of the meeting\n\x01\x02 and some binary \xFF";
    const std::string path = dir.writeFile("sub folder/notes.txt", bytes);
    view->TakeTool(std::make_unique<CToolAnnotFileAttach>(book.get(), window.get()));
    Answer(path);
    Click(At(1, 100, 500));
    window->drain();
    ASSERT_EQ(manager()->GetCount(), 1);
    auto *file = dynamic_cast<CTavroFileAttachAnnot *>(Last());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFilePath(), u"notes.txt");
    EXPECT_EQ(view->toolId(), unsigned(kToolHand));
    EXPECT_EQ(UndoCount(), 1);
    ASSERT_NE(book->m_embeddedFiles, nullptr);

    const std::string saved = Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(test::QpdfProblems(saved), "");
    const std::string number = std::to_string(file->annotNumber);
    EXPECT_NE(Run({"mutool", "show", saved, number + "/FS/F"}).find("notes.txt"), std::string::npos);
    const std::string ef = Run({"mutool", "show", saved, number + "/FS/EF"});
    const size_t at = ef.find("/F ");
    ASSERT_NE(at, std::string::npos) << ef;
    const std::string stream = std::to_string(std::atoi(ef.c_str() + at + 3));
    EXPECT_EQ(Run({"qpdf", "--show-object=" + stream, "--filtered-stream-data", saved}), bytes);
}

TEST_F(FileCreators, AFileOrPictureTheDocumentCannotTakeMakesNothingAndSaysWhy) {
    Make();
    const std::string missing = dir.file("gone/notes.txt");
    view->TakeTool(std::make_unique<CToolAnnotFileAttach>(book.get(), window.get()));
    Answer(missing);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    Click(At(1, 100, 500));
    EXPECT_EQ(manager()->GetCount(), 0);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_NE(ui.prompt.messageBoxes().back().text.find(missing), std::string::npos);

    const std::string bad = dir.writeFile("bad.png", "not a picture at all");
    window->drain();
    UseStamp();
    Answer(bad);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    Drag(At(1, 100, 500), At(1, 200, 400));
    EXPECT_EQ(manager()->GetCount(), 0);
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 2u);
    EXPECT_NE(ui.prompt.messageBoxes().back().text.find(bad), std::string::npos);
    EXPECT_EQ(UndoCount(), 0);

    // A cancelled dialog makes nothing and keeps the tool.
    window->drain();
    UseStamp();
    ui.prompt.answerFileDialog(std::nullopt);
    Drag(At(1, 100, 500), At(1, 200, 400));
    window->drain();
    EXPECT_EQ(manager()->GetCount(), 0);
    EXPECT_EQ(view->toolId(), unsigned(kToolImage));
}

TEST_F(FileCreatorsReference, AJpgStampIsTurnedAsItsExifSaysAndAJpegIsNot) {
    REQUIRE_TOOL("mutool");
    Make();
    const std::string picture = test::WithExif(HalvesJpeg(), test::ExifSegment(6, false));
    struct Case {
        const char *name;
        int rotation;
    };
    for (const Case c : {Case{"photo.JPG", 90}, Case{"photo.jpeg", 0}}) {
        SCOPED_TRACE(c.name);
        UseStamp();
        Answer(dir.writeFile(c.name, picture));
        const int before = manager()->GetCount();
        Drag(At(1, 100, 600), At(1, 300, 400));
        window->drain();
        ASSERT_EQ(manager()->GetCount(), before + 1);
        auto *stamp = dynamic_cast<CTavroStampAnnot *>(Last());
        ASSERT_NE(stamp, nullptr);
        EXPECT_EQ(stamp->rotation, c.rotation);
        EXPECT_EQ(view->toolId(), unsigned(kToolHand));
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        test::RgbImage drawn;
        std::string error;
        ASSERT_TRUE(test::MutoolRenderRgb(saved, 1, 72, &drawn, &error)) << error;
        double r[4];
        std::copy(stamp->rect, stamp->rect + 4, r);
        const double mx = (r[0] + r[2]) / 2, my = (r[1] + r[3]) / 2;
        const int left = Tint(drawn, r[0], r[1], mx, r[3]), right = Tint(drawn, mx, r[1], r[2], r[3]);
        const int top = Tint(drawn, r[0], my, r[2], r[3]), bottom = Tint(drawn, r[0], r[1], r[2], my);
        if (c.rotation == 0) {
            // Red on the left, blue on the right, as the picture is.
            EXPECT_EQ(left, 1);
            EXPECT_EQ(right, 2);
        } else {
            // A quarter turn puts the halves above one another.
            EXPECT_NE(top, 0);
            EXPECT_NE(bottom, 0);
            EXPECT_NE(top, bottom);
            EXPECT_EQ(left, 0);
        }
        view->OnCmdMsg(kCmdUndo);
    }
}

}  // namespace
