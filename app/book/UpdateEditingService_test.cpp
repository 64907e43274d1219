#include "book/UpdateEditingService.h"

#include <gtest/gtest.h>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "writer/XTavroIncrementalWriter.h"

namespace {

using tavro::test::PdfBuilder;
using tavro::test::TempDir;

std::string OnePage() {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

}  // namespace

// After an open the writer sits on the book's document until the close,
// which leaves the document to the book.
TEST(UpdateEditingService, AttachesTheWriterUntilDetached) {
    TempDir dir;
    const std::string path = dir.writeFile("one.pdf", OnePage());
    EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.isOk());
    {
        tavro::UpdateEditingService service;
        service.Attach(&doc, dir.path(), false, "");
        ASSERT_NE(service.writer(), nullptr);
        EXPECT_EQ(doc.getXRef()->getWriter(), service.writer());
        EXPECT_NE(service.editor(), nullptr);
        EXPECT_TRUE(service.LoadCustomData(path).empty());
        EXPECT_EQ(service.LoadPrivateFormData(), "");
        service.Detach();
        EXPECT_EQ(doc.getXRef()->getWriter(), nullptr);
        service.Attach(&doc, dir.path(), false, "");
        EXPECT_NE(doc.getXRef()->getWriter(), nullptr);
    }
    // Gone with the service; the document stays the book's.
    EXPECT_EQ(doc.getXRef()->getWriter(), nullptr);
    EXPECT_EQ(doc.getPageCount(), 1);
}
