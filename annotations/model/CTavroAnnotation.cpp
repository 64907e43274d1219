#include "annotations/model/CTavroAnnotation.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "annotations/model/AnnotDrawing.h"
#include "annotations/model/AnnotXml.h"
#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "tavro/ResourceStrings.h"
#include "xml/XMLDoc.h"

namespace {

// The Windows user name is at most this long.
constexpr size_t kMaxUserName = 260;
constexpr double kPointsPerInch = 72;

struct DashPreset {
    int count;
    double lengths[4];
};
// Presets 1 to 6.
constexpr DashPreset kDashPresets[] = {
    {2, {2, 2}}, {2, {3, 3}}, {2, {4, 4}}, {4, {4, 3, 2, 3}}, {4, {4, 3, 16, 3}}, {4, {8, 4, 4, 4}},
};

// Line-ending names by code 1..9.
const char16_t *const kLineEndings[] = {u"OpenArrow", u"ClosedArrow", u"ROpenArrow", u"RClosedArrow", u"Butt",
                                        u"Diamond",   u"Circle",      u"Square",     u"Slash"};

}  // namespace

std::u16string AnnotString(int id) {
    const char *text = tavro::FindResourceString(id);
    return text ? plat::Utf8ToUtf16(text) : std::u16string();
}

std::u16string AnnotDefaultAuthor() {
    const struct passwd *pw = getpwuid(getuid());
    std::u16string name = plat::Utf8ToUtf16(pw && pw->pw_name ? pw->pw_name : "");
    if (name.size() > kMaxUserName) name.resize(kMaxUserName);
    return name;
}

CTavroAnnotation::CTavroAnnotation() {
    creationTime = modificationTime = int64_t(std::time(nullptr));
    author = AnnotDefaultAuthor();
}

CTavroAnnotation::~CTavroAnnotation() = default;

void CTavroAnnotation::GetShapeRect(double *out) const { std::copy(rect, rect + 4, out); }

void CTavroAnnotation::TakePictureRect(const double *given) {
    // Producers round their numbers: a geometry this far outside still counts as held.
    constexpr double kSlack = 0.5;
    double shape[4], box[4], outer[4];
    GetShapeRect(shape);
    NormalizedRect(shape, box);
    NormalizedRect(given, outer);
    const bool holds = std::all_of(outer, outer + 4, [](double v) { return std::isfinite(v); }) &&
                       outer[2] > outer[0] && outer[3] > outer[1] && outer[0] <= box[0] + kSlack &&
                       outer[1] <= box[1] + kSlack && outer[2] >= box[2] - kSlack && outer[3] >= box[3] - kSlack;
    std::copy_n(holds ? outer : box, 4, rect);
}

void NormalizedRect(const double *in, double *out) {
    const double x0 = std::min(in[0], in[2]), y0 = std::min(in[1], in[3]);
    const double x1 = std::max(in[0], in[2]), y1 = std::max(in[1], in[3]);
    out[0] = x0, out[1] = y0, out[2] = x1, out[3] = y1;
}

std::u16string CTavroAnnotation::GetCaption() const {
    const time_t t = time_t(modificationTime);
    struct tm local = {};
    char stamp[32] = "";
    if (localtime_r(&t, &local)) strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M]", &local);
    return u"[" + author + u"]" + plat::Utf8ToUtf16(stamp);
}

AnnotPointF CTavroAnnotation::GetAnchorPoint(CPDFBook *book) {
    int rotate = 0;
    if (book && book->m_renderer && page >= 1 && page <= book->m_pageCount)
        rotate = ((book->m_renderer->GetPageRotate(page) % 360) + 360) % 360;
    switch (rotate) {
        case 90: return {float(rect[0]), float(rect[1])};
        case 180: return {float(rect[2]), float(rect[1])};
        case 270: return {float(rect[2]), float(rect[3])};
        default: return {float(rect[0]), float(rect[3])};
    }
}

void CTavroAnnotation::GetPixelSize(CPDFBook *book, int *width, int *height) {
    const double s = tavro::ViewSettings().DeviceResolution.load() / kPointsPerInch;
    *width = tavro::RoundPixels((rect[2] - rect[0]) * s);
    *height = tavro::RoundPixels((rect[3] - rect[1]) * s);
}

bool CTavroAnnotation::IsEditable() const { return (flags & (kAnnotFlagReadOnly | kAnnotFlagLocked)) == 0; }

bool CTavroAnnotation::MoveBy(double dx, double dy) {
    if (!IsEditable()) return false;
    rect[0] += dx;
    rect[2] += dx;
    rect[1] += dy;
    rect[3] += dy;
    return true;
}

int CTavroAnnotation::GetVariant() const { return brem ? 1 : dragDrop ? 2 : 0; }

