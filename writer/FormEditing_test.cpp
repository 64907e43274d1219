// Form-field edits through the real incremental writer: a value set on the
// writer's copy, and a deleted widget whose emptied parents the tree purges
// (deleting them through the writer) are saved where other programs read
// them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/FormFieldTree.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "writer/XTavroIncrementalWriter.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

std::string MakeForm() {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm 20 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [11 0 R 9 0 R] >>");
    b.addObjectAt(7, 0, "<< /T (a) /Kids [8 0 R] >>");
    b.addObjectAt(8, 0, "<< /T (b) /Parent 7 0 R /Kids [9 0 R] >>");
    b.addObjectAt(9, 0, "<< /T (c) /Parent 8 0 R /FT /Tx /Type /Annot /Subtype /Widget /Rect [0 0 50 20] /P 3 0 R >>");
    b.addObjectAt(10, 0, "<< /T (name) /FT /Tx /V (old) /Kids [11 0 R] >>");
    b.addObjectAt(11, 0, "<< /Parent 10 0 R /Type /Annot /Subtype /Widget /Rect [0 50 50 70] /P 3 0 R >>");
    b.addObjectAt(20, 0, "<< /Fields [7 0 R 10 0 R] /DA (/Helv 0 Tf 0 g) >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

std::string MutoolShow(const std::string &path, const std::string &what) {
    std::string out;
    RunTool(CommandLine({"mutool", "show", path, what}) + " 2>&1", &out);
    return out;
}

}  // namespace

TEST(FormEditingReference, ValuesAndPurgedFieldsSaveIncrementally) {
    REQUIRE_TOOL("qpdf", "mutool");
    TempDir dir;
    const std::string form = MakeForm();
    const std::string path = dir.writeFile("form.pdf", form);
    {
        XTavroIncrementalWriter w(int32_t(form.size()));
        ASSERT_EQ(w.AttachDocument(new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr)),
                  xwOk);
        EngineDocument *doc = w.getDocument();
        FormFieldTree tree(doc);
        FormFieldNode *name = nullptr;
        for (int i = 0; i < tree.getCount(); ++i)
            if (tree.getField(i)->getRef() == (ObjRef{10, 0})) name = tree.getField(i);
        ASSERT_NE(name, nullptr);
        XPDObj *edit = w.EditObject(10, 0);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(name->setValue(&edit->value, u"new"), 1);

        // c's widget goes; b and then a are left empty and go too.
        EXPECT_EQ(w.DeleteObjectByNumber(9, 0), 1);
        EXPECT_EQ(tree.purgeDeletedFields(doc), 1);
        for (int num : {7, 8, 9}) {
            ScopedValue gone;
            EXPECT_TRUE(doc->getXRef()->fetch(num, 0, &gone)->isNull()) << num;
        }
        ASSERT_EQ(w.SaveToFile(path.c_str()), xwOk);
    }
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out), 0) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    EXPECT_EQ(MutoolShow(path, "trailer/Root/AcroForm/Fields"), "[ 10 0 R ]\n");
    EXPECT_EQ(MutoolShow(path, "10/V"), "(new)\n");
    std::unique_ptr<EngineDocument> doc(
        new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr));
    ASSERT_TRUE(doc->isOk());
    for (int num : {7, 8, 9}) {
        ScopedValue gone;
        EXPECT_TRUE(doc->getXRef()->fetch(num, 0, &gone)->isNull()) << num;
    }
    FormFieldTree reread(doc.get());
    EXPECT_EQ(reread.getCount(), 1);
}
