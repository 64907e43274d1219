// The models the loader builds from annotation dictionaries: the kind
// table, the common properties, and the edge cases of the feature keys,
// replies, pop-ups, names and single-point typewriters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/load/AnnotLoader.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "base/Utf16.h"
#include "book/CPDFBookView.h"
#include "document/PageAnnotation.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "talk/TalkClient.h"

using tavro::test::AnnotPages;

namespace {

std::string Annot(const std::string &subtype, const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /" + subtype + " /Rect [100 200 300 260] " + extra + " >>";
}

class AnnotLoaderTest : public tavro::test::AnnotModelBookTest {
protected:
    CTavroAnnotation *Only() {
        const std::vector<CTavroAnnotation *> m = Models();
        return m.size() == 1 ? m[0] : nullptr;
    }
    CTalkClient *Talks() { return manager()->m_talkClient; }
};

// Each Subtype's model kind, or none.
TEST_F(AnnotLoaderTest, KindTable) {
    struct Case {
        std::string annot;
        int type;  // -1: no model
    };
    const std::vector<Case> cases = {
        {Annot("Square"), kAnnotRectangle},
        {Annot("Circle"), kAnnotEllipse},
        {Annot("Text", "/Name /Comment"), kAnnotStickyNote},
        {Annot("Line", "/L [110 210 290 250] /LE [/OpenArrow /None]"), kAnnotLine},
        {Annot("Ink", "/InkList [[110 210 120 220] [130 230 140 240 150 250]]"), kAnnotInk},
        {Annot("Highlight", "/QuadPoints [100 260 300 260 100 200 300 200]"), kAnnotHighlight},
        {Annot("Underline", "/QuadPoints [100 260 300 260 100 200 300 200]"), kAnnotUnderline},
        {Annot("StrikeOut", "/QuadPoints [100 260 300 260 100 200 300 200]"), kAnnotStrikeOut},
        {Annot("FreeText", "/DA (/Helv 14 Tf 1 0 0 rg) /Contents (hi)"), kAnnotFreeText},
        {Annot("Stamp", "/Name /Approved"), kAnnotStamp},
        {Annot("FileAttachment", "/FS << /Type /Filespec /F (a.txt) /UF (b.txt) /Desc (what) >>"), kAnnotFileAttach},
        {Annot("Sound"), kAnnotSound},
        {Annot("Redact", "/OverlayText (gone)"), kAnnotRedact},
        {Annot("Caret"), kAnnotPlain},
        {Annot("Popup"), -1},
        {Annot("Link"), -1},
        {Annot("Widget", "/FT /Tx /T (f)"), -1},
        {"<< /Type /Annot /Rect [0 0 10 10] >>", -1},
        {Annot("Square", "/F 2"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.annot);
        ASSERT_TRUE(OpenBytes(AnnotPages({{c.annot}})));
        const std::vector<CTavroAnnotation *> models = Models();
        if (c.type < 0) {
            EXPECT_TRUE(models.empty());
            continue;
        }
        ASSERT_EQ(models.size(), 1u);
        EXPECT_EQ(models[0]->type, c.type);
        EXPECT_EQ(models[0]->page, 1);
        EXPECT_EQ(models[0]->annotNumber, 4);
    }
}

TEST_F(AnnotLoaderTest, KindDetails) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        Annot("Line", "/L [110 210 290 250] /LE [/OpenArrow /Circle]"),
        Annot("Ink", "/InkList [[110 210 120 220] [130 230 140 240 150 250]]"),
        Annot("Underline", "/QuadPoints [100 260 300 260 100 200 300 200]"),
        Annot("Highlight", "/QuadPoints [100 260 300 260 100 200 300 200] /IT /RectangleHighlight"),
        Annot("FreeText", "/DA (/Helv 14 Tf 0 0 1 rg) /DS (color:#FF0000) /Contents (hi) /Q 2"),
        Annot("FileAttachment", "/FS << /Type /Filespec /F (a.txt) /UF (b.txt) /Desc (what) >>"),
        Annot("Redact", "/OverlayText (gone)"),
        Annot("Text", "/Rect [10 700 30 724]"),
    }})));
    const std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 8u);
    auto *line = static_cast<CTavroLineAnnot *>(m[0]);
    EXPECT_EQ(std::vector<double>(line->points, line->points + 4), (std::vector<double>{110, 210, 290, 250}));
    EXPECT_EQ(line->lineEndings[0], u"OpenArrow");
    EXPECT_EQ(line->lineEndings[1], u"Circle");
    auto *ink = static_cast<CTavroInkAnnot *>(m[1]);
    ASSERT_EQ(ink->lists.size(), 2u);
    EXPECT_EQ(ink->lists[1].size(), 3u);
    EXPECT_EQ(ink->lists[1][2].x, 150);
    // P3 is the origin, P1 - P3 the side and P4 - P3 the base.
    auto *under = static_cast<CTavroMarkupAnnot *>(m[2]);
    ASSERT_EQ(under->boxes.size(), 1u);
    EXPECT_EQ(under->boxes[0].x1, 100);
    EXPECT_EQ(under->boxes[0].y1, 200);
    EXPECT_EQ(under->boxes[0].vy, 60);
    EXPECT_EQ(under->boxes[0].hx, 200);
    ASSERT_EQ(under->lines.size(), 1u);
    EXPECT_DOUBLE_EQ(under->lines[0][1], 206);
    EXPECT_GE(under->version, 2);
    EXPECT_EQ(static_cast<CTavroMarkupAnnot *>(m[3])->rectangleHighlight, 1);
    EXPECT_EQ(static_cast<CTavroMarkupAnnot *>(m[3])->boxes.size(), 1u);
    auto *text = static_cast<CTavroFreeTextAnnot *>(m[4]);
    EXPECT_EQ(text->fontSize, 14);
    EXPECT_EQ(text->textColor, 0x0000FFu);
    EXPECT_EQ(text->color, 0xFF0000u);
    EXPECT_EQ(text->textAlign, 2);
    EXPECT_EQ(text->contents, u"hi");
    auto *file = static_cast<CTavroFileAttachAnnot *>(m[5]);
    EXPECT_EQ(file->filePath, u"b.txt");
    EXPECT_EQ(file->description, u"what");
    EXPECT_EQ(static_cast<CTavroRedactAnnot *>(m[6])->overlayText, u"gone");
    // A note is anchored at its top-left corner and keeps its icon size.
    auto *note = static_cast<CTavroStickyNoteAnnot *>(m[7]);
    EXPECT_EQ(note->noteX, 10);
    EXPECT_EQ(note->noteY, 724);
    EXPECT_EQ(note->iconWidth, 20);
    EXPECT_EQ(note->iconHeight, 24);
    // Self-drawn kinds are left to the layer by the page rendering.
    PageAnnotEditor *e = editor();
    tavro::AnnotPageSelection page(*e, 1);
    EXPECT_TRUE(e->GetAnnot(7)->flags & PageAnnotEditor::kLayerDrawn);
    EXPECT_FALSE(e->GetAnnot(0)->flags & PageAnnotEditor::kLayerDrawn);
}