int CTavroAnnotation::CopyFrom(const CTavroAnnotation *other) {
    if (!other) return 1;
    color = other->color;
    opacity = other->opacity;
    SetLineWidth(other->GetLineWidth());
    if (HasFillColor()) fillColor = other->fillColor;
    subject = other->subject;
    SetDashPreset(other->GetDashPreset());
    lineEndings[0] = other->lineEndings[0];
    lineEndings[1] = other->lineEndings[1];
    if (other->brem)
        brem = std::make_unique<CBremInfo>(*other->brem);
    else
        brem.reset();
    if (other->dragDrop)
        dragDrop = std::make_unique<DragDropInfo>(*other->dragDrop);
    else
        dragDrop.reset();
    return 1;
}

void CTavroAnnotation::SetDashArray(const double *lengths, int count) {
    std::fill(dashes, dashes + kMaxDashes, 0.0);
    count = std::clamp(count, 0, kMaxDashes);
    if (!lengths) count = 0;
    for (int i = 0; i < count; ++i) dashes[i] = std::isfinite(lengths[i]) ? lengths[i] : 0;
    dashCount = count;
}

int CTavroAnnotation::GetDashArray(double *out) const {
    std::copy(dashes, dashes + dashCount, out);
    return dashCount;
}

void CTavroAnnotation::SetDashPreset(int preset) {
    if (preset < 1 || preset > int(std::size(kDashPresets))) {
        borderStyle = 0;
        dashCount = 0;
        return;
    }
    borderStyle = 1;
    const DashPreset &p = kDashPresets[preset - 1];
    SetDashArray(p.lengths, p.count);
}

int CTavroAnnotation::GetDashPreset() const {
    if (borderStyle == 0) return 0;
    for (size_t i = 0; i < std::size(kDashPresets); ++i) {
        const DashPreset &p = kDashPresets[i];
        if (p.count == dashCount && std::equal(p.lengths, p.lengths + p.count, dashes)) return int(i) + 1;
    }
    return -1;
}

void CTavroAnnotation::SetLineEnding(int index, const std::u16string &ending) {
    lineEndings[index > 0 ? 1 : 0] = ending;
}

void CTavroAnnotation::SetLineEndingCode(int index, int code) {
    if (index < 0 || index > 1 || code < 0 || code > int(std::size(kLineEndings))) return;
    lineEndings[index] = code == 0 ? std::u16string() : std::u16string(kLineEndings[code - 1]);
}

int CTavroAnnotation::GetLineEndingCode(int index) const {
    if (index < 0 || index > 1) return -1;
    const std::string ending = plat::Utf16ToUtf8(lineEndings[index]);
    for (size_t i = 0; i < std::size(kLineEndings); ++i)
        if (strcasecmp(ending.c_str(), plat::Utf16ToUtf8(kLineEndings[i]).c_str()) == 0) return int(i) + 1;
    return 0;
}

void CTavroAnnotation::SetPopupBitmap(std::unique_ptr<plat::Bitmap> bitmap) { popupBitmap = std::move(bitmap); }

// --- XML

int CTavroAnnotation::WriteXml(xmlDocPtr doc, xmlNodePtr e) {
    using namespace tavro;
    XmlSetInt(e, "type", type);
    XmlSetInt(e, "version", version);
    XmlSetInt(e, "page", page);
    std::string bbox;
    for (int i = 0; i < 4; ++i) bbox += (i ? "," : "") + FormatDouble3(rect[i]);
    plat::SetAttribute(e, "bbox", bbox, nullptr);
    // Whole 64-bit seconds: the low 32 bits alone would wrap in 2038.
    XmlSetInt(e, "ctime", creationTime);
    XmlSetInt(e, "mtime", modificationTime);
    XmlSetColor(e, "color", color & 0xFFFFFF);
    if (HasFillColor()) XmlSetColor(e, "fillcolor", fillColor < 0 ? -1 : int64_t(fillColor & 0xFFFFFF));
    XmlSetInt(e, "opacity", opacity);
    XmlSetElementText(XmlAppendChild(doc, e, "Author"), author);
    XmlSetElementText(XmlAppendChild(doc, e, "Subject"), subject);
    xmlNodePtr popup = XmlAppendChild(doc, e, "Popup");
    XmlSetBool(popup, "show", popupOpen != 0);
    XmlSetDouble(popup, "x", popupX);
    XmlSetDouble(popup, "y", popupY);
    XmlSetInt(popup, "w", popupWidth);
    XmlSetInt(popup, "h", popupHeight);
    if (brem) {
        xmlNodePtr b = XmlAppendChild(doc, e, "BremInfo");
        XmlSetBool(b, "hidden", brem->initialHidden != 0);
        XmlSetBool(b, "open", brem->initialOpen != 0);
        XmlSetBool(b, "keepfocus", brem->keepFocus != 0);
    }
    if (dragDrop) XmlSetInt(XmlAppendChild(doc, e, "DragDropInfo"), "type", dragDrop->type);
    return 1;
}

