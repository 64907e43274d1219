// Stamps written into documents: the marks and groups of the objects, the
// placement boxes, and headers, footers and watermarks stamped, listed and
// removed, in memory and through tavro-edit, read back by the reference
// tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "editormodule/stamps/DocumentStamps.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampObjects.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/A4Pages.h"
#include "support/writer/EditSession.h"
#include "support/writer/FontSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

using namespace tavro::test;
using namespace tavro::stamps;
using tavro::ScopedValue;

namespace {

// Pages of 595 x 842 (turned by rotate); object 4 a form of box [0 0
// 200 100], 5 an image of 100 x 50, 6 an empty stream.
std::string Pages(int count, const std::string &catalogExtra = "", int rotate = 0) {
    return A4Pages(count, catalogExtra, rotate, [](PdfBuilder &b) {
        b.addStreamAt(4, 0, "/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "0 0 1 rg 0 0 200 100 re f");
        b.addStreamAt(
            5, 0, "/Type /XObject /Subtype /Image /Width 100 /Height 50 /ColorSpace /DeviceGray /BitsPerComponent 8",
            std::string(5000, '\x40'));
        b.addStreamAt(6, 0, "", "");
    });
}

// The catalog's entry, resolved.
void CatalogEntry(XRefTable *x, const char *key, PDFValue *out) {
    ScopedValue catalog;
    x->fetch(x->getRootNum(), x->getRootGen(), &catalog);
    catalog->dictGetResolved(key, out);
}

int Length(const PDFValue &dict, const char *key) {
    ScopedValue v;
    dict.dictGetResolved(key, &v);
    return v->isArray() ? v->arrayGetLength() : -1;
}

std::string StreamBytes(XRefTable *x, const PDFValue &value) {
    ScopedValue resolved;
    value.resolve(x, &resolved);
    if (!resolved->isStream()) return "";
    std::string out;
    Stream *s = resolved->getStream();
    s->rewind();
    for (int c; (c = s->readByte()) >= 0;) out += char(c);
    s->close();
    return out;
}

// The matrices the page's content uses to draw XObjects inside the tag.
std::vector<std::vector<double>> Placements(EditSession &s, int page, const char *tag) {
    ScopedValue pageRef, pageDict, contents;
    const ObjRef *ref = s.doc->getCatalog()->getPageRef(page);
    s.xref()->makeRef(ref->num, ref->gen, &pageRef);
    pageRef->resolve(s.xref(), &pageDict);
    pageDict->dictGetRaw("Contents", &contents);
    std::string bytes;
    if (contents->isArray()) {
        for (int i = 0; i < contents->arrayGetLength(); ++i) {
            ScopedValue e;
            contents->arrayGetRaw(i, &e);
            bytes += StreamBytes(s.xref(), e.get()) + "\n";
        }
    } else {
        bytes = StreamBytes(s.xref(), contents.get());
    }
    std::vector<std::vector<double>> found;
    const std::string open = std::string("/") + tag + " BMC";
    for (size_t at = 0; (at = bytes.find(open, at)) != std::string::npos; at += open.size()) {
        std::istringstream in(bytes.substr(at + open.size()));
        std::string q;
        std::vector<double> m(6);
        in >> q;
        for (double &v : m) in >> v;
        if (q == "q" && in) found.push_back(m);
    }
    return found;
}

bool IsStreamObject(EditSession &s, int32_t n) {
    ScopedValue ref, v;
    s.xref()->makeRef(n, -1, &ref);
    ref->resolve(s.xref(), &v);
    return v->isStream();
}

constexpr const char *kDejaVu = "fontFile DejaVuSans /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n";

}  // namespace

TEST(StampObjects, TwoWatermarkGroupsAreListedOnceEach) {
    TempDir dir;
    // An existing View entry keeps its group and takes the new ones.
    auto s = OpenForEdit(dir.writeFile(
        "in.pdf", Pages(1, "/OCProperties << /OCGs [7 0 R] /D << /AS [<< /Category [/View] /Event /View /OCGs [7 0 R] "
                           ">>] >> >>")));
    ASSERT_TRUE(s);
    const int32_t first = NewWatermarkOCG(s->editor.get());
    const int32_t second = NewWatermarkOCG(s->editor.get());
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    ScopedValue props, d, as;
    CatalogEntry(s->xref(), "OCProperties", &props);
    ASSERT_TRUE(props->isDict());
    EXPECT_EQ(Length(props.get(), "OCGs"), 3);
    props->dictGetResolved("D", &d);
    EXPECT_EQ(Length(d.get(), "ON"), 2);
    d->dictGetResolved("AS", &as);
    ASSERT_EQ(as->arrayGetLength(), 3) << "one View, one Print, one Export entry";
    const char *events[] = {"View", "Print", "Export"};
    for (int i = 0; i < 3; ++i) {
        ScopedValue entry, event;
        as->arrayGetResolved(i, &entry);
        entry->dictGetResolved("Event", &event);
        EXPECT_TRUE(event->isName(events[i]));
        EXPECT_EQ(Length(entry.get(), "OCGs"), i == 0 ? 3 : 2);
    }
    ScopedValue group, name, usage, exportState;
    s->xref()->makeRef(first, -1, &group);
    ScopedValue groupDict;
    group->resolve(s->xref(), &groupDict);
    groupDict->dictGetResolved("Name", &name);
    EXPECT_EQ(name->getString()->toStdString(), "Watermark");
    // The open document counts the groups at once.
    OptContentConfig *oc = s->doc->getOptContentConfig();
    ASSERT_TRUE(oc);
    // New objects have no generation until they are written.
    EXPECT_TRUE(oc->findGroup(first, -1));
    EXPECT_TRUE(oc->findGroup(second, -1));
    // Shown and printed, not exported.
    OptContentGroup *layer = oc->findGroup(first, -1);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->getState());
    oc->applyUsage("Export");
    EXPECT_FALSE(layer->getState());
    oc->applyUsage("Print");
    EXPECT_TRUE(layer->getState());
}