// Colours and opacity round to nearest; times, texts and the name.
TEST_F(AnnotLoaderTest, CommonProperties) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        Annot("Square", "/C [0.784 0.392 0.004] /IC [1 0 0] /CA 0.57 /T (Kim) /Subj (sub) /Contents <FEFF0041AC00> "
                        "/NM (n1) /M (D:20200708140530+09'00') /CreationDate (bad) /BS << /W 3 /S /D /D [4 2] >>"),
        Annot("Square", "/CreationDate (D:20190101000000Z)"),
    }})));
    const std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->color, 200u | 100u << 8 | 1u << 16);
    EXPECT_EQ(m[0]->fillColor, 0xFF);
    EXPECT_EQ(m[0]->opacity, 57);
    EXPECT_EQ(m[0]->author, u"Kim");
    EXPECT_EQ(m[0]->subject, u"sub");
    EXPECT_EQ(m[0]->contents, u"A\uAC00");
    EXPECT_EQ(m[0]->name, u"n1");
    EXPECT_EQ(m[0]->modificationTime, 1594184730);
    EXPECT_EQ(m[0]->creationTime, 1594184730);  // the malformed one takes the other
    EXPECT_EQ(m[0]->GetLineWidth(), 3);
    EXPECT_EQ(m[0]->borderStyle, 1);
    double dashes[CTavroAnnotation::kMaxDashes];
    EXPECT_EQ(m[0]->GetDashArray(dashes), 2);
    EXPECT_EQ(m[1]->modificationTime, 1546300800);
    EXPECT_EQ(m[1]->author, u"");
    // Without NM: the document key and the object number.
    EXPECT_EQ(m[1]->name, plat::Utf8ToUtf16(book->m_docKey + "-5"));
    // Each model has a talk holding its XML, from which an equal model comes.
    CTalk *talk = Talks()->FindTalk(u"n1");
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->number, 4);
    EXPECT_EQ(talk->GetContent(), u"A\uAC00");
    ASSERT_TRUE(talk->talker);
    EXPECT_EQ(talk->talker->GetValue(u"nm"), u"Kim");
    EXPECT_EQ(talk->tstamp, MakeTalkTimeStamp(1594184730));
    std::unique_ptr<CTavroAnnotation> again(manager()->ModelFromXml(talk->GetAppearanceXml()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToXml(), m[0]->ToXml());
}

