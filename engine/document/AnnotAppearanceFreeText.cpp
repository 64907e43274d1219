// Free-text appearances: background and border, then the rich contents
// (RC, laid out by the writer's rich-text writer in their own styles) or
// the plain Contents (in the DA and DS font, size, colour and alignment),
// turned by Rotate. With the update-geometry flag the rectangle grows to
// fit the text (a typewriter also to the right), or follows the baseline
// the in-place editor asks for; rich lines reaching beyond the box widen
// RD.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceBuild.h"
#include "document/AnnotAppearanceFreeTextRich.h"
#include "document/AnnotValues.h"
#include "document/CFontManager.h"
#include "document/DefaultAppearance.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/RichTextStyle.h"

namespace tavro {
namespace {

constexpr double kDefaultSize = 10;
// Contents come from documents: more than this many characters are not
// laid out.
constexpr size_t kMaxFreeTextUnits = 1 << 20;

std::u16string PlainText(const PDFValue &value) {
    std::u16string text = WideText(value);
    if (text.size() > kMaxFreeTextUnits) text.resize(kMaxFreeTextUnits);
    return text;
}

// The text of one free text, rich or plain, laid out by the manager.
struct FreeTextText {
    CFontManager *fonts;
    std::unique_ptr<RichFreeTextLayout> rich;
    std::u16string plain;

    bool empty() const { return !rich && plain.empty(); }
    void write(PDFValue *used, DynString *out, int flags, double x1, double y1, double x2, double y2, double *uw,
               double *uh, double reach[2]) {
        reach[0] = reach[1] = 0;
        if (rich)
            rich->write(used, out, flags, x1, y1, x2, y2, uw, uh, reach);
        else
            writePlain(used, out, flags, x1, y1, x2, y2, uw, uh);
    }
    void writePlain(PDFValue *used, DynString *out, int flags, double x1, double y1, double x2, double y2, double *uw,
                    double *uh) {
        const double box[4] = {x1, y1, x2, y2};
        TextLayoutCall call = TextInBox(used, plain, flags, box);
        call.usedWidth = *uw, call.usedHeight = *uh;
        fonts->WriteTextAppearance(call, out);
        *uw = call.usedWidth, *uh = call.usedHeight;
    }
    void writeRotated(PDFValue *used, DynString *out, int rotation, int flags, const double box[4]) {
        if (rich)
            rich->writeRotated(used, out, rotation, flags, box[0], box[1], box[2], box[3]);
        else {
            TextLayoutCall call = TextInBox(used, plain, flags, box);
            call.rotation = rotation;
            fonts->WriteRotatedTextAppearance(call, out);
        }
    }
};

// The placement of the laid-out text by rotation, from the inner box.
void AppendTextPlacement(DynString *out, int rotation, double left, double bottom, double right, double top) {
    switch (rotation) {
        case 90: out->appendFormat("q\n0 1 -1 0 {0:.4f} {1:.4f} cm\n", left, bottom); break;
        case 180: out->appendFormat("q\n-1 0 0 -1 {0:.4f} {1:.4f} cm\n", right, bottom); break;
        case 270: out->appendFormat("q\n0 -1 1 0 {0:.4f} {1:.4f} cm\n", right, top); break;
        default: out->appendFormat("q\n1 0 0 1 {0:.4f} {1:.4f} cm\n", left, top); break;
    }
}

// Where the line through p in direction (dx, dy) leaves the crop box,
// beyond q: the smallest such distance from p, else the box's larger side.
double TypewriterLength(const double *crop, double px, double py, double dx, double dy, double qx, double qy) {
    double best = -1;
    auto consider = [&](double t) {
        const double ix = px + t * dx, iy = py + t * dy;
        if (std::hypot(ix - qx, iy - qy) >= std::hypot(ix - px, iy - py)) return;
        const double d = std::hypot(ix - px, iy - py);
        if (best < 0 || d < best) best = d;
    };
    if (dx != 0) consider((crop[0] - px) / dx), consider((crop[2] - px) / dx);
    if (dy != 0) consider((crop[1] - py) / dy), consider((crop[3] - py) / dy);
    return best >= 0 ? best : std::max(crop[2] - crop[0], crop[3] - crop[1]);
}

// What the stages of one free text appearance share.
struct FreeTextBuild {
    AppearanceBuild &build;
    PageAnnotation &a;
    PDFDict *dict;
    CFontManager *fonts;
    const FreeTextWriterHooks *hooks;
    double rd[4] = {0, 0, 0, 0};
    double bg[3] = {0, 0, 0};
    bool fill = false, stroke = false;
    double bw = 1;
    std::unique_ptr<DefaultAppearance> da;
    double line[3] = {0, 0, 0};
    FreeTextText text;
    int rotation = 0;
    bool typewriter = false, editorObject = false, richLayout = false, wrapInBox = false;
    int flags = 0;
    double size = kDefaultSize;
    double bwt = 0;  // the border width the text keeps clear of
    const double *crop = nullptr;
    DynString written;
    PDFValue used;

