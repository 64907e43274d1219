#include "book/BlankDocument.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/TempDir.h"

namespace tavro {
namespace {

TEST(BlankDocument, OpensWithoutRepairAndPassesQpdf) {
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("blank.pdf", BlankDocumentText());
    EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.isOk());
    EXPECT_FALSE(doc.getXRef()->isRebuilt());
    ASSERT_EQ(doc.getCatalog()->getPageCount(), 1);
    const double *box = doc.getCatalog()->getPage(1)->getCropBox();
    EXPECT_DOUBLE_EQ(box[2] - box[0], 595.2);
    EXPECT_DOUBLE_EQ(box[3] - box[1], 841.92);
    const std::string command = "qpdf --check '" + path + "' >/dev/null 2>&1";
    EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace
}  // namespace tavro