// Corners listed around the quadrilateral (as the PDF 2.0 examples do) make
// the same box as the usual Z order.
TEST_F(AnnotLoaderTest, QuadPointOrders) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        Annot("Highlight", "/QuadPoints [100 260 300 260 100 200 300 200]"),
        Annot("Highlight", "/QuadPoints [100 200 300 200 300 260 100 260]"),
        Annot("StrikeOut", "/QuadPoints [100 200 300 200 300 260 100 260]"),
    }})));
    const std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 3u);
    for (CTavroAnnotation *model : m) {
        auto *mark = static_cast<CTavroMarkupAnnot *>(model);
        ASSERT_EQ(mark->boxes.size(), 1u);
        const TOrientedBox &b = mark->boxes[0];
        EXPECT_EQ(std::vector<double>({b.x1, b.y1, b.vx, b.vy, b.hx, b.hy}),
                  (std::vector<double>{100, 200, 0, 60, 200, 0}));
    }
    auto *strike = static_cast<CTavroMarkupAnnot *>(m[2]);
    ASSERT_EQ(strike->lines.size(), 1u);
    EXPECT_EQ(strike->lines[0][1], 230);
    EXPECT_EQ(strike->lines[0][3], 230);
}

TEST_F(AnnotLoaderTest, LoadsEachPageOnce) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{Annot("Square")}, {Annot("Circle"), Annot("Ink", "/InkList [[1 2 3 4]]")}})));
    EXPECT_EQ(Models().size(), 3u);
    EXPECT_EQ(manager()->LoadPageModels(0), 0);
    EXPECT_EQ(manager()->LoadPageModels(2), 0);
    manager()->Reset();
    EXPECT_EQ(manager()->LoadPageModels(2), 2);
    EXPECT_EQ(manager()->LoadPageModels(0), 1);
    EXPECT_EQ(manager()->LoadPageModels(9), 0);  // beyond the pages: all, all loaded
    EXPECT_EQ(Models()[0]->page, 1);
}

