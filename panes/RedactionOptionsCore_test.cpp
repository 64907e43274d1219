// The redaction options: the scan's rows on small documents and two corpus
// files, the check boxes, the confirmation, and Apply with every row
// checked leaving nothing of a secret word in the saved file.
#include "panes/RedactionOptionsCore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "annotations/model/CTavroAnnotation.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "bookscripts/BookPageEdits.h"
#include "panes/AnnotLabels.h"
#include "panes/BlackmarkPaneCore.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/panes/SecretDocument.h"
#include "support/ui/TestUi.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

class QuietHost : public RedactionOptionsHost {
public:
    void setStatus(const std::u16string &text) override { status = plat::Utf16ToUtf8(text); }
    void showScanning(bool s) override { scanning = s; }
    void treeReset() override {}
    void rowChanged(int, size_t) override { ++changes; }
    std::string status;
    bool scanning = false;
    int changes = 0;
};

class SearchHost : public BlackmarkPaneHost {
public:
    void setStatus(const std::u16string &) override {}
    void showSearching(bool) override {}
    void rowsAppended(int, int) override {}
    void rowsCleared() override {}
    int textWidth(const std::u16string &text) override { return int(text.size()); }
};

class RedactionOptions : public test::AnnotModelBookTest {
protected:
    RedactionOptions() {
        BookServiceFactory f = GetBookServiceFactory();
        f.saveCompacted = SaveCompactedDocument;
        SetBookServiceFactory(f);
    }
    void Scan() {
        options = std::make_unique<RedactionOptionsCore>(&host, book.get());
        options->FindHiddenData();
        ui.timers.advance(std::chrono::seconds(1));
        ASSERT_FALSE(options->scanning());
    }
    void ReleaseBooks() override {
        options.reset();
        test::AnnotModelBookTest::ReleaseBooks();
    }
    std::string Dump() const { return options->Dump(); }

    plat::test::TestUi ui;
    QuietHost host;
    std::unique_ptr<RedactionOptionsCore> options;
};

std::string Page(const std::string &extra = "") {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + extra + " >>";
}

TEST_F(RedactionOptions, AnEmptyDocumentShowsEveryDocumentRowGreyed) {
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{}})));
    Scan();
    EXPECT_EQ(Dump(), "Document [3]\n"
                      "\tMetadata: No [3]\n"
                      "\tResource Metadata: 0 [3]\n"
                      "\tDocument Information: No [3]\n"
                      "\tEmbedded Files: 0 [3]\n"
                      "\tForm Fields: 0 [3]\n"
                      "\tPage Thumbnail Image: 0 [3]\n"
                      "Page Contents [3]\n"
                      "\tInvisible Objects: 0 Pages [3]\n"
                      "\tHidden Layers: 0 Pages [3]\n"
                      "\tImages: 0 Pages [3]\n"
                      "Annotations [3]\n"
                      "\tFile Attachments: 0 Pages [3]\n"
                      "\tForm Fields: 0 Pages [3]\n"
                      "\tMarkup: 0 Pages [3]\n"
                      "\tLink Or Multimedia: 0 Pages [3]\n");
    EXPECT_EQ(host.status, "Completed - found on 1 pages");
}

