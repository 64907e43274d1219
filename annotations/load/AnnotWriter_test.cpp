// Models written into their document: every kind created, saved as an
// update, checked by qpdf and drawn by mutool, reopened and loaded again;
// the writer's edge cases; talk replies written as reply annotations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PngFile.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "annotations/load/AnnotEntries.h"
#include "annotations/load/AnnotWriter.h"
#include "annotations/model/AnnotMarks.h"
#include "annotations/model/AnnotMarkups.h"
#include "annotations/model/AnnotShapes.h"
#include "book/CMyPDF.h"
#include "document/PageAnnotation.h"
#include "gdiplus/GpGraphics.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "talk/TalkClient.h"

using tavro::test::AnnotPages;

namespace {

constexpr uint32_t kColor = 200u | 100u << 8 | 1u << 16;
// Page coordinates come back through reals written with few decimals.
constexpr double kTolerance = 0.01;

std::unique_ptr<CTavroAnnotation> NewModel(int kind) {
    const TFPoint ink[] = {{110, 210}, {150, 260}, {190, 215}};
    std::unique_ptr<CTavroAnnotation> m;
    switch (kind) {
        case kAnnotRectangle: m.reset(new CTavroRectangleAnnot(2, 100, 200, 300, 260)); break;
        case kAnnotEllipse: m.reset(new CTavroEllipseAnnot(1, 100, 200, 300, 260)); break;
        case kAnnotStickyNote: m.reset(new CTavroStickyNoteAnnot(100, 400)); break;
        case kAnnotLine: {
            auto *line = new CTavroLineAnnot(1.5, 110, 210, 290, 250);
            line->SetLineEnding(1, u"OpenArrow");
            m.reset(line);
            break;
        }
        case kAnnotPolyline: m.reset(new CTavroPolylineAnnot(ink, 3)); break;
        case kAnnotInk: {
            auto *i = new CTavroInkAnnot(ink, 3);
            i->AddStroke(ink, 2);
            m.reset(i);
            break;
        }
        case kAnnotHighlight:
        case kAnnotUnderline:
        case kAnnotStrikeOut: {
            CTavroMarkupAnnot *mark =
                kind == kAnnotHighlight   ? static_cast<CTavroMarkupAnnot *>(new CTavroHighlightAnnot(2))
                : kind == kAnnotUnderline ? static_cast<CTavroMarkupAnnot *>(new CTavroUnderlineAnnot(2))
                                          : new CTavroStrikeOutAnnot(2);
            TOrientedBox box;
            box.x1 = 100, box.y1 = 200, box.vx = 0, box.vy = 14, box.hx = 150, box.hy = 0;
            mark->boxes.push_back(box);
            mark->rect[0] = 100, mark->rect[1] = 200, mark->rect[2] = 250, mark->rect[3] = 214;
            m.reset(mark);
            break;
        }
        case kAnnotFreeText: {
            auto *t = new CTavroFreeTextAnnot(1, 0, 100, 200, 300, 260);
            t->fontSize = 14;
            t->textColor = 0x0000FF;
            t->textAlign = 1;
            m.reset(t);
            break;
        }
        case kAnnotStamp: {
            auto *s = new CTavroStampAnnot(100, 200, 300, 260, 1);
            s->stampName = u"Approved";
            m.reset(s);
            break;
        }
        case kAnnotRedact: {
            auto *r = new CTavroRedactAnnot(100, 200, 300, 260);
            r->overlayText = u"gone";
            r->overlayTextColor = 128;
            r->overlayFontSize = 10;
            r->fillColor = 0x00FF00;
            m.reset(r);
            break;
        }
    }
    m->page = 1;
    m->color = kColor;
    m->opacity = 57;
    m->author = u"\uAE40 author";
    m->subject = u"subject";
    m->contents = u"contents \uAC00";
    m->name = u"name-" + std::u16string(1, char16_t(u'a' + kind));
    m->creationTime = 1594184730;
    m->modificationTime = 1594184790;
    return m;
}

std::vector<double> Geometry(CTavroAnnotation *m) {
    std::vector<double> g;
    if (auto *mark = dynamic_cast<CTavroMarkupAnnot *>(m))
        for (const TOrientedBox &b : mark->boxes) g.insert(g.end(), {b.x1, b.y1, b.vx, b.vy, b.hx, b.hy});
    else if (auto *line = dynamic_cast<CTavroLineAnnot *>(m))
        g.assign(line->points, line->points + 4);
    else if (auto *list = dynamic_cast<CTavroPointListAnnot *>(m))
        for (const auto &l : list->lists)
            for (const TFPoint &p : l) g.insert(g.end(), {p.x, p.y});
    else if (auto *note = dynamic_cast<CTavroStickyNoteAnnot *>(m))
        g = {note->noteX, note->noteY};
    else {
        double s[4];
        m->GetShapeRect(s);
        g.assign(s, s + 4);
    }
    return g;
}

void ExpectSameModel(CTavroAnnotation *a, CTavroAnnotation *b) {
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->page, b->page);
    EXPECT_EQ(a->color, b->color);
    if (a->HasFillColor()) {
        EXPECT_EQ(a->fillColor, b->fillColor);
    }
    EXPECT_EQ(a->opacity, b->opacity);
    EXPECT_EQ(a->author, b->author);
    EXPECT_EQ(a->subject, b->subject);
    EXPECT_EQ(a->contents, b->contents);
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(a->creationTime, b->creationTime);
    EXPECT_EQ(a->modificationTime, b->modificationTime);
    EXPECT_EQ(a->lineEndings[1], b->lineEndings[1]);
    const std::vector<double> ga = Geometry(a), gb = Geometry(b);
    ASSERT_EQ(ga.size(), gb.size());
    for (size_t i = 0; i < ga.size(); ++i) EXPECT_NEAR(ga[i], gb[i], kTolerance) << i;
}