// Feature keys read only with their support; tables of names.
TEST_F(AnnotLoaderTest, DragDropAndToggleLayers) {
    const std::string doc = AnnotPages({{
        Annot("Stamp", "/F 2 /TAVRO_DRAGNDROP.TYPE /Drag /TAVRO_DRAGNDROP.HOTSPOT 5 /TAVRO_DRAGNDROP.SOURCE (s)"),
        Annot("Square", "/TAVRO_DRAGNDROP.TYPE /Drop /TAVRO_DRAGNDROP.ALIGN /Random /TAVRO_DRAGNDROP.FIT /FitV"),
        Annot("Square", "/TAVRO_DRAGNDROP.TYPE /Drop /TAVRO_DRAGNDROP.ALIGN /Middle /TAVRO_DRAGNDROP.CAPACITY 3"),
        Annot("Square", "/TAVRO_TOGGLELAYER.ACTION /Zoom /TAVRO_TOGGLELAYER.GROUPTYPE /InUnison "
                        "/TAVRO_TOGGLELAYER.INITIALHIDDEN true /TAVRO_ZOOMBOX.KEEPFOCUS 1 /CA 0"),
        Annot("Square", "/TAVRO_TOGGLELAYER.GROUP /g /TAVRO_TOGGLELAYER.GROUPTYPE /InUnison /Subj (TEST.TOGGLELAYER)"),
    }});
    ASSERT_TRUE(OpenBytes(doc));
    // Without support: the hidden stamp is left out, no records.
    std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 4u);
    for (CTavroAnnotation *model : m) {
        EXPECT_FALSE(model->dragDrop);
        EXPECT_FALSE(model->brem);
    }
    book->m_properties->SetFlag("SUPPORT_DRAGDROP");
    book->m_properties->SetFlag("SUPPORT_BREM");
    ASSERT_EQ(Reload(), 5);
    m = Models();
    ASSERT_TRUE(m[0]->dragDrop);
    EXPECT_EQ(m[0]->dragDrop->type, 0);
    EXPECT_EQ(m[0]->dragDrop->hotSpot, 5);
    EXPECT_EQ(m[0]->dragDrop->source, u"s");
    ASSERT_TRUE(m[1]->dragDrop && m[2]->dragDrop);
    EXPECT_EQ(m[1]->dragDrop->alignment, 6);
    EXPECT_EQ(m[1]->dragDrop->fit, 2);
    EXPECT_EQ(m[2]->dragDrop->alignment, 0);
    EXPECT_EQ(m[2]->dragDrop->capacity, 3);
    ASSERT_TRUE(m[3]->brem && m[4]->brem);
    EXPECT_EQ(m[3]->brem->action, u"Zoom");
    EXPECT_EQ(m[3]->brem->groupType, 0);  // ignored without a group
    EXPECT_EQ(m[3]->brem->initialHidden, 1);
    EXPECT_EQ(m[3]->brem->keepFocus, 0);  // 1 is no boolean
    EXPECT_EQ(m[3]->brem->toggled, 0);    // hidden as it started
    EXPECT_EQ(m[4]->brem->action, u"Toggle");
    EXPECT_EQ(m[4]->brem->group, u"g");
    EXPECT_EQ(m[4]->brem->groupType, 2);
    tavro::AnnotPageSelection page(*editor(), 1);
    EXPECT_TRUE(editor()->GetAnnot(3)->flags & AnnotToggleLayer);
}

// State-less replies are talks of their parent, however their IRT loop;
// a reply with a state is a note of its own.
TEST_F(AnnotLoaderTest, RepliesBecomeTalks) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        Annot("Text", "/NM (root) /T (a)"),                                                         // 4
        Annot("Text", "/IRT 4 0 R /NM (r1) /Contents (first) /T (b) /M (D:20200101000000Z)"),       // 5
        Annot("Text", "/IRT 5 0 R /NM (r2) /Contents (second) /CreationDate (D:20200102000000Z)"),  // 6
        Annot("Text", "/IRT 4 0 R /NM (st) /State (Accepted) /StateModel (Review)"),                // 7
        Annot("Text", "/IRT 9 0 R /NM (loopA)"),                                                    // 8
        Annot("Text", "/IRT 8 0 R /NM (loopB)"),                                                    // 9
    }})));
    const std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1]->name, u"st");
    CTalk *root = Talks()->FindTalk(u"root");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->replies.size(), 1u);
    CTalk *r1 = root->replies[0].get();
    EXPECT_EQ(r1->talkId, u"r1");
    EXPECT_EQ(r1->number, 5);
    EXPECT_EQ(r1->GetContent(), u"first");
    EXPECT_EQ(r1->talker->GetValue(u"nm"), u"b");
    EXPECT_EQ(r1->tstamp, MakeTalkTimeStamp(1577836800));
    ASSERT_EQ(r1->replies.size(), 1u);
    EXPECT_EQ(r1->replies[0]->talkId, u"r2");
    EXPECT_EQ(r1->replies[0]->tstamp, MakeTalkTimeStamp(1577923200));
    EXPECT_FALSE(Talks()->FindTalk(u"loopA"));
}