    FreeTextBuild(AppearanceBuild &b, CFontManager *f)
        : build(b), a(*b.annot), dict(b.dict), fonts(f), hooks(GetFreeTextWriterHooks()), text{f, nullptr, {}} {}
};

void ReadFreeTextEntries(FreeTextBuild &f) {
    PDFDict *dict = f.dict;
    {
        ScopedValue v;
        dict->getResolved("RD", &v);
        for (int i = 0; v->isArray() && i < 4 && i < v->arrayGetLength(); ++i) {
            ScopedValue e;
            v->arrayGetResolved(i, &e);
            f.rd[i] = e->isNumber() && std::isfinite(e->getNum()) ? e->getNum() : 0;
        }
    }
    ScopedValue c;
    f.fill = HasColorArray(dict, "C", &c.get());
    if (f.fill) ReadColorArray(&c.get(), &f.bg[0], &f.bg[1], &f.bg[2]);
    f.bw = f.a.border ? f.a.border->width : 1;
    f.stroke = f.bw > 0;
    ScopedValue daValue;
    LookupInheritedEntry(dict, f.build.acroForm, "DA", &daValue);
    if (daValue->isString()) f.da = std::make_unique<DefaultAppearance>(daValue->getString());
    if (f.stroke && f.da && !f.da->getFillRGB(&f.line[0], &f.line[1], &f.line[2]))
        f.line[0] = f.line[1] = f.line[2] = 0;
}

void ReadFreeTextContents(FreeTextBuild &f) {
    PDFDict *dict = f.dict;
    {
        ScopedValue rc;
        dict->getResolved("RC", &rc);
        if (rc->isString() && f.hooks && f.hooks->makeRichLayout)
            f.text.rich = f.hooks->makeRichLayout(f.fonts, rc->getString());
    }
    if (!f.text.rich) {
        ScopedValue contents;
        dict->getResolved("Contents", &contents);
        f.text.plain = PlainText(contents.get());
    }
    ScopedValue rotateValue, it;
    dict->getResolved("Rotate", &rotateValue);
    f.rotation = rotateValue->isInt() ? ((rotateValue->getInt() / 90 % 4 + 4) % 4) * 90 : 0;
    dict->getResolved("IT", &it);
    f.typewriter = it->isName("FreeTextTypewriter") || it->isName("FreeTextTypeWriter");
    f.editorObject = f.a.ref.gen >= kEditorObjectGen;
    ScopedValue wrap;
    dict->getResolved(kWrapInBoxKey, &wrap);
    f.wrapInBox = f.editorObject && wrap->isBool() && wrap->getBool();
    f.richLayout = f.text.rich && (f.editorObject || f.typewriter || !(f.fill || f.stroke));
}

// Plain text in the DA and DS colour, size, font and alignment.
void SetPlainTextStyle(FreeTextBuild &f) {
    double r = 0, g = 0, b = 0;
    ScopedValue q;
    f.dict->getResolved("Q", &q);
    int align = q->isInt() ? q->getInt() : 0;
    std::string fontName;
    if (f.da) {
        if (!f.da->getFillRGB(&r, &g, &b)) r = g = b = 0;
        f.size = f.da->getFontSize() > 0 ? f.da->getFontSize() : kDefaultSize;
        if (const tavro::DynStringPtr name{f.da->getFontName()}) fontName = name->toStdString();
    }
    ScopedValue ds;
    f.dict->getResolved("DS", &ds);
    if (ds->isString()) {
        RichTextStyle style(ds->getString(), nullptr, false);
        double sr, sg, sb;
        if (style.getColor(&sr, &sg, &sb)) r = sr, g = sg, b = sb;
        if (style.getTextAlign() >= 0) align = style.getTextAlign();
        if (style.getFontSize() > 0) f.size = style.getFontSize();
        if (const tavro::DynStringPtr name{style.getFontName()}) fontName = name->toStdString();
    }
    // Text in the colour of its own background.
    const double *bg = f.bg;
    if (f.fill && int((bg[0] - r) * 255 + 0.5) == 0 && int((bg[1] - g) * 255 + 0.5) == 0 &&
        int((bg[2] - b) * 255 + 0.5) == 0) {
        const double contrast = bg[0] == 0 && bg[1] == 0 && bg[2] == 0 ? 1 : 0;
        r = g = b = contrast;
    }
    f.fonts->SetTextColor(r, g, b);
    f.fonts->SetFontSize(f.size);
    if (align == 1) f.flags |= CFontManager::TextCenter;
    if (align == 2) f.flags |= CFontManager::TextRight;
    ScopedValue dr, drFonts;
    if (f.build.acroForm) f.build.acroForm->getResolved("DR", &dr);
    if (dr->isDict()) dr->getDict()->getResolved("Font", &drFonts);
    f.fonts->SelectFontByResourceName(drFonts->isDict() ? drFonts->getDict() : nullptr, fontName.c_str(), false);
}

// The editor's baseline (P1, P2) when the dictionary has four numbers.
bool ReadBaseline(const FreeTextBuild &f, double baseline[4]) {
    ScopedValue baselineValue;
    f.dict->getResolved("_BASELINE_", &baselineValue);
    bool haveBaseline = baselineValue->isArray() && baselineValue->arrayGetLength() == 4;
    for (int i = 0; haveBaseline && i < 4; ++i) {
        ScopedValue e;
        baselineValue->arrayGetResolved(i, &e);
        haveBaseline = e->isNumber() && std::isfinite(e->getNum());
        baseline[i] = haveBaseline ? e->getNum() : 0;
    }
    return haveBaseline;
}

// Along the editor's baseline from P1 to P2, the text's offset from P1
// being (ox, oy).
void LayOutAlongBaseline(FreeTextBuild &f, const double baseline[4], double ox, double oy) {
    PageAnnotation &a = f.a;
    const double dx = baseline[2] - baseline[0], dy = baseline[3] - baseline[1];
    // + 0.0: no "-0" in the matrix.
    const double angle = std::atan2(dy, dx), cs = std::cos(angle) + 0.0, sn = std::sin(angle) + 0.0;
    double length = std::hypot(dx, dy);
    if (f.typewriter && f.crop)
        length = TypewriterLength(f.crop, baseline[0], baseline[1], cs, sn, baseline[2], baseline[3]);
    double uw = 0, uh = 0, reach[2];
    DynString laid;
    f.text.write(&f.used, &laid, f.flags, 0, -f.size, length, 0, &uw, &uh, reach);
    if (f.typewriter) length = uw;
    if (!f.typewriter) ox = oy = 0;
    // The local box turned by the angle and placed at P1.
    auto bounds = [&](double x1, double y1, double x2, double y2, double out[4]) {
        out[0] = out[1] = INFINITY;
        out[2] = out[3] = -INFINITY;
        for (double px : {x1, x2})
            for (double py : {y1, y2}) {
                const double X = baseline[0] + px * cs - py * sn, Y = baseline[1] + px * sn + py * cs;
                out[0] = std::min(out[0], X), out[1] = std::min(out[1], Y);
                out[2] = std::max(out[2], X), out[3] = std::max(out[3], Y);
            }
    };
    double box[4], wide[4];
    bounds(-ox, -uh - oy, length - ox, -oy, box);
    bounds(-ox - reach[0], -uh - oy, length - ox + reach[1], -oy, wide);
    double margin[4] = {box[0] - wide[0], box[1] - wide[1], wide[2] - box[2], wide[3] - box[3]};
    if (f.editorObject)
        for (int i = 0; i < 4; ++i) margin[i] = std::max(margin[i], f.rd[i]);
    a.rect[0] = box[0] - margin[0], a.rect[1] = box[1] - margin[1];
    a.rect[2] = box[2] + margin[2], a.rect[3] = box[3] + margin[3];
    if (f.hooks->addBox) {
        f.hooks->addBox(f.fonts, margin[0], margin[1], a.rect[2] - a.rect[0], a.rect[3] - a.rect[1]);
        f.hooks->addBox(f.fonts, 0, -uh, length, 0);
    }
    const double tx = baseline[0] - ox * cs + oy * sn - a.rect[0];
    const double ty = baseline[1] - ox * sn - oy * cs - a.rect[1];
    f.written.appendFormat("q\n{0:.4f} {1:.4f} {2:.4f} {3:.4f} {4:.4f} {5:.4f} cm\n", cs, sn, -sn + 0.0, cs, tx, ty);
    f.written.append(&laid);
    f.written.appendCStr("Q\n");
}

// The rectangle grown to the text laid out uw by uh (a typewriter's also
// along its lines), ex and ey being what it needs besides.
void GrowToText(FreeTextBuild &f, double uw, double uh, double ex, double ey) {
    double *x1 = &f.a.rect[0], *y1 = &f.a.rect[1], *x2 = &f.a.rect[2], *y2 = &f.a.rect[3];
    switch (f.rotation) {
        case 90:
            if (f.typewriter) *y2 = std::max(*y2, *y1 + uw + ey);
            *x2 = std::max(*x2, *x1 + uh + ex);
            break;
        case 180:
            if (f.typewriter) *x1 = std::min(*x1, *x2 - uw - ex);
            *y2 = std::max(*y2, *y1 + uh + ey);
            break;
        case 270:
            if (f.typewriter) *y1 = std::min(*y1, *y2 - uw - ey);
            *x1 = std::min(*x1, *x2 - uh - ex);
            break;
        default:
            if (f.typewriter) *x2 = std::max(*x2, *x1 + uw + ex);
            *y1 = std::min(*y1, *y2 - uh - ey);
            break;
    }
}

// Rich lines reaching beyond the box (reach before and after them) widen
// RD on their sides.
void WidenRD(FreeTextBuild &f, const double reach[2]) {
    double *rd = f.rd;
    double newRd[4] = {0, 0, 0, 0};
    if (f.editorObject)
        for (int i = 0; i < 4; ++i) newRd[i] = rd[i];
    const int rotation = f.rotation;
    const int before = rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
    const int after = rotation == 90 ? 3 : rotation == 180 ? 0 : rotation == 270 ? 1 : 2;
    for (const auto &[side, amount] : {std::pair{before, reach[0]}, std::pair{after, reach[1]}})
        if (!f.editorObject || amount > newRd[side]) newRd[side] = amount;
    bool changed = false;
    for (int i = 0; i < 4; ++i) changed = changed || newRd[i] != rd[i];
    if (!changed) return;
    PDFValue rdArray;
    rdArray.initArray(f.a.xref);
    for (double v : newRd) {
        PDFValue e;
        rdArray.arrayAppend(*e.initReal(v));
    }
    f.dict->set("RD", rdArray);
    f.a.rect[0] -= newRd[0] - rd[0], f.a.rect[1] -= newRd[1] - rd[1];
    f.a.rect[2] += newRd[2] - rd[2], f.a.rect[3] += newRd[3] - rd[3];
    for (int i = 0; i < 4; ++i) rd[i] = newRd[i];
}

// Fit: the rectangle grows to what the text needs.
void LayOutFitted(FreeTextBuild &f) {
    PageAnnotation &a = f.a;
    const double *rd = f.rd;
    const int rotation = f.rotation;
    double frame[4] = {a.rect[0], a.rect[1], a.rect[2], a.rect[3]};
    if (f.typewriter && f.build.updateGeometry && f.crop && !f.wrapInBox) {
        switch (rotation) {
            case 90: frame[3] = f.crop[3]; break;
            case 180: frame[0] = f.crop[0]; break;
            case 270: frame[1] = f.crop[1]; break;
            default: frame[2] = f.crop[2]; break;
        }
    }
    const double m = 1.5 * f.bwt;
    double aw = frame[2] - frame[0] - rd[0] - rd[2] - 2 * m;
    double ah = frame[3] - frame[1] - rd[1] - rd[3] - 2 * m;
    if (rotation == 90 || rotation == 270) std::swap(aw, ah);
    const double ex = rd[0] + rd[2] + 3 * f.bwt, ey = rd[1] + rd[3] + 3 * f.bwt;
    double uw = 0, uh = 0, reach[2] = {0, 0};
    DynString laid;
    if (aw > 0 && ah > 0)
        f.text.write(&f.used, &laid, f.flags, 0, -ah, aw, 0, &uw, &uh, reach);
    else
        EmitEngineError(1, -1, "Free text box of no size");
    if (f.build.updateGeometry) GrowToText(f, uw, uh, ex, ey);
    if (f.richLayout) WidenRD(f, reach);
    const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
    const double left = rd[0] + m, bottom = rd[1] + m, right = W - rd[2] - m, top = H - rd[3] - m;
    AppendTextPlacement(&f.written, rotation, left, bottom, right, top);
    f.written.append(&laid);
    f.written.appendCStr("Q\n");
    if (f.hooks && f.hooks->addBox) {
        f.hooks->addBox(f.fonts, left, bottom, right, top);
        f.hooks->addBox(f.fonts, 0, -uh, f.typewriter ? uw : aw, 0);
    }
}

// The text in the rectangle as it is, turned by Rotate.
void LayOutInBox(FreeTextBuild &f) {
    const double *rd = f.rd;
    const double W = f.a.rect[2] - f.a.rect[0], H = f.a.rect[3] - f.a.rect[1];
    const double inset = 1.5 * f.bwt;
    const double box[4] = {rd[0] + inset, rd[1] + inset, W - rd[2] - inset, H - rd[3] - inset};
    // A box of no size shows nothing.
    if (box[2] > box[0] && box[3] > box[1])
        f.text.writeRotated(&f.used, &f.written, f.rotation, f.flags, box);
    else
        EmitEngineError(1, -1, "Free text box of no size");
}

void LayOutFreeText(FreeTextBuild &f) {
    f.build.procSets.arrayAppend(NameValue("Text"));
    f.flags = CFontManager::TextNoClip | (f.build.updateGeometry ? CFontManager::TextUsedWidth : 0);
    if (f.text.rich)
        f.size = f.text.rich->firstSize();
    else
        SetPlainTextStyle(f);
    f.bwt = f.typewriter ? 0 : f.bw;
    double baseline[4];
    const bool haveBaseline = ReadBaseline(f, baseline);
    double ox = 0, oy = 0;
    const bool baselineMode = f.build.updateGeometry && haveBaseline && f.hooks && f.hooks->baselineRequest &&
                              f.hooks->baselineRequest(f.fonts, &ox, &oy);
    const DocCatalog *catalog = f.a.doc ? f.a.doc->getCatalog() : nullptr;
    f.crop = catalog ? catalog->getPageCropBox(f.a.getPageNumber()) : nullptr;
    if (baselineMode)
        LayOutAlongBaseline(f, baseline, ox, oy);
    else if (f.richLayout || f.build.updateGeometry)
        LayOutFitted(f);
    else
        LayOutInBox(f);
    if (!f.text.rich) f.fonts->SetTextColor(0, 0, 0);
    f.fonts->SelectFontByResourceName(nullptr, nullptr, true);
}

// A callout's line (CL: two or three points in page space, the first at
// the thing pointed to) with its ending (LE) there, in the border's colour
// and width. The appearance is relative to the rectangle, which the
// ending does not move: a file's Rect already holds its callout.
void DrawCalloutLine(FreeTextBuild &f) {
    std::vector<double> cl = NumberGroups(f.dict, "CL", 2, 6);
    if (cl.size() != 4 && cl.size() != 6) return;
    PageAnnotation &a = f.a;
    const double w = f.bw > 0 ? f.bw : 1;
    double line[3] = {f.line[0], f.line[1], f.line[2]};
    if (!f.stroke && !(f.da && f.da->getFillRGB(&line[0], &line[1], &line[2]))) line[0] = line[1] = line[2] = 0;
    for (size_t i = 0; i < cl.size(); i += 2) {
        cl[i] -= a.rect[0];
        cl[i + 1] -= a.rect[1];
    }
    DynString *out = f.build.out();
    out->appendFormat("q\n{0:.3g} {1:.3g} {2:.3g} RG\n{3:.3g} w\n", line[0], line[1], line[2], w);
    // Closed endings are filled with IC, as a line's are.
    ScopedValue ic;
    const bool fillEnd = HasColorArray(f.dict, "IC", &ic.get());
    if (fillEnd) a.appendColorOp(&ic.get(), true, 0);
    const std::string ending = DictName(f.dict, "LE");
    double x0 = cl[0], y0 = cl[1];
    const double nx = cl[2], ny = cl[3];
    if (ShortensLine(ending)) {
        const double len = std::hypot(nx - x0, ny - y0);
        if (len > w) x0 += w * (nx - x0) / len, y0 += w * (ny - y0) / len;
    }
    out->appendFormat("{0:.3g} {1:.3g} m\n", x0, y0);
    for (size_t i = 2; i < cl.size(); i += 2) out->appendFormat("{0:.3g} {1:.3g} l\n", cl[i], cl[i + 1]);
    out->appendCStr("S\n");
    const double saved[4] = {a.rect[0], a.rect[1], a.rect[2], a.rect[3]};
    a.appendLineEnding(cl[0], cl[1], nx, ny, ending.c_str(), fillEnd, w);
    for (int i = 0; i < 4; ++i) a.rect[i] = saved[i];
    out->appendCStr("Q\n");
}

// Background, border and the clip of the text, then the text.
void DrawFreeTextFrame(FreeTextBuild &f) {
    PageAnnotation &a = f.a;
    const double *rd = f.rd, *bg = f.bg, bw = f.bw;
    const bool stroke = f.stroke, fill = f.fill;
    const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
    DynString *out = f.build.out();
    DrawCalloutLine(f);
    if (stroke || fill) {
        out->appendCStr("q\n");
        if (fill) out->appendFormat("{0:.3g} {1:.3g} {2:.3g} rg\n", bg[0], bg[1], bg[2]);
        if (stroke) {
            out->appendFormat("{0:.3g} {1:.3g} {2:.3g} RG\n", f.line[0], f.line[1], f.line[2]);
            a.appendBorderStyle();
        }
        const double fx = rd[0] + bw / 2, fy = rd[1] + bw / 2;
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re", fx, fy, W - rd[2] - bw / 2 - fx,
                          H - rd[3] - bw / 2 - fy);
        out->appendCStr(stroke && fill ? " b\n" : stroke ? " s\n" : " f\n");
    }
    if (f.written.getLength() > 0 && !f.editorObject && !f.typewriter && (stroke || fill)) {
        double clip[4] = {bw + rd[0], bw + rd[1], W - bw - rd[2], H - bw - rd[3]};
        if (f.richLayout) {
            // Only the side the lines run towards.
            const double inner[4] = {clip[0], clip[1], clip[2], clip[3]};
            clip[0] = clip[1] = 0, clip[2] = W, clip[3] = H;
            const int side = f.rotation == 90 ? 2 : f.rotation == 180 ? 3 : f.rotation == 270 ? 0 : 1;
            clip[side] = inner[side];
        }
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\nW n\n", clip[0], clip[1], clip[2] - clip[0],
                          clip[3] - clip[1]);
    }
    out->append(&f.written);
    if (stroke || fill) out->appendCStr("Q\n");
    f.build.ownBox = true;
    f.build.box[0] = f.build.box[1] = 0;
    f.build.box[2] = W;
    f.build.box[3] = H;
}

}  // namespace

void DrawFreeTextAppearance(AppearanceBuild &build) {
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts) return;
    FreeTextBuild f(build, fonts);
    ReadFreeTextEntries(f);
    const int savedFallback = fonts->GetFontFallback();
    fonts->SetFontFallback(1);
    ReadFreeTextContents(f);
    f.used.initDict(f.a.xref);
    if (!f.text.empty()) LayOutFreeText(f);
    fonts->SetFontFallback(savedFallback);
    if (f.used.getDict()->getLength() > 0)
        build.resources.getDict()->set("Font", f.used);
    else
        f.used.clear();
    DrawFreeTextFrame(f);
}

}  // namespace tavro