TEST_F(RedactionOptions, FindingsOfMetadataAttachmentsSharedImagesAndMarks) {
    test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /Names << /EmbeddedFiles << /Names [(a) 8 0 R (b) "
                "9 0 R] >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    const std::string image = "/Resources << /XObject << /Im 7 0 R >> >> /Contents 10 0 R";
    b.addObject(Page(image + " /Thumb 7 0 R"));
    b.addObject(Page(image));
    b.addObject(Page(image + " /Annots [11 0 R]"));
    b.addStream("/Type /Metadata /Subtype /XML", "<x>meta</x>");
    b.addStream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Metadata 12 0 R",
                std::string(1, '\x80'));
    b.addObject("<< /Type /Filespec /F (a) /EF << /F 13 0 R >> >>");
    b.addObject("<< /Type /Filespec /F (b) /EF << /F 13 0 R >> >>");
    b.addStream("", "q 20 0 0 20 10 10 cm /Im Do Q");
    b.addObject("<< /Type /Annot /Subtype /Redact /Rect [10 10 50 50] /NM (m1) >>");
    b.addStream("/Type /Metadata /Subtype /XML", "<x>image</x>");
    b.addStream("/Type /EmbeddedFile", "data");
    b.setTrailer("Root", "1 0 R");
    ASSERT_TRUE(OpenBytes(b.build()));
    Scan();
    EXPECT_EQ(Dump(), "Document [3]\n"
                      "\tMetadata: Yes [1]\n"
                      "\tResource Metadata: 1 [1]\n"
                      "\tDocument Information: No [3]\n"
                      "\tEmbedded Files: 2 [2]\n"
                      "\tForm Fields: 0 [3]\n"
                      "\tPage Thumbnail Image: 1 [2]\n"
                      "\t\tPage 1\n"
                      "Page Contents [3]\n"
                      "\tInvisible Objects: 0 Pages [3]\n"
                      "\tHidden Layers: 0 Pages [3]\n"
                      "\tImages: 3 Pages [3]\n"
                      "\t\tPage 1\n\t\tPage 2\n\t\tPage 3\n"
                      "Annotations [3]\n"
                      "\tFile Attachments: 0 Pages [3]\n"
                      "\tForm Fields: 0 Pages [3]\n"
                      "\tMarkup: 1 Pages [1]\n"
                      "\t\tPage 3\n"
                      "\tLink Or Multimedia: 0 Pages [3]\n");
    // Boxes: keep and remove swap; a greyed row stays as it is.
    options->Toggle(kOptImages);
    EXPECT_EQ(options->row(kOptImages).state, kOptGreyed);
    options->Toggle(kOptMetadata);
    EXPECT_TRUE(options->rowChecked(kOptMetadata));
    options->Toggle(kOptMetadata);
    EXPECT_EQ(options->row(kOptMetadata).state, kOptKeep);
    options->ShowPage(3);
    EXPECT_EQ(book->m_currentPage, 3);
}

TEST_F(RedactionOptions, NoKeepsTheDocumentAndYesEmptiesTheUndoStack) {
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{}, {}})));
    book->CreateUndoStack();
    Scan();
    book->m_undoStack->BeginGroup(1);
    book->m_undoStack->EndGroup();
    ui.prompt.answerMessageBox(plat::Answer::No);
    EXPECT_FALSE(options->Apply());
    EXPECT_EQ(book->m_modified, 0);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    EXPECT_TRUE(options->Apply());
    EXPECT_EQ(book->m_undoStack->GetCount(), 0);
    EXPECT_EQ(ui.prompt.messageBoxes().back().caption, "Apply Redaction");
}

class RedactionOptionsCorpus : public RedactionOptions {};