TEST_F(AnnotLoaderTest, PopupsAndNames) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        Annot("Square", "/Popup 5 0 R /NM (A)"),                                        // 4
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 0 0] /Open true /Parent 4 0 R >>",  // 5
        Annot("Square", "/Popup 7 0 R /NM (A)"),                                        // 6
        "<< /Type /Annot /Subtype /Popup /Rect [400 500 700 600] /Parent 6 0 R >>",     // 7
        Annot("Square", "/Popup 99 0 R"),                                               // 8
    }})));
    const std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0]->popupOpen, 1);
    EXPECT_EQ(m[0]->popupX, 100);
    EXPECT_EQ(m[0]->popupY, 200);
    EXPECT_EQ(m[0]->popupWidth, 150);
    EXPECT_EQ(m[0]->popupHeight, 120);
    EXPECT_EQ(m[1]->popupOpen, 0);
    EXPECT_EQ(m[1]->popupX, 400);
    EXPECT_EQ(m[1]->popupY, 600);
    EXPECT_EQ(m[1]->popupWidth, 300);
    EXPECT_EQ(m[1]->popupHeight, 120);  // 100 raised to the minimum
    EXPECT_EQ(m[2]->popupWidth, 150);
    EXPECT_EQ(m[0]->name, u"A");
    EXPECT_EQ(m[1]->name, u"A-6");
}

// Single-point typewriters: laid out at the point, from RC when Contents
// is empty; without any text removed. Either way the document changed.
using AnnotLoaderReferenceTest = AnnotLoaderTest;

TEST_F(AnnotLoaderReferenceTest, PointTypewriters) {
    REQUIRE_TOOL("mutool");
    const std::string tw = "<< /Type /Annot /Subtype /FreeText /IT /FreeTextTypewriter /DA (/Helv 12 Tf 0 g) ";
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        tw + "/Rect [100 100 100 100] >>",
        tw + "/Rect [100 100 100 100] /Contents (abc) >>",
        tw + "/Rect [200 300 200 300] /RC (<body><p>from rich</p></body>) >>",
    }})));
    const std::vector<CTavroAnnotation *> m = Models();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->contents, u"abc");
    EXPECT_EQ(m[1]->contents, u"from rich");
    double shape[4];
    m[0]->GetShapeRect(shape);
    EXPECT_LE(shape[0], 101);
    EXPECT_GT(shape[2], 110);
    EXPECT_LT(shape[1], 100);
    EXPECT_GT(shape[3], 100);
    EXPECT_EQ(static_cast<CTavroFreeTextAnnot *>(m[0])->typewriter, 1);
    EXPECT_EQ(manager()->m_changed.load(), 1);
    EXPECT_EQ(book->m_modified.load(), 1);
    {
        tavro::AnnotPageSelection page(*editor(), 1);
        EXPECT_EQ(editor()->GetAnnotCount(), 2);
    }
    // mutool finds the first letter's origin on the point, in any rotation.
    for (int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        ASSERT_TRUE(OpenBytes(AnnotPages(
            {{tw + "/Rect [300 400 300 400] /Contents (abc) /Rotate " + std::to_string(rotation) + " >>"}})));
        book->m_modified = 1;
        const std::string saved = Save();
        ASSERT_FALSE(saved.empty());
        std::string text;
        ASSERT_EQ(tavro::test::RunTool(
                      tavro::test::CommandLine({"mutool", "draw", "-q", "-F", "stext", "-o", "-", saved, "1"}) +
                          " 2>/dev/null",
                      &text),
                  0);
        const size_t at = text.find("<char ");
        ASSERT_NE(at, std::string::npos);
        const double x = std::stod(text.substr(text.find(" x=\"", at) + 4));
        const double y = 800 - std::stod(text.substr(text.find(" y=\"", at) + 4));
        EXPECT_NEAR(x, 300, 0.5);
        EXPECT_NEAR(y, 400, 0.5);
    }
}