TEST(StampObjects, DirectCatalogPieceInfoBecomesIndirect) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", Pages(1, "/PieceInfo << /Other << /Private 5 >> >>")));
    ASSERT_TRUE(s);
    PDFValue records;
    records.initArray(s->xref());
    ASSERT_EQ(SetHeaderFooterRecords(s->editor.get(), records), 1);
    ScopedValue catalog, raw, piece, other, app;
    s->xref()->fetch(s->xref()->getRootNum(), s->xref()->getRootGen(), &catalog);
    catalog->dictGetRaw("PieceInfo", &raw);
    EXPECT_TRUE(raw->isReference());
    raw->resolve(s->xref(), &piece);
    piece->dictGetResolved("Other", &other);
    EXPECT_TRUE(other->isDict()) << "the old entries stay";
    piece->dictGetResolved(kHeaderFooterApp, &app);
    ASSERT_TRUE(app->isDict());
    ScopedValue priv;
    app->dictGetResolved("Private", &priv);
    EXPECT_EQ(Length(priv.get(), kHeaderFooterKey), 0);
}

TEST(StampObjects, MarksInShortAndLongForm) {
    TempDir dir;
    auto s = OpenForEdit(dir.writeFile("in.pdf", Pages(1)));
    ASSERT_TRUE(s);
    CDocUpdateEditor *e = s->editor.get();
    // A watermark form carries the short form.
    const int32_t form = NewWatermarkXObject(e, 4, 0, 0.5);
    ASSERT_GT(form, 0);
    const std::string old = "<Watermark Type=\"0\"/>";
    // The short form's key sits beside Private.
    ScopedValue formRef;
    s->xref()->makeRef(form, -1, &formRef);
    XPDObj *obj = s->writer->GetObject(formRef.get());
    ASSERT_TRUE(obj);
    {
        ScopedValue piece, app;
        obj->value.getStream()->getDict()->getResolved("PieceInfo", &piece);
        piece->dictGetResolved(kWatermarkApp, &app);
        app->getDict()->set(kWatermarkSettingsKey, *PDFValue().initString(DynString::fromCStr(old.c_str())));
    }
    EXPECT_EQ(GetXObjectPieceInfoString(e, form, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey), old);
    EXPECT_EQ(GetXObjectPieceInfoString(e, form, kWatermarkApp, "OTHER", kWatermarkSettingsKey), std::nullopt);
    // A key moves it to the long form, held in a new indirect PieceInfo.
    const std::string fresh = "<Watermark Type=\"1\"/>";
    EXPECT_EQ(SetXObjectPieceInfo(e, form, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey, &fresh), form);
    ScopedValue raw, piece, app, beside, priv, mc;
    obj->value.getStream()->getDict()->getRaw("PieceInfo", &raw);
    EXPECT_TRUE(raw->isReference());
    raw->resolve(s->xref(), &piece);
    piece->dictGetResolved(kWatermarkApp, &app);
    app->dictGetResolved(kWatermarkSettingsKey, &beside);
    EXPECT_FALSE(beside->isString()) << "the old key beside Private is gone";
    app->dictGetResolved("Private", &priv);
    ASSERT_TRUE(priv->isDict());
    priv->dictGetResolved("MC", &mc);
    EXPECT_TRUE(mc->isName(kWatermarkTag));
    EXPECT_EQ(GetXObjectPieceInfoString(e, form, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey), fresh);
    // Against another MC the marker reads nothing; without a marker it reads.
    EXPECT_EQ(GetXObjectPieceInfoString(e, form, kWatermarkApp, kHeaderTag, kWatermarkSettingsKey), std::nullopt);
    EXPECT_EQ(GetXObjectPieceInfoString(e, form, kWatermarkApp, nullptr, kWatermarkSettingsKey), fresh);
    // An indirect PieceInfo is updated in place.
    EXPECT_EQ(SetXObjectPieceInfo(e, form, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey, nullptr), 0);
    EXPECT_EQ(GetXObjectPieceInfoString(e, form, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey), std::nullopt);
    EXPECT_EQ(SetXObjectPieceInfo(e, 6, kWatermarkApp, kWatermarkTag, nullptr, nullptr), 0) << "no form or image";
}

