#include "annotations/model/AnnotMarkups.h"

#include <algorithm>
#include <new>

#include "annotations/model/AnnotXml.h"
#include "book/CPDFBook.h"
#include "text/TextSelection.h"

namespace {

constexpr int kStringSubjectBase = 3500;
constexpr uint32_t kHighlightColor = 237 | 255 << 8 | 17 << 16;
constexpr uint32_t kRed = 0x0000FF;
constexpr int kOutlineMargin = 3;
// Where across the run the strike-out and underline lines go.
constexpr double kStrikeShare = 0.5;
constexpr double kUnderlineShare = 0.1;

void WriteQuad(xmlNodePtr e, const CTavroMarkupAnnot::Quad &q) {
    tavro::XmlSetDouble(e, "x1", q[0]);
    tavro::XmlSetDouble(e, "y1", q[1]);
    tavro::XmlSetDouble(e, "x2", q[2]);
    tavro::XmlSetDouble(e, "y2", q[3]);
}

CTavroMarkupAnnot::Quad ReadQuad(xmlNodePtr e) {
    CTavroMarkupAnnot::Quad q{};
    tavro::XmlReadDouble(e, "x1", &q[0]);
    tavro::XmlReadDouble(e, "y1", &q[1]);
    tavro::XmlReadDouble(e, "x2", &q[2]);
    tavro::XmlReadDouble(e, "y2", &q[3]);
    return q;
}

std::vector<CTavroMarkupAnnot::Quad> ReadQuads(xmlNodePtr e, const std::string &path) {
    std::vector<CTavroMarkupAnnot::Quad> out;
    for (xmlNodePtr n : tavro::XmlNodesAt(e, path)) {
        if (out.size() >= tavro::kMaxXmlBoxes) break;
        out.push_back(ReadQuad(n));
    }
    return out;
}

}  // namespace

CTavroMarkupAnnot::CTavroMarkupAnnot(int kind, uint32_t c, int minVersion) {
    type = kind;
    color = c;
    opacity = 100;
    subject = AnnotString(kStringSubjectBase + kind);
    if (minVersion > version) version = minVersion;
}

const char *CTavroMarkupAnnot::ElementName() const {
    switch (type) {
        case kAnnotHighlight: return "TextHighlight";
        case kAnnotStrikeOut: return "TextStrikeOut";
        default: return "TextUnderline";
    }
}

void CTavroMarkupAnnot::AddBox(const TOrientedBox &box) {
    double b[4];
    box.GetBounds(b);
    if (boxes.empty()) {
        std::copy(b, b + 4, rect);
    } else {
        rect[0] = std::min(rect[0], b[0]);
        rect[1] = std::min(rect[1], b[1]);
        rect[2] = std::max(rect[2], b[2]);
        rect[3] = std::max(rect[3], b[3]);
    }
    boxes.push_back(box);
}

void CTavroMarkupAnnot::BuildFromSelection(const CTextSelection *selection, const int32_t *textRange, double lineShare,
                                           bool keepText) {
    version = 2;
    std::copy(textRange, textRange + 4, range);
    if (!selection) return;
    for (size_t i = 0; i < selection->quads.size(); ++i) {
        const TOrientedBox &in = selection->quads[i];
        const int code = i < selection->quadVertical.size() ? selection->quadVertical[i] : 0;
        const TFPoint o{in.x1, in.y1}, ph{in.x1 + in.hx, in.y1 + in.hy},
            phv{in.x1 + in.hx + in.vx, in.y1 + in.hy + in.vy};
        TOrientedBox box = in;
        if (code == 0 && !IsLeftOfEdge(o, ph, phv)) {
            box = {ph.x, ph.y, in.vx, in.vy, -in.hx, -in.hy};
        } else if (code != 0) {
            box = {phv.x, phv.y, -in.vx, -in.vy, -in.hx, -in.hy};
        }
        AddBox(box);
        if (lineShare > 0) {
            const double sx = box.x1 + lineShare * box.vx, sy = box.y1 + lineShare * box.vy;
            lines.push_back({sx, sy, sx + box.hx, sy + box.hy});
        }
    }
    if (keepText) SetMarkedText(selection->text.c_str());
}