// The book's lookups under the mouse find the loaded models.
TEST_F(AnnotLoaderTest, TheBookFindsTheModels) {
    plat::test::TestUi ui;
    plat::test::TestWindow window(plat::ui::Rect{0, 0, 900, 900});
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        Annot("Square", "/IC [1 0 0] /TAVRO_TOGGLELAYER.ACTION /Toggle /TAVRO_TOGGLELAYER.INITIALHIDDEN true /CA 0"),
    }})));
    book->m_bookView->Attach(&window);
    book->m_viewMode = 1;
    book->InitPageRange(book->m_bookView.get(), 1);
    book->SetZoom(100);
    book->LayoutPages(book->m_bookView.get());
    tavro::AnnotManagerService *service = book->m_annotManager.get();
    ASSERT_EQ(service->Count(), 1);
    const tavro::BookPoint inside = book->PagePointToDevice(1, 200, 230);
    const tavro::BookPoint outside = book->PagePointToDevice(1, 500, 500);
    EXPECT_EQ(book->HitTestAnnot(inside.x, inside.y), 0);
    EXPECT_EQ(book->AnnotAt(inside.x, inside.y), service->GetModel(0));
    EXPECT_EQ(book->HitTestAnnot(outside.x, outside.y), -1);
    // Toggle layers only with their support: none here.
    EXPECT_EQ(service->ToggleState(0), tavro::AnnotManagerService::kNoToggle);
    book->m_properties->SetFlag("SUPPORT_BREM");
    ASSERT_EQ(Reload(), 1);
    EXPECT_EQ(service->ToggleState(0), 1);  // hidden as it started
    service->MarkChanged();
    EXPECT_EQ(book->m_modified.load(), 1);
    book.reset();  // before the window it is bound to
}

}  // namespace

// A Screen becomes a model (an animation, drag-and-drop type 3) only with
// animation support, a rendition played in its own area on no complete
// background, a button icon and an animated clip.
TEST_F(AnnotLoaderTest, AnimatedScreens) {
    auto screen = [](const std::string &type, const std::string &be, bool icon) {
        // The annotation is object 4; any object serves as the icon here.
        return Annot("Screen", std::string(icon ? "/MK << /I 3 0 R >> " : "") +
                                   "/A << /S /Rendition /OP 0 /AN 4 0 R /R << /S /MR /C << /S /MCD /CT (" + type +
                                   ") /D << /Type /Filespec /F (clip) >> >> /SP << /BE << " + be + " >> >> >> >>");
    };
    struct Case {
        std::string annot;
        bool model;
    } cases[] = {
        {screen("image/gif", "", true), true},
        {screen("application/vnd.tavro.zip-slideshow", "/W 3", true), true},
        {screen("application/vnd.tavro.zip-animation", "/B [0 0.5]", true), true},  // no complete colour
        {screen("image/gif", "", false), false},                                    // no icon
        {screen("image/gif", "/B [1 1 1]", true), false},                           // a background
        {screen("image/gif", "/W 0", true), false},                                 // a floating window
        {screen("video/mp4", "", true), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.annot);
        ASSERT_TRUE(OpenBytes(AnnotPages({{c.annot}})));
        EXPECT_EQ(Models().size(), 0u);
        book->m_properties->SetFlag("SUPPORT_ANIMATION");
        Reload();
        CTavroAnnotation *m = Only();
        EXPECT_EQ(m != nullptr, c.model);
        if (m && c.model) {
            ASSERT_TRUE(m->dragDrop);
            EXPECT_EQ(m->dragDrop->type, 3);
        }
    }
}