class AnnotWriterTest : public tavro::test::AnnotModelBookTest {
protected:
    // A model added to the manager and created in the document.
    CTavroAnnotation *Create(std::unique_ptr<CTavroAnnotation> m) {
        CTavroAnnotation *placed = m.get();
        manager()->AddAnnotation(std::move(m));
        EXPECT_GT(CreatePdfAnnot(*manager(), editor(), placed), 0);
        return placed;
    }
    std::string SaveChecked() {
        const std::string saved = Save();
        EXPECT_FALSE(saved.empty());
        EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
        return saved;
    }
    CTavroAnnotation *Find(const std::u16string &name) {
        for (CTavroAnnotation *m : Models())
            if (m->name == name) return m;
        return nullptr;
    }
};

const std::vector<int> kKinds = {kAnnotRectangle, kAnnotEllipse,  kAnnotStickyNote, kAnnotLine,
                                 kAnnotPolyline,  kAnnotInk,      kAnnotHighlight,  kAnnotUnderline,
                                 kAnnotStrikeOut, kAnnotFreeText, kAnnotStamp,      kAnnotRedact};

// Every kind: created, saved, clean for qpdf, drawn by mutool, and loaded
// back with the same fields.
using AnnotWriterReferenceTest = AnnotWriterTest;

TEST_F(AnnotWriterReferenceTest, EveryKindRoundTrips) {
    REQUIRE_TOOL("mutool", "qpdf");
    for (int kind : kKinds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(OpenBytes(AnnotPages({{}})));
        CTavroAnnotation *made = Create(NewModel(kind));
        const std::unique_ptr<CTavroAnnotation> expected = NewModel(kind);
        const std::string saved = SaveChecked();
        const std::string png = dir.file("drawn.png");
        std::string out;
        ASSERT_EQ(
            tavro::test::RunTool(
                tavro::test::CommandLine({"mutool", "draw", "-q", "-r", "72", "-o", png, saved, "1"}) + " 2>&1", &out),
            0);
        EXPECT_EQ(out.find("error"), std::string::npos) << out;
        tavro::PngImage image;
        ASSERT_TRUE(tavro::ReadPngRgb(png, &image));
        // Something of the annotation shows inside its rectangle.
        int inked = 0;
        const double *r = made->rect;
        for (int y = int(800 - r[3]); y < int(800 - r[1]); ++y)
            for (int x = int(r[0]); x < int(r[2]); ++x) {
                const uint8_t *p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
                if (p[0] < 250 || p[1] < 250 || p[2] < 250) ++inked;
            }
        EXPECT_GT(inked, 0) << saved;
        ASSERT_TRUE(Open(saved));
        const std::vector<CTavroAnnotation *> loaded = Models();
        ASSERT_EQ(loaded.size(), 1u);
        ExpectSameModel(expected.get(), loaded[0]);
    }
}

// Rounded to nearest, colour and opacity survive any number of cycles.
TEST_F(AnnotWriterReferenceTest, ColourAndOpacityKeepThroughCycles) {
    REQUIRE_TOOL("qpdf");
    ASSERT_TRUE(OpenBytes(AnnotPages({{}})));
    Create(NewModel(kAnnotRectangle));
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(Open(SaveChecked()));
        ASSERT_EQ(Models().size(), 1u);
        CTavroAnnotation *m = Models()[0];
        EXPECT_EQ(m->color, kColor) << cycle;
        EXPECT_EQ(m->opacity, 57) << cycle;
        m->modificationTime += 60;
        ASSERT_GT(WriteModel(*manager(), editor(), m, 1, 1), 0);
    }
}