int CTavroMarkupAnnot::HitTest(CPDFBook *book, int x, int y) {
    if (!tavro::RectContains(DeviceRectOf(book, rect).inflated(kHandleReach), x, y)) return kHitNone;
    const auto hits = [&](const double *pageRect) {
        return tavro::RectContains(DeviceRectOf(book, pageRect).inflated(kHandleReach), x, y);
    };
    if (type != kAnnotStrikeOut && boxes.empty()) {
        for (const Quad &q : rectangles)
            if (hits(q.data())) return kHitBody;
        return kHitNone;
    }
    float px = 0, py = 0;
    if (type == kAnnotHighlight && book) book->DeviceToPagePoint(&px, &py, nullptr, x, y);
    for (const TOrientedBox &b : boxes) {
        double bounds[4];
        b.GetBounds(bounds);
        if (!hits(bounds)) continue;
        // A rotated run is hit only inside its parallelogram.
        if (type == kAnnotHighlight && b.hx != 0 && b.hy != 0 && !b.HitTest(px, py)) continue;
        return kHitBody;
    }
    return kHitNone;
}

void CTavroMarkupAnnot::DrawOutline(CPDFBook *book, tavro::AnnotCanvas *canvas, const plat::ui::Rect *) {
    if (!canvas || !book) return;
    if (type != kAnnotStrikeOut && boxes.empty()) {
        for (const Quad &q : rectangles) {
            const plat::ui::Rect r = book->PageRectToDevice(page, q.data()).inflated(kOutlineMargin);
            canvas->Rectangle(r.left, r.top, r.right, r.bottom);
        }
        return;
    }
    for (const TOrientedBox &b : boxes) {
        const double pts[8] = {
            b.x1, b.y1, b.x1 + b.hx, b.y1 + b.hy, b.x1 + b.hx + b.vx, b.y1 + b.hy + b.vy, b.x1 + b.vx, b.y1 + b.vy};
        std::vector<tavro::CanvasPoint> poly;
        for (int i = 0; i < 4; ++i) {
            const tavro::BookPoint p = book->PagePointToDevice(page, float(pts[2 * i]), float(pts[2 * i + 1]));
            poly.push_back({p.x, p.y});
        }
        canvas->Polygon(poly);
    }
}

int CTavroMarkupAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    CTavroAnnotation::WriteXml(doc, e);
    xmlNodePtr child = tavro::XmlAppendChild(doc, e, ElementName());
    tavro::XmlSetInt(child, "x1", range[0]);
    tavro::XmlSetInt(child, "y1", range[1]);
    tavro::XmlSetInt(child, "x2", range[2]);
    tavro::XmlSetInt(child, "y2", range[3]);
    if (type == kAnnotHighlight) tavro::XmlSetBool(child, "rectangle", rectangleHighlight != 0);
    if (!boxes.empty() || type == kAnnotStrikeOut) {
        xmlNodePtr list = tavro::XmlAppendChild(doc, child, "Rects2");
        for (const TOrientedBox &b : boxes) {
            xmlNodePtr r = tavro::XmlAppendChild(doc, list, "Rect2");
            tavro::XmlSetDouble(r, "x1", b.x1);
            tavro::XmlSetDouble(r, "y1", b.y1);
            tavro::XmlSetDouble(r, "hx", b.hx);
            tavro::XmlSetDouble(r, "hy", b.hy);
            tavro::XmlSetDouble(r, "vx", b.vx);
            tavro::XmlSetDouble(r, "vy", b.vy);
        }
    }
    if (type == kAnnotHighlight) {
        for (const Quad &q : rectangles) WriteQuad(tavro::XmlAppendChild(doc, child, "Rect"), q);
    } else if (type == kAnnotUnderline && !rectangles.empty()) {
        xmlNodePtr list = tavro::XmlAppendChild(doc, child, "Rects");
        for (const Quad &q : rectangles) WriteQuad(tavro::XmlAppendChild(doc, list, "Rect"), q);
    }
    if (type != kAnnotHighlight) {
        xmlNodePtr list = tavro::XmlAppendChild(doc, child, "Lines");
        for (const Quad &q : lines) WriteQuad(tavro::XmlAppendChild(doc, list, "Line"), q);
    }
    return 1;
}

