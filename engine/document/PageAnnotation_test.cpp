#include "document/PageAnnotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/OptContentConfig.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/engine/AnnotTestDoc.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/TestPendingEdits.h"

namespace {

using tavro::ScopedValue;
using tavro::test::AnnotTestDoc;
using tavro::test::EngineMessages;
using tavro::test::OneAnnot;

std::string Str(const DynString *s) { return s ? s->toStdString() : "(null)"; }

TEST(PageAnnotation, SummaryFields) {
    struct Case {
        const char *body;
        double rect[4];
        uint32_t flags;
        int style;
        double width;
        int dashes;
        const char *state;
    };
    const Case cases[] = {
        {"<< /Subtype /Square /Rect [100 200 50 20] /F 4 >>", {50, 20, 100, 200}, 4, 0, 1, 0, "Off"},
        {"<< /Subtype /Square /Rect [0 0 1 /x] /Border [0 0 2 5] >>", {0, 0, 1, 0}, 0, 0, 0, 0, "Off"},
        {"<< /Subtype /Circle /Rect [0 0 1 1] /Border [0 0 2 [3 2]] >>", {0, 0, 1, 1}, 0, 1, 2, 2, "Off"},
        {"<< /Subtype /Circle /Rect [0 0 1 1] /Border [0 0 2 [3 2]] /BS << /W 0 /S /U >> >>",
         {0, 0, 1, 1},
         0,
         4,
         0,
         0,
         "Off"},
        {"<< /Subtype /Line /Rect [0 0 1 1] /BS << /S /Q /W 3 /D [2 /x] >> >>", {0, 0, 1, 1}, 0, 0, 3, 2, "Off"},
        // No colour and no border: widgets, stamps and the like draw none.
        {"<< /Subtype /Widget /Rect [0 0 1 1] >>", {0, 0, 1, 1}, 0, 0, 0, 0, "Off"},
        {"<< /Subtype /Widget /Rect [0 0 1 1] /MK << /BC [1 0 0] >> >>", {0, 0, 1, 1}, 0, 0, 1, 0, "Off"},
        {"<< /Subtype /Stamp /Rect [0 0 1 1] /Name /Tavro_Link_Background >>",
         {0, 0, 1, 1},
         AnnotLinkOrMedia,
         0,
         0,
         0,
         "Off"},
        {"<< /Subtype /Link /Rect [0 0 1 1] >>", {0, 0, 1, 1}, AnnotLinkOrMedia, 0, 1, 0, "Off"},
        {"<< /Subtype /Popup /Rect [0 0 1 1] >>", {0, 0, 1, 1}, AnnotSuppressed, 0, 1, 0, "Off"},
        {"<< /Subtype /Text /Rect [0 0 1 1] /IRT 9 0 R >>",
         {0, 0, 1, 1},
         AnnotSuppressed | AnnotPlainReply,
         0,
         1,
         0,
         "Off"},
        {"<< /Subtype /Text /Rect [0 0 1 1] /IRT 9 0 R /State (Accepted) /Subj (TEST.TOGGLELAYER) >>",
         {0, 0, 1, 1},
         AnnotSuppressed | AnnotToggleLayer,
         0,
         1,
         0,
         "Off"},
        {"<< /Subtype /Widget /Rect [0 0 1 1] /AP << /N << /Yes 7 0 R >> >> >>", {0, 0, 1, 1}, 0, 0, 0, 0, "Yes"},
        {"<< /Subtype /Widget /Rect [0 0 1 1] /AS /On /F 2.5 /AP << /N << /Yes 7 0 R /Off 7 0 R >> >> >>",
         {0, 0, 1, 1},
         0,
         0,
         0,
         0,
         "On"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        OneAnnot a(c.body);
        ASSERT_TRUE(a->isValid());
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(a->rect[i], c.rect[i]);
        EXPECT_EQ(a->flags, c.flags);
        EXPECT_EQ(a->border->style, c.style);
        EXPECT_DOUBLE_EQ(a->border->width, c.width);
        EXPECT_EQ(a->border->dashCount, c.dashes);
        EXPECT_EQ(Str(a->appearanceState.get()), c.state);
    }
}

TEST(PageAnnotation, AppearanceKeptOnlyAsReference) {
    AnnotTestDoc t({"<< /Subtype /Widget /Rect [0 0 1 1] /AS /Yes /AP << /N << /Yes 4 0 R >> >> >>",
                    "<< /Subtype /Widget /Rect [0 0 1 1] /AS /Yes /AP << /N << /Yes << /Length 0 >> >> >> >>",
                    "<< /Subtype /Square /Rect [0 0 1 1] /AP << /N 40 0 R >> >>"});
    auto list = t.list();
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_TRUE(list->getAnnot(0)->appearance.isRef());
    EXPECT_EQ(list->getAnnot(0)->appearance.getRefNum(), 4);
    EXPECT_EQ(Str(list->getAnnot(1)->appearanceState.get()), "Yes");
    EXPECT_TRUE(list->getAnnot(1)->appearance.isNull());
    EXPECT_TRUE(list->getAnnot(2)->appearance.isRef());
}

TEST(PageAnnotation, BadSubtypeOrRectStaysOutOfTheList) {
    EngineMessages messages;
    AnnotTestDoc t({"<< /Rect [0 0 1 1] >>", "<< /Subtype /Square /Rect [0 0 1] >>", "<< /Subtype /Square >>",
                    "(not a dictionary)", "<< /Subtype /Square /Rect [0 0 1 1] >>"});
    auto list = t.list();
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->getAnnot(0)->ref.num, t.annotNums[4]);
    EXPECT_EQ(messages.count("Missing 'Subtype' entry in annotation dictionary"), 1);
    EXPECT_EQ(messages.count("Bad bounding box for annotation"), 2);
}

TEST(PageAnnotation, ReadColorArray) {
    struct Case {
        const char *array;
        int count;
        double r, g, b;
    };
    const Case cases[] = {
        {"[0.5]", 1, 0.5, 0.5, 0.5}, {"[1 0 /x]", 3, 1, 0, 9}, {"[0 0 0 1]", 4, 0, 0, 0}, {"[0 0 0 0]", 4, 1, 1, 1},
        {"[0 0 0 7]", 4, 0, 0, 0},   {"[1 2]", 0, 9, 9, 9},    {"[]", 0, 9, 9, 9},        {"(x)", 0, 9, 9, 9},
    };
    for (const Case &c : cases) {
        OneAnnot a(std::string("<< /Subtype /Square /Rect [0 0 1 1] /C ") + c.array + " >>");
        ScopedValue v;
        a.dict()->getResolved("C", &v);
        double r = 9, g = 9, b = 9;
        EXPECT_EQ(ReadColorArray(&v.get(), &r, &g, &b), c.count) << c.array;
        EXPECT_NEAR(r, c.r, 0.01) << c.array;
        EXPECT_NEAR(g, c.g, 0.01) << c.array;
        EXPECT_NEAR(b, c.b, 0.01) << c.array;
    }
}

TEST(PageAnnotation, InheritedEntriesEndOnLoopsAndDeepChains) {
    AnnotTestDoc t({"<< /Subtype /Widget /Rect [0 0 1 1] /Parent 5 0 R >>"}, "/AcroForm << /DA (/Helv 0 Tf) >>", 1,
                   {"<< /Parent 6 0 R >>", "<< /Parent 5 0 R /Q 2 >>"});
    // Objects 5 and 6 (after the page and the annotation) loop; Q is found
    // on the way, an absent key falls back to the AcroForm dictionary.
    ScopedValue annot, form, q, da, none;
    annot.get() = t.dict(0);
    t.doc->getXRef()->fetch(1, 0, &form);
    ScopedValue acro;
    form->dictGetResolved("AcroForm", &acro);
    LookupInheritedEntry(annot->getDict(), nullptr, "Q", &q);
    EXPECT_TRUE(q->isInt());
    LookupInheritedEntry(annot->getDict(), acro->getDict(), "DA", &da);
    EXPECT_TRUE(da->isString());
    LookupInheritedEntry(annot->getDict(), nullptr, "FT", &none);
    EXPECT_TRUE(none->isNull());

    // A direct chain deeper than the bound stops there.
    std::string chain = "<< /Q 1 >>";
    for (int i = 0; i < tavro::kMaxInheritDepth + 5; ++i) chain = "<< /Parent " + chain + " >>";
    OneAnnot a("<< /Subtype /Widget /Rect [0 0 1 1] /Parent " + chain + " >>");
    ScopedValue far;
    LookupInheritedEntry(a.dict(), nullptr, "Q", &far);
    EXPECT_TRUE(far->isNull());
}

TEST(PageAnnotationList, ReferencesSyntheticPairsAndEditing) {
    AnnotTestDoc t({"direct:<< /Subtype /Widget /Rect [0 0 1 1] >>", "<< /Subtype /Square /Rect [0 0 1 1] >>",
                    "direct:<< /Subtype /Circle /Rect [0 0 1 1] >>", "direct:null"},
                   "", 3);
    auto list = t.list();
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->getAnnot(0)->ref, (ObjRef{-1, -3}));
    EXPECT_EQ(list->getAnnot(1)->ref, (ObjRef{t.annotNums[0], 0}));
    EXPECT_EQ(list->getAnnot(2)->ref, (ObjRef{-3, -3}));
    EXPECT_EQ(list->getAnnot(0)->pageNumber, 3);
    EXPECT_EQ(list->hasWidgets, 1);
    EXPECT_EQ(list->getAnnot(-1), nullptr);
    EXPECT_EQ(list->getAnnot(3), nullptr);

