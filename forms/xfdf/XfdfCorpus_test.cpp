// XFDF on real files: every corpus file's markup annotations are exported
// (well-formed for xmllint) and read back as the same records, within the
// format's precision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "base/Utf16.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/EditSession.h"
#include "xfdf/XfdfData.h"

using namespace tavro::test;

namespace {

bool Near(const double *a, const double *b, int n, double tolerance) {
    for (int i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

}  // namespace

TEST(XfdfCorpusReference, AnnotationsOfEveryFileReadBackAlike) {
    REQUIRE_TOOL("xmllint");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    TempDir dir;
    int exported = 0;
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        std::unique_ptr<EditSession> session = OpenForEdit(path);
        // A file that should open and does not is a fault, not a skip.
        if (!session || !session->doc->isOk()) {
            EXPECT_FALSE(CorpusFileShouldOpen(path)) << "does not open";
            continue;
        }
        PageAnnotEditor editor;
        editor.Attach(session->doc, session->editor.get());
        CXfdfData out;
        const int count = out.CollectAnnotations(editor, session->doc->getPageCount());
        editor.Detach();
        if (count == 0) continue;
        ++exported;
        const std::string xfdf = dir.file("out.xfdf");
        ASSERT_EQ(out.Save(plat::Utf8ToUtf16(xfdf), true, false), 1);
        std::string log;
        EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", xfdf}) + " 2>&1", &log), 0) << log;
        CXfdfData back;
        ASSERT_EQ(back.Load(plat::Utf8ToUtf16(xfdf)), count);
        for (int i = 0; i < count; ++i) {
            const CXfdfAnnot &a = *out.annotations->items[size_t(i)], &b = *back.annotations->items[size_t(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(b.kind, a.kind);
            EXPECT_EQ(b.page, a.page);
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.title, a.title);
            EXPECT_EQ(b.contents, a.contents);
            EXPECT_EQ(b.color, a.color);
            EXPECT_EQ(b.flags, a.flags);
            EXPECT_TRUE(Near(a.rect, b.rect, 4, 1e-2));
            EXPECT_EQ(b.coords.size(), a.coords.size());
            EXPECT_EQ(b.inkList.size(), a.inkList.size());
            EXPECT_NEAR(b.opacity, a.opacity, 1e-3);
        }
    }
    EXPECT_GT(exported, 0);
}
