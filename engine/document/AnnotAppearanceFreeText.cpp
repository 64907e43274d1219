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

#include "core/DynString.h"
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
constexpr int kEditorObjectGen = 20000;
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
            fonts->WriteTextAppearance(used, out, plain.data(), int(plain.size()), flags, uw, uh, nullptr, 0, x1, y1,
                                       x2, y2);
    }
    void writeRotated(PDFValue *used, DynString *out, int rotation, int flags, const double box[4]) {
        if (rich)
            rich->writeRotated(used, out, rotation, flags, box[0], box[1], box[2], box[3]);
        else
            fonts->WriteRotatedTextAppearance(used, out, plain.data(), int(plain.size()), rotation, flags, 0, box[0],
                                              box[1], box[2], box[3]);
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

}  // namespace

void DrawFreeTextAppearance(AppearanceBuild &build) {
    PageAnnotation &a = *build.annot;
    PDFDict *dict = build.dict;
    XRefTable *xref = a.xref;
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts) return;
    const FreeTextWriterHooks *hooks = GetFreeTextWriterHooks();
    double rd[4] = {0, 0, 0, 0};
    {
        ScopedValue v;
        dict->getResolved("RD", &v);
        for (int i = 0; v->isArray() && i < 4 && i < v->arrayGetLength(); ++i) {
            ScopedValue e;
            v->arrayGetResolved(i, &e);
            rd[i] = e->isNumber() && std::isfinite(e->getNum()) ? e->getNum() : 0;
        }
    }
    double bg[3] = {0, 0, 0};
    ScopedValue c;
    const bool fill = HasColorArray(dict, "C", &c.get());
    if (fill) ReadColorArray(&c.get(), &bg[0], &bg[1], &bg[2]);
    const double bw = a.border ? a.border->width : 1;
    const bool stroke = bw > 0;
    ScopedValue daValue;
    LookupInheritedEntry(dict, build.acroForm, "DA", &daValue);
    std::unique_ptr<DefaultAppearance> da;
    if (daValue->isString()) da = std::make_unique<DefaultAppearance>(daValue->getString());
    double line[3] = {0, 0, 0};
    if (stroke && da && !da->getFillRGB(&line[0], &line[1], &line[2])) line[0] = line[1] = line[2] = 0;
    const int savedFallback = fonts->GetFontFallback();
    fonts->SetFontFallback(1);
    FreeTextText text{fonts, nullptr, {}};
    {
        ScopedValue rc;
        dict->getResolved("RC", &rc);
        if (rc->isString() && hooks && hooks->makeRichLayout) text.rich = hooks->makeRichLayout(fonts, rc->getString());
    }
    if (!text.rich) {
        ScopedValue contents;
        dict->getResolved("Contents", &contents);
        text.plain = PlainText(contents.get());
    }
    ScopedValue rotateValue, it;
    dict->getResolved("Rotate", &rotateValue);
    const int rotation = rotateValue->isInt() ? ((rotateValue->getInt() / 90 % 4 + 4) % 4) * 90 : 0;
    dict->getResolved("IT", &it);
    const bool typewriter = it->isName("FreeTextTypewriter") || it->isName("FreeTextTypeWriter");
    const bool editorObject = a.ref.gen >= kEditorObjectGen;
    const bool richLayout = text.rich && (editorObject || typewriter || !(fill || stroke));

    DynString written;
    PDFValue used;
    used.initDict(xref);
    if (!text.empty()) {
        build.procSets.arrayAppend(MakeName("Text"));
        int flags = CFontManager::TextNoClip | (build.updateGeometry ? CFontManager::TextUsedWidth : 0);
        double size = kDefaultSize;
        if (text.rich) {
            size = text.rich->firstSize();
        } else {
            double r = 0, g = 0, b = 0;
            ScopedValue q;
            dict->getResolved("Q", &q);
            int align = q->isInt() ? q->getInt() : 0;
            std::string fontName;
            if (da) {
                if (!da->getFillRGB(&r, &g, &b)) r = g = b = 0;
                size = da->getFontSize() > 0 ? da->getFontSize() : kDefaultSize;
                if (DynString *name = da->getFontName()) {
                    fontName = name->toStdString();
                    DeleteDynString(name);
                }
            }
            ScopedValue ds;
            dict->getResolved("DS", &ds);
            if (ds->isString()) {
                RichTextStyle style(ds->getString(), nullptr, false);
                double sr, sg, sb;
                if (style.getColor(&sr, &sg, &sb)) r = sr, g = sg, b = sb;
                if (style.getTextAlign() >= 0) align = style.getTextAlign();
                if (style.getFontSize() > 0) size = style.getFontSize();
                if (DynString *name = style.getFontName()) {
                    fontName = name->toStdString();
                    DeleteDynString(name);
                }
            }
            // Text in the colour of its own background.
            if (fill && int((bg[0] - r) * 255 + 0.5) == 0 && int((bg[1] - g) * 255 + 0.5) == 0 &&
                int((bg[2] - b) * 255 + 0.5) == 0) {
                const double contrast = bg[0] == 0 && bg[1] == 0 && bg[2] == 0 ? 1 : 0;
                r = g = b = contrast;
            }
            fonts->SetTextColor(r, g, b);
            fonts->SetFontSize(size);
            if (align == 1) flags |= CFontManager::TextCenter;
            if (align == 2) flags |= CFontManager::TextRight;
            ScopedValue dr, drFonts;
            if (build.acroForm) build.acroForm->getResolved("DR", &dr);
            if (dr->isDict()) dr->getDict()->getResolved("Font", &drFonts);
            fonts->SelectFontByResourceName(drFonts->isDict() ? drFonts->getDict() : nullptr, fontName.c_str(), false);
        }
        const double bwt = typewriter ? 0 : bw;
        ScopedValue baselineValue;
        dict->getResolved("_BASELINE_", &baselineValue);
        double baseline[4];
        bool haveBaseline = baselineValue->isArray() && baselineValue->arrayGetLength() == 4;
        for (int i = 0; haveBaseline && i < 4; ++i) {
            ScopedValue e;
            baselineValue->arrayGetResolved(i, &e);
            haveBaseline = e->isNumber() && std::isfinite(e->getNum());
            baseline[i] = haveBaseline ? e->getNum() : 0;
        }
        double ox = 0, oy = 0;
        const bool baselineMode = build.updateGeometry && haveBaseline && hooks && hooks->baselineRequest &&
                                  hooks->baselineRequest(fonts, &ox, &oy);
        const DocCatalog *catalog = a.doc ? a.doc->getCatalog() : nullptr;
        const double *crop = catalog ? catalog->getPageCropBox(a.getPageNumber()) : nullptr;
        if (baselineMode) {
            // Along the editor's baseline from P1 to P2.
            const double dx = baseline[2] - baseline[0], dy = baseline[3] - baseline[1];
            // + 0.0: no "-0" in the matrix.
            const double angle = std::atan2(dy, dx), cs = std::cos(angle) + 0.0, sn = std::sin(angle) + 0.0;
            double length = std::hypot(dx, dy);
            if (typewriter && crop)
                length = TypewriterLength(crop, baseline[0], baseline[1], cs, sn, baseline[2], baseline[3]);
            double uw = 0, uh = 0, reach[2];
            DynString laid;
            text.write(&used, &laid, flags, 0, -size, length, 0, &uw, &uh, reach);
            if (typewriter) length = uw;
            if (!typewriter) ox = oy = 0;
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
            if (editorObject)
                for (int i = 0; i < 4; ++i) margin[i] = std::max(margin[i], rd[i]);
            a.rect[0] = box[0] - margin[0], a.rect[1] = box[1] - margin[1];
            a.rect[2] = box[2] + margin[2], a.rect[3] = box[3] + margin[3];
            if (hooks->addBox) {
                hooks->addBox(fonts, margin[0], margin[1], a.rect[2] - a.rect[0], a.rect[3] - a.rect[1]);
                hooks->addBox(fonts, 0, -uh, length, 0);
            }
            const double tx = baseline[0] - ox * cs + oy * sn - a.rect[0];
            const double ty = baseline[1] - ox * sn - oy * cs - a.rect[1];
            written.appendFormat("q\n{0:.4f} {1:.4f} {2:.4f} {3:.4f} {4:.4f} {5:.4f} cm\n", cs, sn, -sn + 0.0, cs, tx,
                                 ty);
            written.append(&laid);
            written.appendCStr("Q\n");
        } else if (richLayout || build.updateGeometry) {
            // Fit: the rectangle grows to what the text needs.
            double frame[4] = {a.rect[0], a.rect[1], a.rect[2], a.rect[3]};
            if (typewriter && build.updateGeometry && crop) {
                switch (rotation) {
                    case 90: frame[3] = crop[3]; break;
                    case 180: frame[0] = crop[0]; break;
                    case 270: frame[1] = crop[1]; break;
                    default: frame[2] = crop[2]; break;
                }
            }
            const double m = 1.5 * bwt;
            double aw = frame[2] - frame[0] - rd[0] - rd[2] - 2 * m;
            double ah = frame[3] - frame[1] - rd[1] - rd[3] - 2 * m;
            if (rotation == 90 || rotation == 270) std::swap(aw, ah);
            const double ex = rd[0] + rd[2] + 3 * bwt, ey = rd[1] + rd[3] + 3 * bwt;
            double uw = 0, uh = 0, reach[2] = {0, 0};
            DynString laid;
            if (aw > 0 && ah > 0)
                text.write(&used, &laid, flags, 0, -ah, aw, 0, &uw, &uh, reach);
            else
                EmitEngineError(1, -1, "Free text box of no size");
            double *x1 = &a.rect[0], *y1 = &a.rect[1], *x2 = &a.rect[2], *y2 = &a.rect[3];
            if (build.updateGeometry) {
                switch (rotation) {
                    case 90:
                        if (typewriter) *y2 = std::max(*y2, *y1 + uw + ey);
                        *x2 = std::max(*x2, *x1 + uh + ex);
                        break;
                    case 180:
                        if (typewriter) *x1 = std::min(*x1, *x2 - uw - ex);
                        *y2 = std::max(*y2, *y1 + uh + ey);
                        break;
                    case 270:
                        if (typewriter) *y1 = std::min(*y1, *y2 - uw - ey);
                        *x1 = std::min(*x1, *x2 - uh - ex);
                        break;
                    default:
                        if (typewriter) *x2 = std::max(*x2, *x1 + uw + ex);
                        *y1 = std::min(*y1, *y2 - uh - ey);
                        break;
                }
            }
            if (richLayout) {
                // Lines reaching beyond the box widen RD on their sides.
                double newRd[4] = {0, 0, 0, 0};
                if (editorObject)
                    for (int i = 0; i < 4; ++i) newRd[i] = rd[i];
                const int before = rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
                const int after = rotation == 90 ? 3 : rotation == 180 ? 0 : rotation == 270 ? 1 : 2;
                for (const auto &[side, amount] : {std::pair{before, reach[0]}, std::pair{after, reach[1]}})
                    if (!editorObject || amount > newRd[side]) newRd[side] = amount;
                bool changed = false;
                for (int i = 0; i < 4; ++i) changed = changed || newRd[i] != rd[i];
                if (changed) {
                    PDFValue rdArray;
                    rdArray.initArray(xref);
                    for (double v : newRd) {
                        PDFValue e;
                        rdArray.arrayAppend(*e.initReal(v));
                    }
                    dict->set("RD", rdArray);
                    a.rect[0] -= newRd[0] - rd[0], a.rect[1] -= newRd[1] - rd[1];
                    a.rect[2] += newRd[2] - rd[2], a.rect[3] += newRd[3] - rd[3];
                    for (int i = 0; i < 4; ++i) rd[i] = newRd[i];
                }
            }
            const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
            const double left = rd[0] + m, bottom = rd[1] + m, right = W - rd[2] - m, top = H - rd[3] - m;
            AppendTextPlacement(&written, rotation, left, bottom, right, top);
            written.append(&laid);
            written.appendCStr("Q\n");
            if (hooks && hooks->addBox) {
                hooks->addBox(fonts, left, bottom, right, top);
                hooks->addBox(fonts, 0, -uh, typewriter ? uw : aw, 0);
            }
        } else {
            const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
            const double inset = 1.5 * bwt;
            const double box[4] = {rd[0] + inset, rd[1] + inset, W - rd[2] - inset, H - rd[3] - inset};
            // A box of no size shows nothing.
            if (box[2] > box[0] && box[3] > box[1])
                text.writeRotated(&used, &written, rotation, flags, box);
            else
                EmitEngineError(1, -1, "Free text box of no size");
        }
        if (!text.rich) fonts->SetTextColor(0, 0, 0);
        fonts->SelectFontByResourceName(nullptr, nullptr, true);
    }
    fonts->SetFontFallback(savedFallback);
    if (used.getDict()->getLength() > 0)
        build.resources.getDict()->set("Font", used);
    else
        used.clear();

    const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
    DynString *out = build.out();
    if (stroke || fill) {
        out->appendCStr("q\n");
        if (fill) out->appendFormat("{0:.3g} {1:.3g} {2:.3g} rg\n", bg[0], bg[1], bg[2]);
        if (stroke) {
            out->appendFormat("{0:.3g} {1:.3g} {2:.3g} RG\n", line[0], line[1], line[2]);
            a.appendBorderStyle();
        }
        const double fx = rd[0] + bw / 2, fy = rd[1] + bw / 2;
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re", fx, fy, W - rd[2] - bw / 2 - fx,
                          H - rd[3] - bw / 2 - fy);
        out->appendCStr(stroke && fill ? " b\n" : stroke ? " s\n" : " f\n");
    }
    if (written.getLength() > 0 && !editorObject && !typewriter && (stroke || fill)) {
        double clip[4] = {bw + rd[0], bw + rd[1], W - bw - rd[2], H - bw - rd[3]};
        if (richLayout) {
            // Only the side the lines run towards.
            const double inner[4] = {clip[0], clip[1], clip[2], clip[3]};
            clip[0] = clip[1] = 0, clip[2] = W, clip[3] = H;
            const int side = rotation == 90 ? 2 : rotation == 180 ? 3 : rotation == 270 ? 0 : 1;
            clip[side] = inner[side];
        }
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\nW n\n", clip[0], clip[1], clip[2] - clip[0],
                          clip[3] - clip[1]);
    }
    out->append(&written);
    if (stroke || fill) out->appendCStr("Q\n");
    build.ownBox = true;
    build.box[0] = build.box[1] = 0;
    build.box[2] = W;
    build.box[3] = H;
}

}  // namespace tavro
