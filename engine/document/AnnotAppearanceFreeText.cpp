// Free-text appearances of plain text: background and border, then the
// Contents laid out by the editor's font manager in the DA and DS font,
// size, colour and alignment, turned by Rotate; with the update-geometry
// flag the rectangle grows to fit the text (a typewriter also to the
// right). Rich contents and the editor's baseline layout are not drawn
// here.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceBuild.h"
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

}  // namespace

void DrawFreeTextAppearance(AppearanceBuild &build) {
    PageAnnotation &a = *build.annot;
    PDFDict *dict = build.dict;
    XRefTable *xref = a.xref;
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts) return;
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
    ScopedValue contents;
    dict->getResolved("Contents", &contents);
    const std::u16string text = PlainText(contents.get());
    ScopedValue rotateValue, it;
    dict->getResolved("Rotate", &rotateValue);
    const int rotation = rotateValue->isInt() ? ((rotateValue->getInt() / 90 % 4 + 4) % 4) * 90 : 0;
    dict->getResolved("IT", &it);
    const bool typewriter = it->isName("FreeTextTypewriter") || it->isName("FreeTextTypeWriter");
    const bool editorObject = a.ref.gen >= kEditorObjectGen;

    DynString written;
    PDFValue used;
    used.initDict(xref);
    if (!text.empty()) {
        build.procSets.arrayAppend(MakeName("Text"));
        int flags = CFontManager::TextNoClip | (build.updateGeometry ? CFontManager::TextUsedWidth : 0);
        double size = kDefaultSize, r = 0, g = 0, b = 0;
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
        const double bwt = typewriter ? 0 : bw;
        const int n = int(text.size());
        if (build.updateGeometry) {
            // Fit: the rectangle grows to what the text needs.
            double frame[4] = {a.rect[0], a.rect[1], a.rect[2], a.rect[3]};
            const DocCatalog *catalog = a.doc ? a.doc->getCatalog() : nullptr;
            const double *crop = catalog ? catalog->getPageCropBox(a.getPageNumber()) : nullptr;
            if (typewriter && crop) {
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
            double uw = 0, uh = 0;
            DynString laid;
            if (aw > 0 && ah > 0)
                fonts->WriteTextAppearance(&used, &laid, text.data(), n, flags, &uw, &uh, nullptr, 0, 0, -ah, aw, 0);
            double *x1 = &a.rect[0], *y1 = &a.rect[1], *x2 = &a.rect[2], *y2 = &a.rect[3];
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
            const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
            const double left = rd[0] + m, bottom = rd[1] + m, right = W - rd[2] - m, top = H - rd[3] - m;
            switch (rotation) {
                case 90: written.appendFormat("q\n0 1 -1 0 {0:.4f} {1:.4f} cm\n", left, bottom); break;
                case 180: written.appendFormat("q\n-1 0 0 -1 {0:.4f} {1:.4f} cm\n", right, bottom); break;
                case 270: written.appendFormat("q\n0 -1 1 0 {0:.4f} {1:.4f} cm\n", right, top); break;
                default: written.appendFormat("q\n1 0 0 1 {0:.4f} {1:.4f} cm\n", left, top); break;
            }
            written.append(&laid);
            written.appendCStr("Q\n");
        } else {
            const double W = a.rect[2] - a.rect[0], H = a.rect[3] - a.rect[1];
            const double inset = 1.5 * bwt;
            const double box[4] = {rd[0] + inset, rd[1] + inset, W - rd[2] - inset, H - rd[3] - inset};
            // A box of no size shows nothing.
            if (box[2] > box[0] && box[3] > box[1])
                fonts->WriteRotatedTextAppearance(&used, &written, text.data(), n, rotation, flags, 0, box[0], box[1],
                                                  box[2], box[3]);
            else
                EmitEngineError(1, -1, "Free text box of no size");
        }
        fonts->SetTextColor(0, 0, 0);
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
        const double cx = bw + rd[0], cy = bw + rd[1];
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\nW n\n", cx, cy, W - bw - rd[2] - cx,
                          H - bw - rd[3] - cy);
    }
    out->append(&written);
    if (stroke || fill) out->appendCStr("Q\n");
    build.ownBox = true;
    build.box[0] = build.box[1] = 0;
    build.box[2] = W;
    build.box[3] = H;
}

}  // namespace tavro