TEST(StampPlacement, ShownBoxes) {
    CHeaderFooterData footer;
    footer.position = 4;
    footer.bottom = 10;
    int box[4];
    HeaderFooterShownBox(footer, 595, 842, 20, 12, box);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{287, 820, 307, 832}));
    CHeaderFooterData right;
    right.position = 2, right.top = 5, right.right = 30;
    HeaderFooterShownBox(right, 595, 842, 40, 12, box);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{525, 5, 565, 17}));

    struct Case {
        int position, moveX, moveY;
        std::vector<int> box;
    } cases[] = {
        {1, 0, 20, {247, 802, 347, 822}},    // bottom, 20 above the edge
        {21, 0, 20, {247, 20, 347, 40}},     // top, 20 below the edge
        {11, 10, 10, {257, 401, 357, 421}},  // middle: right and up
        {20, 15, 0, {15, 0, 115, 20}},       // top left
        {12, 15, 0, {480, 411, 580, 431}},   // middle right, away from the edge
    };
    for (const Case &c : cases) {
        WatermarkPlacement p;
        p.position = c.position, p.moveX = c.moveX, p.moveY = c.moveY;
        WatermarkShownBox(p, 595, 842, 100, 20, box);
        EXPECT_EQ(std::vector<int>(box, box + 4), c.box) << c.position;
    }
    double w = 100, h = 20;
    RotatedBounds(90, &w, &h);
    EXPECT_NEAR(w, 20, 1e-9);
    EXPECT_NEAR(h, 100, 1e-9);
    w = 100, h = 100;
    RotatedBounds(-315, &w, &h);
    EXPECT_NEAR(w, 100 * std::sqrt(2.0), 1e-9);
}

TEST(StampPlacement, ShownPageToPdf) {
    TempDir dir;
    auto flat = OpenForEdit(dir.writeFile("flat.pdf", Pages(1)));
    auto turned = OpenForEdit(dir.writeFile("turned.pdf", Pages(1, "", 90)));
    ASSERT_TRUE(flat && turned);
    EXPECT_EQ(PageDisplayWidth(flat->doc, 1, 100), 595);
    EXPECT_EQ(PageDisplayHeight(flat->doc, 1, 50), 421);
    EXPECT_EQ(PageDisplayWidth(turned->doc, 1, 100), 842);
    EXPECT_EQ(PageDisplayWidth(turned->doc, 2, 100), 0);
    const int footer[4] = {287, 820, 307, 832};
    double out[4];
    ASSERT_TRUE(DisplayRectToPdf(flat->doc, 1, footer, 100, out));
    EXPECT_EQ(std::vector<double>(out, out + 4), (std::vector<double>{287, 22, 307, 10}));
    double x, y;
    DisplayPointToPdf(turned->doc, 1, 100, 10, 20, &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 10);
}

