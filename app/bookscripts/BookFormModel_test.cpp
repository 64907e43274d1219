// The book's form model on a book that paints: a value or a button picture
// written through it shows in the next paint, not the page picture cached
// before.
// g++ 12 takes the scripted prompt answers (a std::variant) for uninitialised
// when it inlines them; a false alarm of the compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "bookscripts/BookFormModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PngFile.h"
#include "book/BookLayout.h"
#include "book/BookPaint.h"
#include "book/UndoStack.h"
#include "bookscripts/BookFieldImage.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/FormBook.h"

namespace {

using namespace tavro::test;

class FormModelPaint : public FormBookTest {
protected:
    void SetUp() override {
        FormBookTest::SetUp();
        book->m_viewMode = tavro::kViewModeSinglePage;
        book->InitPageRange(book->m_bookView.get(), 1);
        book->SetZoom(100);
        pixels.assign(size_t(kWidth) * kHeight, 0);
        buffer = {reinterpret_cast<uint8_t *>(pixels.data()), kWidth, kHeight, kWidth * 4};
        book->m_bookView->LendPixels(buffer);
        book->LayoutPages(book->m_bookView.get());
    }
    // The window's pixels inside the page rectangle of page 1, once the
    // page's picture is rendered.
    std::vector<uint32_t> Shown(const double *pageRect) {
        tavro::PaintBookWindow(*book, buffer);
        book->WaitRenderJobs();
        tavro::PaintBookWindow(*book, buffer);
        const plat::ui::Rect r = book->PageRectToDevice(1, pageRect).normalized();
        std::vector<uint32_t> out;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x)
                out.push_back(pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF);
        return out;
    }

    static constexpr int kWidth = 800, kHeight = 600;
    std::vector<uint32_t> pixels;
    tavro::PixelBuffer buffer;
};

TEST_F(FormModelPaint, AWrittenValueRepaintsItsWidget) {
    // The text field "name" of the form fixture, on page 1.
    const double widget[4] = {10, 220, 110, 240};
    const std::vector<uint32_t> before = Shown(widget);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(book->m_formModel->SetFieldValue(Field(u"name"), u"WWWWWWWWWWWW"), 1);
    const std::vector<uint32_t> after = Shown(widget);
    EXPECT_TRUE(after != before) << "the widget still shows its old picture";
    // Written again with the same text: nothing to repaint.
    EXPECT_EQ(book->m_formModel->SetFieldValue(Field(u"name"), u"WWWWWWWWWWWW"), 0);
    EXPECT_EQ(tavro::FlushFormChanges(*book), 0);
    EXPECT_EQ(Shown(widget), after);
}

}  // namespace

namespace {

TEST_F(FormModelPaint, AChosenButtonPictureShowsAndLeavesWithItsUndo) {
    // The push button "go" of the form fixture, on page 1.
    const double button[4] = {10, 40, 60, 60};
    tavro::PngImage png;
    png.width = 40;
    png.height = 30;
    png.channels = 3;
    png.pixels.assign(size_t(png.width * png.height * 3), 30);
    const std::string image = dir.file("dark.png");
    ASSERT_TRUE(tavro::WritePng(image, png));
    const std::vector<uint32_t> before = Shown(button);
    ASSERT_FALSE(before.empty());
    ui.prompt.answerFileDialog(plat::FileDialogResult{{image}, 0});
    ASSERT_EQ(tavro::SelectFieldImage(*book, Field(u"go"), 0), 1);
    const std::vector<uint32_t> chosen = Shown(button);
    EXPECT_TRUE(chosen != before) << "the button still shows its old picture";
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_TRUE(Shown(button) != chosen) << "the undone picture still shows";
}

// A one-page document whose signature field (a widget of its own, or a kid
// under a parent that holds /FT /Sig) has the value given.
std::string SignatureDocument(bool kid, const std::string &value) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /SigFlags 3 >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [") + (kid ? "6" : "5") +
                      " 0 R] >>");
    b.addObjectAt(4, 0,
                  "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Name (Jane Doe) "
                  "/M (D:20240101120000Z) /Contents <00> /ByteRange [0 0 0 0] >>");
    const std::string widget = "/Type /Annot /Subtype /Widget /Rect [72 600 272 650] /P 3 0 R /F 4";
    if (kid) {
        b.addObjectAt(5, 0, "<< /FT /Sig /T (Signature1) /Kids [6 0 R] " + value + " >>");
        b.addObjectAt(6, 0, "<< " + widget + " /Parent 5 0 R >>");
    } else {
        b.addObjectAt(5, 0, "<< " + widget + " /FT /Sig /T (Signature1) " + value + " >>");
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// A document signed by a field's value is opened read-only, whether the
// field is a widget or a parent of one, and when the file is encrypted the
// check runs on the decrypted fields; an empty signature field locks nothing.
// Encrypts with qpdf.
class SignedBookReference : public FormBookTest {};

TEST_F(SignedBookReference, ASignedSignatureFieldLocksTheBookEncryptedOrNot) {
    REQUIRE_TOOL("qpdf");
    for (bool kid : {false, true}) {
        for (const char *value : {"/V 4 0 R", ""}) {
            const std::string plain = SignatureDocument(kid, value);
            const std::string encrypted = QpdfEncrypted(dir.path(), plain, {"256"});
            ASSERT_FALSE(encrypted.empty());
            for (const std::string *bytes : {&plain, &encrypted}) {
                SCOPED_TRACE(std::string(kid ? "kid widget, " : "own widget, ") + (*value ? "signed" : "unsigned") +
                             (bytes == &plain ? "" : ", encrypted"));
                book.reset();
                book = std::make_unique<CPDFBook>(kEditorBookName);
                ASSERT_EQ(book->OpenFile(dir.writeFile("sig.pdf", *bytes)), 1);
                EXPECT_EQ(book->m_locked, *value ? 1 : 0);
                EXPECT_EQ(book->HasSignedFields(), *value != 0);
                EXPECT_EQ(book->CanModify(), *value == 0);
            }
        }
    }
}

}  // namespace