    PageAnnotation *first = list->getAnnot(0);
    PageAnnotation *square = list->getAnnot(1);
    list->deleteAnnot(0);
    list->deleteAnnot(9);
    EXPECT_EQ(list->getAnnot(0), square);
    list->removeAnnot(first);  // already gone: nothing
    EXPECT_EQ(list->getCount(), 2);
    ScopedValue d;
    d.get() = t.dict(1);
    auto made = std::make_unique<PageAnnotation>(t.doc.get(), &d.get(), ObjRef{9, 0}, 3, true);
    PageAnnotation *added = made.get();
    EXPECT_EQ(list->addAnnot(-5, std::move(made)), added);
    EXPECT_EQ(list->getAnnot(0), added);
    list->removeAnnot(added);
    EXPECT_EQ(list->getCount(), 2);
    list->setPageNumber(4);
    EXPECT_EQ(list->getAnnot(1)->pageNumber, 4);
}

TEST(PageAnnotation, Actions) {
    struct Case {
        const char *body;
        const char *trigger;
        const char *kind;  // S of the action, null for none
    };
    const Case cases[] = {
        {"<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (http://x) >> >>", nullptr, "URI"},
        {"<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (http://x) >> >>", "", "URI"},
        {"<< /Subtype /Link /Rect [0 0 1 1] /Dest [3 0 R /Fit] >>", nullptr, "GoTo"},
        {"<< /Subtype /Widget /Rect [0 0 1 1] /AA << /Fo << /S /JavaScript /JS (x) >> /Bl 5 >> >>", "Fo", "JavaScript"},
        {"<< /Subtype /Widget /Rect [0 0 1 1] /AA << /Bl 5 >> >>", "Bl", nullptr},
        {"<< /Subtype /Movie /Rect [0 0 1 1] /Movie << /F (a.mov) >> /A << /S /URI >> >>", "/", "Movie"},
        {"<< /Subtype /Movie /Rect [0 0 1 1] /Movie << /F (a.mov) >> /A false >>", "/", nullptr},
        {"<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS << /EF << /F 4 0 R >> >> >>", "/", "FileAttachment"},
        {"<< /Subtype /FileAttachment /Rect [0 0 1 1] /FS << /F (a) >> >>", "/", nullptr},
        {"<< /Subtype /RichMedia /Rect [0 0 1 1] /RichMediaSettings << /Activation << /Condition /PO >> "
         "/Deactivation << /Condition /XD >> >> >>",
         "PO", "MediaExecute"},
        {"<< /Subtype /RichMedia /Rect [0 0 1 1] /RichMediaSettings << /Deactivation << /Condition /XD >> >> >>", "XD",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        OneAnnot a(c.body, "", false);
        const PDFValue *act = a->getAction(c.trigger);
        if (!c.kind) {
            EXPECT_EQ(act, nullptr);
            continue;
        }
        ASSERT_NE(act, nullptr);
        ASSERT_TRUE(act->isDict());
        ScopedValue s;
        act->dictGetResolved("S", &s);
        EXPECT_TRUE(s->isName(c.kind));
    }
    // View-only objects read no actions.
    OneAnnot viewOnly("<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI >> >>");
    EXPECT_EQ(viewOnly->getAction(nullptr), nullptr);
}

TEST(PageAnnotation, OptionalContentMembership) {
    const std::string props = "/OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >>";
    AnnotTestDoc t({"<< /Subtype /Square /Rect [0 0 1 1] /OC 6 0 R >>", "<< /Subtype /Square /Rect [0 0 1 1] >>"},
                   props, 1, {"<< /Type /OCG /Name (Layer) >>"});
    auto list = t.list();
    ASSERT_EQ(list->getCount(), 2);
    ASSERT_NE(list->getAnnot(0)->ocMembership, nullptr);
    EXPECT_FALSE(list->getAnnot(0)->ocMembership->isVisible());
    EXPECT_EQ(list->getAnnot(1)->ocMembership, nullptr);
}

TEST(PageAnnotationList, PageKeepsItsList) {
    AnnotTestDoc t({"<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI >> >>"}, "", 2);
    DocPage *page = t.doc->getPage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getAnnotList(false), nullptr);
    PageAnnotationList *list = page->getAnnotList(true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(page->getAnnotList(false), list);
    ASSERT_EQ(list->getCount(), 1);
    // The page's own list reads actions; renumbering reaches the annotations.
    EXPECT_NE(list->getAnnot(0)->getAction(nullptr), nullptr);
    page->setNumber(5);
    EXPECT_EQ(list->getAnnot(0)->pageNumber, 5);
    EXPECT_EQ(t.doc->getPage(1)->getAnnotList(true)->getCount(), 0);
}

// Editable lists make direct annotation dictionaries objects of the writer
// and rewrite the page's Annots once.
TEST(PageAnnotationList, DirectDictionariesBecomeWriterObjects) {
    for (bool annotsObject : {false, true}) {
        SCOPED_TRACE(annotsObject ? "Annots object" : "direct Annots");
        AnnotTestDoc t({"direct:<< /Subtype /Square /Rect [0 0 1 1] >>", "<< /Subtype /Circle /Rect [0 0 1 1] >>",
                        "direct:<< /Subtype /Ink /Rect [0 0 1 1] >>"},
                       "", 3, {}, annotsObject);
        tavro::test::TestPendingEdits writer(t.doc->getXRef(), 100);
        t.doc->getXRef()->setWriter(&writer);
        // A view-only list leaves the document alone.
        EXPECT_EQ(t.list(true)->getAnnot(0)->ref, (ObjRef{-1, -3}));
        EXPECT_EQ(writer.created, 0);

        auto list = t.list(false);
        ASSERT_EQ(list->getCount(), 3);
        EXPECT_EQ(list->getAnnot(0)->ref, (ObjRef{100, -1}));
        EXPECT_EQ(list->getAnnot(1)->ref, (ObjRef{t.annotNums[0], 0}));
        EXPECT_EQ(list->getAnnot(2)->ref, (ObjRef{101, -1}));
        EXPECT_EQ(writer.created, annotsObject ? 2 : 3);
        EXPECT_EQ(writer.edited, 1);
        // Readers see the new array through the page.
        EXPECT_TRUE(t.doc->getPage(3)->getAnnots()->isXPDObj());
        ScopedValue page, annots, first;
        t.doc->getXRef()->fetch(t.pageNums[2], 0, &page);
        page->dictGetResolved("Annots", &annots);
        ASSERT_TRUE(annots->isArray());
        ASSERT_EQ(annots->arrayGetLength(), 3);
        annots->arrayGetRaw(0, &first);
        EXPECT_TRUE(first->isXPDObj());
        t.doc->getXRef()->setWriter(nullptr);
    }
}

// Real files: every page's list holds the subtypes mutool lists, in order.
TEST(PageAnnotationListCorpusReference, CorpusSubtypesMatchMutool) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    namespace fs = std::filesystem;
    const fs::path corpus = tavro::test::CorpusFolder();
    const char *files[] = {
        "py-pdf-sample-files/024-annotations_annotated_pdf.pdf",
        "py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf",
        "py-pdf-sample-files/016-libre-office-link_libre-office-link.pdf",
        "py-pdf-sample-files/014-outlines_mistitled_outlines_example.pdf",
        "pdf20examples/PDF-2.0-UTF-8-string-and-annotation.pdf",
        "safedocs/Miscellaneous_Targeted_Test_PDFs_LinkAnnot-appearances.pdf",
        "safedocs/Miscellaneous_Targeted_Test_PDFs_list-of-uri-actions.pdf",
        "py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf",
    };
    for (const char *name : files) {
        const fs::path path = corpus / name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(path)) << "missing from the corpus";
        std::string out;
        ASSERT_EQ(tavro::test::RunTool(
                      tavro::test::CommandLine({"mutool", "show", path.string(), "pages/*/Annots/*/Subtype"}) +
                          " 2>/dev/null",
                      &out),
                  0);
        std::vector<std::string> expected;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '/') expected.push_back(line.substr(1));
        auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        ASSERT_TRUE(doc->isOk());
        std::vector<std::string> ours;
        int widgets = 0;
        for (int p = 1; p <= doc->getPageCount(); ++p) {
            PageAnnotationList *list = doc->getPage(p)->getAnnotList(true);
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->getCount(); ++i) {
                ours.push_back(list->getAnnot(i)->getSubtypeName());
                EXPECT_EQ(list->getAnnot(i)->pageNumber, p);
            }
            widgets += list->hasWidgets;
        }
        EXPECT_EQ(ours, expected);
        EXPECT_EQ(widgets > 0, std::find(expected.begin(), expected.end(), "Widget") != expected.end());
    }
}

}  // namespace