TEST(DocumentStamps, HeadersFootersPlacedListedAndRemoved) {
    FontSession fs(kDejaVu, Pages(3));
    ASSERT_TRUE(fs.fonts);
    EditSession &s = *fs.session;
    CPageEditSession session(s.editor.get());
    CHeaderFooterData footer;
    footer.name = u"H4", footer.position = 4, footer.format = u"%d", footer.bottom = 10,
    footer.fontname = u"DejaVuSans";
    footer.postScriptName = "DejaVuSans";
    CHeaderFooterData header;
    header.name = u"H1", header.position = 1, header.format = u"Title", header.top = 20;
    header.postScriptName = "DejaVuSans";
    header.pageSubset = kOddPages;
    ASSERT_EQ(InsertHeaderFooter(session, footer, 1, 3), 3);
    ASSERT_EQ(InsertHeaderFooter(session, header, 1, 99), 2);
    CHeaderFooterData empty;
    EXPECT_EQ(InsertHeaderFooter(session, empty, 1, 3), 0);

    // Footer of page 2: unscaled, centred, its bottom 10 above the page's.
    const auto placed = Placements(s, 2, kFooterTag);
    ASSERT_EQ(placed.size(), 1u);
    const std::string resource = session.ListPenFields(2, kHeaderFooterApp, kFooterTag).at(0);
    const int32_t footerForm = s.editor->GetPageXObject(2, resource.c_str());
    double w = 0, h = 0;
    ASSERT_TRUE(s.editor->GetXObjectSize(footerForm, &w, &h));
    int32_t footerMark = 0;
    {
        ScopedValue ref, form, raw;
        s.xref()->makeRef(footerForm, -1, &ref);
        ref->resolve(s.xref(), &form);
        form->getStream()->getDict()->getRaw("PieceInfo", &raw);
        ASSERT_TRUE(raw->isReference()) << "the long form is an object of its own";
        footerMark = raw->getRefNum();
    }
    EXPECT_NEAR(placed[0][0], 1, 1e-4);
    EXPECT_NEAR(placed[0][3], 1, 1e-4);
    EXPECT_NEAR(placed[0][4] + w / 2, 297.5, 1);
    // The shown box's corners are whole points: (y0, y1) truncated.
    const double y0 = std::floor(842 - h - 10), y1 = std::floor(y0 + h);
    EXPECT_NEAR(placed[0][5], 842 - (y0 + y1) / 2 - h / 2, 1e-3);
    EXPECT_TRUE(Placements(s, 2, kHeaderTag).empty()) << "the header goes on odd pages";
    EXPECT_EQ(ReadHeaderFooterRecords(session).size(), 2u);

    // Removing footers leaves the headers and their record.
    EXPECT_EQ(RemoveHeaderFooter(session, kFooterTag), 3);
    EXPECT_FALSE(IsStreamObject(s, footerForm));
    {
        ScopedValue ref, mark;
        s.xref()->makeRef(footerMark, -1, &ref);
        ref->resolve(s.xref(), &mark);
        EXPECT_FALSE(mark->isDict()) << "its mark goes with it";
    }
    for (int p = 1; p <= 3; ++p) {
        EXPECT_TRUE(Placements(s, p, kFooterTag).empty()) << p;
        EXPECT_TRUE(session.ListPenFields(p, kHeaderFooterApp, kFooterTag).empty()) << p;
    }
    EXPECT_EQ(Placements(s, 3, kHeaderTag).size(), 1u);
    const auto records = ReadHeaderFooterRecords(session);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.begin()->first, "H1");
    EXPECT_EQ(RemoveHeaderFooter(session, kFooterTag), 0);
}