TEST_F(RedactionOptionsCorpus, MetadataAndAnAttachmentOfOtherProgramsFiles) {
    REQUIRE_CORPUS();
    const std::string folder = test::CorpusFolder() + "/py-pdf-sample-files/";
    ASSERT_TRUE(Open(folder + "020-xmp_output_with_metadata_pymupdf.pdf"));
    Scan();
    EXPECT_EQ(options->row(kOptMetadata).state, kOptKeep);
    EXPECT_EQ(plat::Utf16ToUtf8(options->row(kOptMetadata).text), "Metadata: Yes");
    ASSERT_TRUE(Open(folder + "025-attachment_with-attachment.pdf"));
    Scan();
    EXPECT_EQ(options->row(kOptEmbeddedFiles).count, 1);
    EXPECT_TRUE(options->rowChecked(kOptEmbeddedFiles));
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Occurrences(const std::string &text, const std::string &word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

class RedactionOptionsReference : public RedactionOptions {};

TEST_F(RedactionOptionsReference, ApplyWithEveryRowCheckedLeavesNothingRecoverable) {
    REQUIRE_TOOL("qpdf", "mutool");
    const std::string original = dir.writeFile("secret.pdf", test::SecretDocument("Zebulon"));
    ASSERT_TRUE(Open(original));
    book->CreateUndoStack();
    SearchHost searchHost;
    BlackmarkPaneCore search(&searchHost);
    search.SetBook(book.get());
    search.Start(u"Zebulon");
    ui.timers.advance(std::chrono::seconds(1));
    ASSERT_EQ(search.resultCount(), 1);
    ASSERT_EQ(search.AddRedactAll(), 1);
    const std::vector<CTavroAnnotation *> marks = Models();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->contents, u"Zebulon");
    double rect[4];
    NormalizedRect(marks[0]->rect, rect);
    // The mark's talk entry holds the matched text: it goes with the mark.
    const std::u16string name = marks[0]->name;
    ASSERT_NE(ModelTalk(book.get(), marks[0]), nullptr);
    search.SetBook(nullptr);

    Scan();
    for (int r = 0; r < kOptRowCount; ++r)
        if (options->row(r).state == kOptKeep) options->Toggle(r);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ASSERT_TRUE(options->Apply());
    EXPECT_TRUE(options->failedPages().empty());
    EXPECT_EQ(BookTalkClient(book.get())->FindTalk(name), nullptr);
    EXPECT_TRUE(book->m_compactNextSave);
    const std::string out = dir.file("out.pdf");
    ASSERT_EQ(book->SaveDocument(out), 1);

    std::string output;
    EXPECT_EQ(test::RunTool("qpdf --check " + out, &output), 0) << output;
    const std::string qdf = dir.file("out-qdf.pdf");
    ASSERT_EQ(test::RunTool("qpdf --qdf --object-streams=disable " + out + " " + qdf, &output), 0) << output;
    EXPECT_EQ(Occurrences(ReadAll(qdf), "Zebulon"), 0u);
    ASSERT_EQ(test::RunTool("mutool draw -F txt -o " + dir.file("out.txt") + " " + out, &output), 0) << output;
    const std::string text = ReadAll(dir.file("out.txt"));
    EXPECT_EQ(Occurrences(text, "Zebulon"), 0u) << text;
    EXPECT_NE(text.find("word"), std::string::npos) << text;
    const std::string bytes = ReadAll(out);
    EXPECT_EQ(Occurrences(bytes, "startxref"), 1u);
    EXPECT_EQ(Occurrences(bytes, "Zebulon"), 0u);

    // Outside the mark the page looks as it did.
    test::RgbImage before, after;
    std::string error;
    ASSERT_TRUE(test::MutoolRenderRgb(original, 1, 72, &before, &error)) << error;
    ASSERT_TRUE(test::MutoolRenderRgb(out, 1, 72, &after, &error)) << error;
    ASSERT_EQ(before.width, after.width);
    ASSERT_EQ(before.height, after.height);
    int differing = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            const double px = x + 0.5, py = before.height - y - 0.5;
            if (px > rect[0] - 2 && px < rect[2] + 2 && py > rect[1] - 2 && py < rect[3] + 2) continue;
            for (int c = 0; c < 3; ++c) differing += std::abs(before.at(x, y)[c] - after.at(x, y)[c]) > 8;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(RedactionOptionsReference, InvisibleObjectsAndHiddenLayersGoFromEveryPage) {
    REQUIRE_TOOL("qpdf");
    test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 0 R >> "
                "/Properties << /L1 6 0 R >> >> /Contents 5 0 R >>");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addStream("", "BT /F1 12 Tf 20 110 Td (Shown words) Tj ET BT /F1 12 Tf 900 900 Td (Faraway) Tj ET "
                    "/OC /L1 BDC BT /F1 12 Tf 20 60 Td (Concealed) Tj ET EMC");
    b.addObject("<< /Type /OCG /Name (Layer) >>");
    b.setTrailer("Root", "1 0 R");
    ASSERT_TRUE(OpenBytes(b.build()));
    Scan();
    EXPECT_EQ(plat::Utf16ToUtf8(options->row(kOptInvisible).text), "Invisible Objects: 1 Pages");
    EXPECT_EQ(plat::Utf16ToUtf8(options->row(kOptHiddenLayers).text), "Hidden Layers: 1 Pages");
    EXPECT_TRUE(options->rowChecked(kOptInvisible));
    EXPECT_TRUE(options->rowChecked(kOptHiddenLayers));
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ASSERT_TRUE(options->Apply());
    EXPECT_TRUE(book->m_compactNextSave);
    const std::string out = dir.file("content.pdf"), qdf = dir.file("content-qdf.pdf");
    ASSERT_EQ(book->SaveDocument(out), 1);
    std::string output;
    EXPECT_EQ(test::RunTool("qpdf --check " + out, &output), 0) << output;
    ASSERT_EQ(test::RunTool("qpdf --qdf --object-streams=disable " + out + " " + qdf, &output), 0) << output;
    const std::string saved = ReadAll(qdf);
    EXPECT_EQ(saved.find("Faraway"), std::string::npos);
    EXPECT_EQ(saved.find("Concealed"), std::string::npos);
    EXPECT_NE(saved.find("Shown"), std::string::npos);
}

}  // namespace