int CTavroMarkupAnnot::ReadXml(xmlNodePtr e) {
    rectangles.clear();
    boxes.clear();
    lines.clear();
    const int result = CTavroAnnotation::ReadXml(e);
    xmlNodePtr child = tavro::XmlFirstChild(e, ElementName());
    if (!child) return result;
    range[0] = tavro::XmlGetInt(child, "x1");
    range[1] = tavro::XmlGetInt(child, "y1");
    range[2] = tavro::XmlGetInt(child, "x2");
    range[3] = tavro::XmlGetInt(child, "y2");
    if (type == kAnnotHighlight) rectangleHighlight = tavro::XmlGetBool(child, "rectangle") ? 1 : 0;
    if (type != kAnnotHighlight) lines = ReadQuads(child, "Lines/Line");
    const bool readBoxes = type == kAnnotStrikeOut || version >= 2;
    if (readBoxes) {
        for (xmlNodePtr n : tavro::XmlNodesAt(child, "Rects2/Rect2")) {
            if (boxes.size() >= tavro::kMaxXmlBoxes) break;
            TOrientedBox b;
            tavro::XmlReadDouble(n, "x1", &b.x1);
            tavro::XmlReadDouble(n, "y1", &b.y1);
            tavro::XmlReadDouble(n, "hx", &b.hx);
            tavro::XmlReadDouble(n, "hy", &b.hy);
            tavro::XmlReadDouble(n, "vx", &b.vx);
            tavro::XmlReadDouble(n, "vy", &b.vy);
            AddBox(b);
        }
    } else if (type == kAnnotHighlight) {
        rectangles = ReadQuads(child, "Rect");
    } else if (type == kAnnotUnderline) {
        rectangles = ReadQuads(child, "Rects/Rect");
    }
    return result;
}

CTavroHighlightAnnot::CTavroHighlightAnnot(int minVersion)
    : CTavroMarkupAnnot(kAnnotHighlight, kHighlightColor, minVersion) {}

CTavroHighlightAnnot::CTavroHighlightAnnot(const CTextSelection *s, int r0, int r1, int r2, int r3)
    : CTavroMarkupAnnot(kAnnotHighlight, kHighlightColor, 2) {
    const int32_t r[4] = {r0, r1, r2, r3};
    BuildFromSelection(s, r, 0, true);
}

CTavroUnderlineAnnot::CTavroUnderlineAnnot(int minVersion) : CTavroMarkupAnnot(kAnnotUnderline, kRed, minVersion) {}

CTavroUnderlineAnnot::CTavroUnderlineAnnot(const CTextSelection *s, int r0, int r1, int r2, int r3)
    : CTavroMarkupAnnot(kAnnotUnderline, kRed, 2) {
    const int32_t r[4] = {r0, r1, r2, r3};
    BuildFromSelection(s, r, kUnderlineShare, true);
}

CTavroStrikeOutAnnot::CTavroStrikeOutAnnot(int minVersion) : CTavroMarkupAnnot(kAnnotStrikeOut, kRed, minVersion) {}

CTavroStrikeOutAnnot::CTavroStrikeOutAnnot(const CTextSelection *s, int r0, int r1, int r2, int r3)
    : CTavroMarkupAnnot(kAnnotStrikeOut, kRed, 2) {
    const int32_t r[4] = {r0, r1, r2, r3};
    BuildFromSelection(s, r, kStrikeShare, false);
}

std::unique_ptr<CTavroHighlightAnnot> NewHighlightModel(const CTextSelection *s, int r0, int r1, int r2, int r3) {
    return std::unique_ptr<CTavroHighlightAnnot>(new (std::nothrow) CTavroHighlightAnnot(s, r0, r1, r2, r3));
}

std::unique_ptr<CTavroUnderlineAnnot> NewUnderlineModel(const CTextSelection *s, int r0, int r1, int r2, int r3) {
    return std::unique_ptr<CTavroUnderlineAnnot>(new (std::nothrow) CTavroUnderlineAnnot(s, r0, r1, r2, r3));
}

std::unique_ptr<CTavroStrikeOutAnnot> NewStrikeOutModel(const CTextSelection *s, int r0, int r1, int r2, int r3) {
    return std::unique_ptr<CTavroStrikeOutAnnot>(new (std::nothrow) CTavroStrikeOutAnnot(s, r0, r1, r2, r3));
}
