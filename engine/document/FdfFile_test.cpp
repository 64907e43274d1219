#include "document/FdfFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynStringPtr.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::EngineMessages;
using tavro::test::TempDir;
using tavro::test::TextOf;
using tavro::test::Utf16BE;

namespace {

// An FDF file: header, one object per body (numbered from 1, object 1 the
// catalog), a trailer and no cross-reference table.
std::string Fdf(const std::string &header, const std::vector<std::string> &objects) {
    std::string s = header + "\n%\xE2\xE3\xCF\xD3\n";
    for (size_t i = 0; i < objects.size(); ++i) s += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    return s + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

std::unique_ptr<FdfFile> Read(const std::string &bytes) {
    char *copy = static_cast<char *>(malloc(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    PDFValue none;
    none.initNull();
    return std::make_unique<FdfFile>(std::make_unique<MemStream>(copy, 0, int(bytes.size()), none, true), nullptr);
}

TEST(FdfFile, FieldsAnnotationsAndTheFdfDictionary) {
    EngineMessages msgs;
    auto fdf = Read(Fdf(
        "%FDF-1.2",
        {
            "<< /FDF << /F (form.pdf) /UF (form-u.pdf) /ID [<0A1BFF> (ab)] "
            "/Fields [ << /T (name) /Kids [ << /T (first) /V (Ann) >> << /T <FEFF006C006100730074> /V (Lee) >> ] >> "
            "<< /T (agree) /V /Yes >> 2 0 R << /T () /Kids [ << /T (x) /V [(a) (b)] >> ] >> ] "
            "/Annots [ 3 0 R << /Subtype /Square /Rect [0 0 1 1] >> << /Subtype /Text /Rect [1 2 3] >> "
            "<< /Rect [0 0 1 1] >> ] >> >>",
            "<< /T (ref) /V (by reference) >>",
            "<< /Type /Annot /Subtype /Text /Rect [200 300 100 50] /Page 0 /NM (id-1) /IRT (id-0) /F 4 >>",
        }));
    ASSERT_TRUE(fdf->isOk()) << msgs.joined();
    EXPECT_EQ(fdf->getVersion(), 1.2);
    EXPECT_EQ(TextOf(fdf->getTargetFile()), "form-u.pdf");
    EXPECT_EQ(TextOf(fdf->getFirstId()), "0a1bff");
    EXPECT_EQ(TextOf(fdf->getSecondId()), "6162");

    const FdfFieldList *fields = fdf->getFields();
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->getCount(), 5);
    // The parent gets no record; a UTF-16 T gives the same name as PDFDoc.
    EXPECT_EQ(TextOf(fields->getField(0)->fullName.get()), Utf16BE("name.first"));
    EXPECT_EQ(TextOf(fields->getField(0)->value.get()), "Ann");
    EXPECT_EQ(TextOf(fields->getField(1)->fullName.get()), Utf16BE("name.last"));
    // Only string values are kept.
    EXPECT_EQ(TextOf(fields->getField(2)->fullName.get()), Utf16BE("agree"));
    EXPECT_EQ(TextOf(fields->getField(2)->value.get()), "");
    EXPECT_EQ(TextOf(fields->getField(3)->value.get()), "by reference");
    // An empty partial name adds nothing.
    EXPECT_EQ(TextOf(fields->getField(4)->fullName.get()), Utf16BE("x"));
    EXPECT_EQ(TextOf(fields->getField(4)->value.get()), "");

    const FdfAnnotList *annots = fdf->getAnnots();
    ASSERT_NE(annots, nullptr);
    ASSERT_EQ(annots->getCount(), 2);
    const FdfAnnot *a = annots->getAnnot(0);
    EXPECT_EQ(a->num, 3);
    EXPECT_EQ(a->gen, 0);
    EXPECT_EQ(TextOf(a->subtype), "Text");
    EXPECT_EQ(a->x1, 100);
    EXPECT_EQ(a->y1, 50);
    EXPECT_EQ(a->x2, 200);
    EXPECT_EQ(a->y2, 300);
    EXPECT_EQ(a->page, 1);
    EXPECT_EQ(TextOf(a->name), "id-1");
    EXPECT_EQ(TextOf(a->inReplyTo), "id-0");
    EXPECT_EQ(a->flags, 4);
    EXPECT_EQ(annots->getAnnot(1)->num, -1);
    EXPECT_EQ(annots->getAnnot(1)->gen, -1);
    EXPECT_EQ(annots->getAnnot(1)->page, 0);
    EXPECT_EQ(msgs.count("Bad bounding box for annotation"), 1);
}

TEST(FdfFile, HeadersAndDamage) {
    const std::vector<std::string> body = {"<< /FDF << /Fields [ << /T (a) /V (1) >> ] >> >>"};
    struct Case {
        const char *name;
        std::string bytes;
        bool ok;
        double version;
        const char *message;  // or null
    } cases[] = {
        // Offsets count from the header.
        {"junk before the header", std::string(200, 'j') + Fdf("%FDF-1.2", body), true, 1.2, nullptr},
        {"newer version", Fdf("%FDF-2.0", body), true, 2.0,
         "FDF version 2.0 -- pellix supports version 1.7 (continuing anyway)"},
        {"no header", Fdf("%PDF-1.4", body), true, 0, "May not be a FDF file (continuing anyway)"},
        {"version not a number", Fdf("%FDF-x1", body), true, 0,
         "FDF version x1 -- pellix supports version 1.7 (continuing anyway)"},
        // A cross-reference table with wrong offsets and a wrong startxref:
        // the objects are found by scanning.
        {"damaged table",
         [&] {
             std::string f = Fdf("%FDF-1.2", body);
             f.insert(f.find("trailer"), "xref\n0 2\n0000000000 65535 f \n0000099999 00000 n \n");
             return f + "startxref\n77777\n%%EOF\n";
         }(),
         true, 1.2, nullptr},
        {"truncated before the trailer", Fdf("%FDF-1.2", body).substr(0, Fdf("%FDF-1.2", body).size() - 20), false, 1.2,
         "Couldn't read xref table"},
        {"no objects", "%FDF-1.2\nnothing here\n", false, 1.2, "Couldn't read xref table"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineMessages msgs;
        auto fdf = Read(c.bytes);
        EXPECT_EQ(fdf->isOk(), c.ok) << msgs.joined();
        EXPECT_EQ(fdf->getVersion(), c.version);
        if (c.message) {
            EXPECT_TRUE(msgs.has(c.message)) << msgs.joined();
        }
        if (c.ok) {
            ASSERT_NE(fdf->getFields(), nullptr);
            EXPECT_EQ(fdf->getFields()->getCount(), 1);
        } else {
            EXPECT_NE(fdf->getErrorCode(), 0);
            EXPECT_EQ(fdf->getXRef(), nullptr);
        }
    }
    // Without an FDF dictionary the file is ok with no lists.
    auto plain = Read(Fdf("%FDF-1.2", {"<< /Type /Catalog >>"}));
    EXPECT_TRUE(plain->isOk());
    EXPECT_EQ(plain->getFields(), nullptr);
    EXPECT_EQ(plain->getAnnots(), nullptr);
    // Kids that contain their parent are walked once; a kid listed twice
    // at every level (2^64 paths) is walked once too, and a shared leaf
    // counts as one field.
    auto looping = Read(Fdf("%FDF-1.2", {"<< /FDF << /Fields [2 0 R] >> >>", "<< /T (l) /Kids [2 0 R] >>"}));
    EXPECT_TRUE(looping->isOk());
    EXPECT_EQ(looping->getFields()->getCount(), 0);
    auto doubling = Read(Fdf("%FDF-1.2", {"<< /FDF << /Fields [2 0 R 3 0 R] >> >>",
                                          "<< /T (l) /Kids [2 0 R 2 0 R 3 0 R 3 0 R] >>", "<< /T (leaf) /V (x) >>"}));
    EXPECT_TRUE(doubling->isOk());
    EXPECT_EQ(doubling->getFields()->getCount(), 1);
}

TEST(FdfFile, OpensFilesByPath) {
    TempDir dir;
    const std::string path = dir.writeFile("data.fdf", Fdf("%FDF-1.2", {"<< /FDF << /F (x.pdf) >> >>"}));
    const tavro::DynStringPtr p(DynString::fromCStr(path.c_str()));
    FdfFile fdf(p.get(), nullptr);
    EXPECT_TRUE(fdf.isOk());
    EXPECT_EQ(TextOf(fdf.getTargetFile()), "x.pdf");

    EngineMessages msgs;
    const tavro::DynStringPtr missing(DynString::fromCStr(dir.file("missing.fdf").c_str()));
    FdfFile none(missing.get(), nullptr);
    EXPECT_FALSE(none.isOk());
    EXPECT_EQ(none.getErrorCode(), 1);
    EXPECT_EQ(msgs.count("Couldn't open file '" + dir.file("missing.fdf") + "'"), 1) << msgs.joined();
}

}  // namespace