int CTavroAnnotation::ReadXml(xmlNodePtr e) {
    using namespace tavro;
    type = XmlGetInt(e, "type");
    version = XmlGetInt(e, "version");
    page = XmlGetInt(e, "page");
    double box[4];
    std::string bbox;
    if (plat::GetAttribute(e, "bbox", &bbox) && ParseNumberList(bbox, box, 4) == 4)
        for (int i = 0; i < 4; ++i) rect[i] = double(float(box[i]));
    int64_t triple[3];
    if (XmlGetTriple(e, "color", triple)) color = ColorFromTriple(triple);
    fillColor = -1;
    if (HasFillColor() && XmlGetTriple(e, "fillcolor", triple) &&
        std::all_of(triple, triple + 3, [](int64_t v) { return v >= 0 && v <= 255; }))
        fillColor = int32_t(ColorFromTriple(triple));
    // An element without an opacity (a talk record's, a hand-made default)
    // is opaque: reading 0 would hide the model and save CA 0.
    std::string given;
    opacity = plat::GetAttribute(e, "opacity", &given) ? XmlGetInt(e, "opacity") : kOpaque;
    creationTime = XmlGetInt64(e, "ctime");
    modificationTime = XmlGetInt64(e, "mtime");
    if (xmlNodePtr a = XmlFirstChild(e, "Author")) author = plat::Utf8ToUtf16(plat::NodeText(a));
    if (xmlNodePtr s = XmlFirstChild(e, "Subject")) subject = plat::Utf8ToUtf16(plat::NodeText(s));
    if (xmlNodePtr p = XmlFirstChild(e, "Popup")) {
        popupOpen = XmlGetBool(p, "show") ? 1 : 0;
        XmlReadDouble(p, "x", &popupX);
        XmlReadDouble(p, "y", &popupY);
        popupWidth = XmlGetTruncated(p, "w");
        popupHeight = XmlGetTruncated(p, "h");
    }
    if (xmlNodePtr b = XmlFirstChild(e, "BremInfo")) {
        brem = std::make_unique<CBremInfo>();
        brem->initialHidden = XmlGetBool(b, "hidden");
        brem->initialOpen = XmlGetBool(b, "open");
        brem->keepFocus = XmlGetBool(b, "keepfocus");
    }
    if (xmlNodePtr d = XmlFirstChild(e, "DragDropInfo")) {
        dragDrop = std::make_unique<DragDropInfo>();
        dragDrop->type = XmlGetInt(d, "type");
    }
    return 1;
}

std::string CTavroAnnotation::ToXml() {
    CXMLDoc doc;
    plat::XmlDocumentRef d = doc.CreateNew(u"UTF-8");
    if (!d) return std::string();
    xmlNodePtr root = plat::NewElement(d->raw(), "Annotation", nullptr);
    if (!root) return std::string();
    xmlDocSetRootElement(d->raw(), root);
    WriteXml(d->raw(), root);
    return doc.GetXMLUtf8();
}

int CTavroAnnotation::FromXml(const std::string &text) {
    CXMLDoc doc;
    plat::XmlDocumentRef d = doc.LoadEncodedString(text);
    if (!d) return -1;
    xmlNodePtr e = tavro::SelectElement(*d, "Annotation");
    if (!e) return 0;
    return ReadXml(e);
}

// --- handles

int HitTestHandles(int left, int top, int right, int bottom, int x, int y) {
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    const int points[8][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom},
                              {mx, top},   {right, my},  {mx, bottom},    {left, my}};
    for (int i = 0; i < 8; ++i)
        if (tavro::NearPoint(points[i][0], points[i][1], x, y)) return i;
    if (tavro::RectContains(plat::ui::Rect{left, top, right, bottom}.inflated(kHandleReach), x, y)) return kHitBody;
    return kHitNone;
}

void DrawHandle(tavro::AnnotCanvas *canvas, int x, int y) {
    if (canvas) canvas->Rectangle(x - kHandleReach, y - kHandleReach, x + kHandleReach, y + kHandleReach);
}

void DrawHandles(tavro::AnnotCanvas *canvas, int left, int top, int right, int bottom) {
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    DrawHandle(canvas, left, top);
    DrawHandle(canvas, right, bottom);
    DrawHandle(canvas, left, bottom);
    DrawHandle(canvas, right, top);
    DrawHandle(canvas, left, my);
    DrawHandle(canvas, mx, top);
    DrawHandle(canvas, right, my);
    DrawHandle(canvas, mx, bottom);
}