TEST_F(AnnotWriterTest, WriterEdgeCases) {
    ASSERT_TRUE(OpenBytes(AnnotPages({{}})));
    std::unique_ptr<CTavroAnnotation> none = NewModel(kAnnotRectangle);
    none->color = 0xFFFFFFFFu;
    none->popupWidth = 0;
    none->popupHeight = 120;
    CTavroAnnotation *noColor = Create(std::move(none));
    CTavroAnnotation *redact = Create(NewModel(kAnnotRedact));
    std::unique_ptr<CTavroAnnotation> flipped = NewModel(kAnnotRectangle);
    flipped->SetShapeRect(300, 200, 100, 260);
    static_cast<CTavroBoxShapeAnnot *>(flipped.get())->shape[0] = 300;
    static_cast<CTavroBoxShapeAnnot *>(flipped.get())->shape[2] = 100;
    CTavroAnnotation *reversed = Create(std::move(flipped));
    auto *note = static_cast<CTavroStickyNoteAnnot *>(Create(NewModel(kAnnotStickyNote)));
    // A typewriter made in a view turned by 90 degrees reads upright.
    book->m_renderer->m_rotation = 90;
    std::unique_ptr<CTavroAnnotation> tw = NewModel(kAnnotFreeText);
    static_cast<CTavroFreeTextAnnot *>(tw.get())->typewriter = 1;
    CTavroAnnotation *typewriter = Create(std::move(tw));
    book->m_renderer->m_rotation = 0;
    CTavroAnnotation *upright = Create(NewModel(kAnnotFreeText));

    tavro::AnnotPageSelection page(*editor(), 1);
    auto entries = [&](CTavroAnnotation *m) {
        return std::make_unique<tavro::AnnotEntries>(*editor(), editor()->FindAnnotByObjNum(m->annotNumber));
    };
    EXPECT_FALSE(entries(noColor)->dict()->hasKey("C"));
    EXPECT_FALSE(entries(noColor)->dict()->hasKey("Popup"));
    EXPECT_NE(entries(redact)->Bytes("DA").find("0.502 0 0"), std::string::npos) << entries(redact)->Bytes("DA");
    EXPECT_EQ(entries(redact)->Text("OverlayText"), u"gone");
    double r[4];
    entries(reversed)->GeometryBounds(r);
    EXPECT_NEAR(r[0], 100, kTolerance);
    EXPECT_NEAR(r[2], 300, kTolerance);
    EXPECT_EQ(entries(typewriter)->Int("Rotate", 0), 270);
    EXPECT_EQ(entries(typewriter)->Name("IT"), "FreeTextTypeWriter");
    EXPECT_EQ(entries(upright)->Int("Rotate", 0), 0);
    // A note moved by (10, -5) keeps its size.
    double before[4];
    entries(note)->Rect(before);
    note->MoveBy(10, -5);
    ASSERT_GT(WriteModel(*manager(), editor(), note, 1, 0), 0);
    double after[4];
    entries(note)->Rect(after);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i] - before[i], i % 2 ? -5 : 10, kTolerance) << i;
}

// Reply talks become reply annotations once; a talk whose id names an
// existing reply updates it; the replies load back as talks.
TEST_F(AnnotWriterReferenceTest, RepliesWrittenOnceAndUpdatedByName) {
    REQUIRE_TOOL("qpdf");
    ASSERT_TRUE(OpenBytes(AnnotPages({{
        "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (root) >>",
        "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /IRT 4 0 R /NM (old) /Contents (before) >>",
    }})));
    CTalkClient *talks = manager()->m_talkClient;
    CTalk *root = talks->FindTalk(u"root");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->replies.size(), 1u);
    root->replies[0]->number = 0;  // as a peer sends it: not yet written
    root->replies[0]->SetContent(u"after");
    root->replies[0]->tstamp = u"20210715050405000";
    CTalk *fresh = talks->CreateTalk(root, nullptr, u"new");
    fresh->SetContent(u"hello");
    fresh->tstamp = u"20210716000000000";
    CTalk *deeper = talks->CreateTalk(fresh, nullptr, u"deeper");
    deeper->SetContent(u"below");
    CTavroAnnotation *model = Find(u"root");
    ASSERT_TRUE(model);
    {
        tavro::AnnotPageSelection page(*editor(), 1);
        EXPECT_EQ(WriteReplies(editor(), model, 4, root), 3);
        EXPECT_EQ(root->replies[0]->number, 5);
        EXPECT_GT(fresh->number, 5);
        // Written ones are not written again; their replies are visited.
        EXPECT_EQ(WriteReplies(editor(), model, 4, root), 0);
        EXPECT_EQ(editor()->GetAnnotCount(), 4);
    }
    ASSERT_TRUE(Open(SaveChecked()));
    CTalk *again = manager()->m_talkClient->FindTalk(u"root");
    ASSERT_TRUE(again);
    ASSERT_EQ(again->replies.size(), 2u);
    EXPECT_EQ(again->replies[0]->GetContent(), u"after");
    EXPECT_EQ(again->replies[0]->tstamp, u"20210715050405000");
    EXPECT_EQ(again->replies[1]->talkId, u"new");
    EXPECT_EQ(again->replies[1]->GetContent(), u"hello");
    ASSERT_EQ(again->replies[1]->replies.size(), 1u);
    EXPECT_EQ(again->replies[1]->replies[0]->GetContent(), u"below");
    EXPECT_EQ(Models().size(), 1u);
}

}  // namespace