TEST(DocumentStamps, RotatedPageKeepsReadingDirection) {
    FontSession fs(kDejaVu, Pages(1, "", 90));
    ASSERT_TRUE(fs.fonts);
    CPageEditSession session(fs.editor());
    CHeaderFooterData header;
    header.name = u"H0", header.position = 0, header.format = u"Left", header.left = 30, header.top = 30;
    header.postScriptName = "DejaVuSans";
    ASSERT_EQ(InsertHeaderFooter(session, header, 1, 1), 1);
    const auto placed = Placements(*fs.session, 1, kHeaderTag);
    ASSERT_EQ(placed.size(), 1u);
    // Turned a quarter counter-clockwise at scale 1: upright once the page
    // is shown turned clockwise. The shown top left is the page's origin.
    EXPECT_NEAR(placed[0][0], 0, 1e-4);
    EXPECT_NEAR(placed[0][1], 1, 1e-4);
    EXPECT_NEAR(placed[0][2], -1, 1e-4);
    EXPECT_LT(placed[0][5], 60);
}

TEST(DocumentStamps, WatermarksPlacedReadAndRemoved) {
    FontSession fs(kDejaVu, Pages(4));
    ASSERT_TRUE(fs.fonts);
    EditSession &s = *fs.session;
    CPageEditSession session(s.editor.get());
    const int32_t text = CreateTextXObject(session, u"DRAFT", 255, 0, 0, "DejaVuSans", 1, 100, 100, 48);
    ASSERT_GT(text, 0);
    WatermarkPlacement p;
    p.firstPage = 1, p.lastPage = 4, p.subset = 2, p.rotation = 45, p.settings = "<Watermark Type=\"0\"/>";
    const int32_t textMark = InsertWatermark(session, text, p);
    ASSERT_GT(textMark, 0);
    EXPECT_TRUE(Placements(s, 1, kWatermarkTag).empty()) << "even pages only";
    auto placed = Placements(s, 2, kWatermarkTag);
    ASSERT_EQ(placed.size(), 1u);
    // Its box is its rotated bounds: drawn at scale 1.
    EXPECT_NEAR(placed[0][0], std::cos(M_PI / 4), 0.02);
    EXPECT_NEAR(placed[0][1], std::sin(M_PI / 4), 0.02);

    // An image keeps its box and shrinks into it.
    WatermarkPlacement image;
    image.firstPage = 1, image.lastPage = 4, image.rotation = 45, image.width = 100, image.height = 50;
    const int32_t imageMark = InsertWatermark(session, 5, image);
    ASSERT_GT(imageMark, 0);
    placed = Placements(s, 1, kWatermarkTag);
    ASSERT_EQ(placed.size(), 1u);
    const double side = std::hypot(placed[0][0], placed[0][1]);
    EXPECT_LT(side, 100 * 0.75) << "the turned image fits the 100 x 50 box";

    // A source that is no XObject leaves no group behind.
    ScopedValue before;
    CatalogEntry(s.xref(), "OCProperties", &before);
    const int groups = Length(before.get(), "OCGs");
    EXPECT_EQ(InsertWatermark(session, 6, image), 0);
    ScopedValue after;
    CatalogEntry(s.xref(), "OCProperties", &after);
    EXPECT_EQ(Length(after.get(), "OCGs"), groups);

    std::map<int32_t, std::string> table;
    EXPECT_EQ(ReadWatermarks(session, &table), 2);
    EXPECT_EQ(table[textMark], p.settings);
    EXPECT_EQ(table[imageMark], "");
    EXPECT_EQ(ReadWatermarks(session, &table), 0) << "each form once";

    // One by number: its placements go, its form stays.
    EXPECT_EQ(RemoveWatermark(session, imageMark), 4);
    EXPECT_TRUE(IsStreamObject(s, imageMark));
    EXPECT_EQ(Placements(s, 2, kWatermarkTag).size(), 1u);
    // All: the forms go too.
    EXPECT_EQ(RemoveWatermark(session, 0), 2);
    EXPECT_FALSE(IsStreamObject(s, textMark));
    for (int page = 1; page <= 4; ++page) EXPECT_TRUE(Placements(s, page, kWatermarkTag).empty());
}
