// Appearances of redaction marks, icons, link borders, and the button-style
// face made from appearance characteristics (screens, links with MK, the
// program's own stamps).
#include <cmath>
#include <cstring>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceBuild.h"
#include "document/AnnotIcons.h"
#include "document/AnnotValues.h"
#include "geometry/BoxBounds.h"
#include "geometry/PlaneGeometry.h"

namespace tavro {
namespace {

constexpr int kQuadGroup = 8;
constexpr double kRedactOutline = 1.5;
constexpr double kDefaultFormSide = 100;

const char *PaintOp(bool fill, bool stroke) {
    if (fill && stroke) return "b\n";
    if (fill) return "f\n";
    return stroke ? "s\n" : "";
}

// The box of four corners.
void CornerBox(const double (*c)[2], double *box) {
    box[0] = box[2] = c[0][0];
    box[1] = box[3] = c[0][1];
    for (int i = 1; i < 4; ++i) {
        box[0] = std::fmin(box[0], c[i][0]);
        box[1] = std::fmin(box[1], c[i][1]);
        box[2] = std::fmax(box[2], c[i][0]);
        box[3] = std::fmax(box[3], c[i][1]);
    }
}

void RotatedBox(const double *in, double angle, double *out) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {{in[0], in[1]}, {in[2], in[1]}, {in[2], in[3]}, {in[0], in[3]}};
    double turned[4][2];
    for (int i = 0; i < 4; ++i) {
        turned[i][0] = c * corners[i][0] - s * corners[i][1];
        turned[i][1] = s * corners[i][0] + c * corners[i][1];
    }
    CornerBox(turned, out);
}

int QuarterTurns(const PDFDict *dict) {
    ScopedValue rotate;
    dict->getResolved("Rotate", &rotate);
    if (!rotate->isInt()) return 0;
    return ((rotate->getInt() / 90) % 4 + 4) % 4;
}

bool HasDict(const PDFDict *dict, const char *key, PDFValue *out) {
    dict->getResolved(key, out);
    return out->isDict();
}

// A caption beside the icon gives up the width the icon does not use.
void SideCaption(int tp, double drawnWidth, double bw, double *iconBox, double *captionBox) {
    if (tp == 4) captionBox[0] = drawnWidth + bw;
    if (tp == 5) {
        iconBox[0] = iconBox[2] - drawnWidth;
        captionBox[2] = iconBox[0] - bw;
    }
}

void SetOwnBox(AppearanceBuild &build, const double *box) {
    std::memcpy(build.box, box, sizeof build.box);
    build.ownBox = true;
}

}  // namespace

void DrawRedactAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    const bool overlay = build.stateName && std::strcmp(build.stateName, "N") != 0;
    double outline = 0;
    DynString *out = build.out();
    OverlayText text;
    const bool withText = overlay && BeginOverlayText(build, &text);
    if (overlay) {
        ScopedValue ic;
        if (HasColorArray(build.dict, "IC", &ic))
            annot->appendColorOp(&ic.get(), true, 0);
        else
            out->appendCStr("1 1 1 rg\n");
        build.fill = true;
        build.opacity = 1;
    } else {
        ScopedValue afc, oc;
        if (HasColorArray(build.dict, "AFC", &afc)) {
            annot->appendColorOp(&afc.get(), true, 0);
            build.fill = true;
        }
        // The outline in its colour, red without one, as other readers
        // mark an area to redact.
        if (HasColorArray(build.dict, "OC", &oc))
            annot->appendColorOp(&oc.get(), false, 0);
        else
            out->appendCStr("1 0 0 RG\n");
        outline = kRedactOutline;
        out->appendFormat("2 J {0:.2g} w\n", outline);
        build.stroke = true;
    }
    const char *paint = PaintOp(build.fill, build.stroke);
    const std::vector<double> numbers = NumberGroups(build.dict, "QuadPoints", kQuadGroup, kMaxAppearancePoints);
    if (numbers.size() >= size_t(kQuadGroup)) {
        if (!overlay) build.startRect();
        for (size_t q = 0; q + kQuadGroup <= numbers.size(); q += kQuadGroup) {
            // The corners in either winding (Z order or running round):
            // the outline drawn is the quad's, never a bow tie.
            const TQuad quad = TQuad::Convex(&numbers[q]);
            double p[kQuadGroup];
            for (int i = 0; i < 4; ++i) {
                p[2 * i] = quad.p[i].x;
                p[2 * i + 1] = quad.p[i].y;
            }
            if (!overlay)
                for (int i = 0; i < 4; ++i) build.point(p[2 * i], p[2 * i + 1]);
            out->appendFormat("{0:.3g} {1:.3g} m\n", p[0], p[1]);
            for (int i = 1; i < 4; ++i) out->appendFormat("{0:.3g} {1:.3g} l\n", p[2 * i], p[2 * i + 1]);
            out->appendCStr(paint);
            if (withText) {
                const double corners[4][2] = {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}};
                double box[4];
                CornerBox(corners, box);
                const double inset = 2 * outline;
                out->appendCStr("q\n");
                WriteOverlayText(build, text, box[0] + inset, box[1] + inset, box[2] - inset, box[3] - inset, true);
            }
        }
    } else {
        const double *r = annot->rect, h = outline / 2;
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\n", r[0] + h, r[1] + h, r[2] - r[0] - outline,
                          r[3] - r[1] - outline);
        out->appendCStr(paint);
        if (withText) {
            const double inset = 2 * outline;
            out->appendCStr("q\n");
            WriteOverlayText(build, text, r[0] + inset, r[1] + inset, r[2] - inset, r[3] - inset, false);
        }
    }
    if (withText) EndOverlayText(build, text);
    text.fonts.clear();
}

void DrawIconAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    std::string name = DictName(build.dict, "Name");
    ScopedValue mk;
    const bool hasMK = HasDict(build.dict, "MK", &mk);
    auto icon = [&](const std::string &iconName) {
        annot->appendIcon(iconName.c_str(), build.r, build.g, build.b);
        double box[4];
        annot->getIconBox(iconName.c_str(), box);
        SetOwnBox(build, box);
    };
    if (annot->isSubtype("Text")) {
        icon(name.empty() ? "Note" : name);
    } else if (annot->isSubtype("FileAttachment") || annot->isSubtype("Sound")) {
        const bool sound = annot->isSubtype("Sound");
        if (name.empty()) name = sound ? "Speaker" : "PushPin";
        const bool own = sound ? (name == "Speaker" || name == "Mic" || name == "Ear")
                               : (name == "PushPin" || name == "Paperclip" || name == "Graph" || name == "Tag");
        if (!own && hasMK)
            DrawButtonAppearance(build, 0);
        else
            icon(name);
    } else {  // Caret
        icon("Caret");
        const std::vector<double> quad = NumberGroups(build.dict, "QuadPoints", kQuadGroup, kQuadGroup);
        if (quad.size() == size_t(kQuadGroup)) {
            const double angle = std::atan2(quad[7] - quad[5], quad[6] - quad[4]);
            if (angle != 0) {
                build.out()->insert(0, tavro::FormatDynString("q {0:.4g} {1:.4g} {2:.4g} {3:.4g} 0 0 cm\n",
                                                              std::cos(angle), std::sin(angle), -std::sin(angle),
                                                              std::cos(angle))
                                           .get());
                build.out()->appendCStr(" Q ");
                double turned[4];
                RotatedBox(build.box, angle, turned);
                SetOwnBox(build, turned);
            }
        }
    }
}

void DrawLinkAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    ScopedValue mk;
    if (HasDict(build.dict, "MK", &mk)) {
        DrawButtonAppearance(build, 0);
        return;
    }
    const double w = annot->border ? annot->border->width : 0;
    if (w <= 0) return;
    const double h = w / 2, *r = annot->rect;
    annot->appendBorderStyle();
    DynString *out = build.out();
    out->appendFormat("{0:.3g} {1:.3g} {2:.3g} RG\n", build.r, build.g, build.b);
    const bool underline = annot->border->style == AnnotBorderStyle::underline;
    ScopedValue qp;
    build.dict->getResolved("QuadPoints", &qp);
    if (qp->isArray() && qp->arrayGetLength() >= kQuadGroup) {
        const int groups = std::min(qp->arrayGetLength(), kMaxAppearancePoints) / kQuadGroup;
        for (int g = 0; g < groups; ++g) {
            double p[kQuadGroup];
            for (int i = 0; i < kQuadGroup; ++i) {
                p[i] = ArrayNumberAt(qp.get(), g * kQuadGroup + i, (i % 2) ? r[1] : r[0]);
                if (!std::isfinite(p[i])) p[i] = (i % 2) ? r[1] : r[0];
            }
            out->appendCStr("0 J\n");
            out->appendFormat("{0:.3g} {1:.3g} m {2:.3g} {3:.3g} l\n", p[0], p[1], p[2], p[3]);
            if (underline) {
                out->appendCStr("S\n");
            } else {
                out->appendFormat("{0:.3g} {1:.3g} l {2:.3g} {3:.3g} l\n", p[4], p[5], p[6], p[7]);
                out->appendCStr("s\n");
            }
        }
        return;
    }
    out->appendCStr("0 J\n");
    if (underline) {
        out->appendFormat("{0:.3g} {1:.3g} m {2:.3g} {3:.3g} l\n", r[0], r[1] + h, r[2], r[1] + h);
        out->appendCStr("S\n");
    } else {
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\n", r[0] + h, r[1] + h, r[2] - r[0] - w, r[3] - r[1] - w);
        out->appendCStr("s\n");
    }
}

// The icon's drawn box in the inner box: its size scaled into the icon box
// and centred there. Rotation r only for a form's corners.
struct IconPlacement {
    double sx = 1, sy = 1, x = 0, y = 0;
};

void DrawButtonAppearance(AppearanceBuild &build, int rotation) {
    PageAnnotation *annot = build.annot;
    XRefTable *xref = annot->xref;
    ScopedValue mkValue;
    if (!HasDict(build.dict, "MK", &mkValue)) return;
    const PDFDict *mk = mkValue->getDict();
    DynString *out = build.out();
    const double *r = annot->rect;
    const double W = r[2] - r[0], H = r[3] - r[1];
    ScopedValue bc, bg;
    const bool hasBorder = HasColorArray(mk, "BC", &bc);
    const double bw = (annot->border && annot->border->width > 0 && hasBorder) ? annot->border->width : 0;
    double iw = W - 2 * bw, ih = H - 2 * bw;
    if (HasColorArray(mk, "BG", &bg)) {
        annot->appendColorOp(&bg.get(), true, 0);
        out->appendFormat("{0:.3g} {1:.3g} {2:.4g} {3:.4g} re f\n", 0.0, 0.0, W, H);
    }
    if (rotation % 2) std::swap(iw, ih);
    switch (rotation) {
        case 1: out->appendFormat("q 0 1 -1 0 {0:.4g} {1:.4g} cm\n", W - bw, bw); break;
        case 2: out->appendFormat("q -1 0 0 -1 {0:.4g} {1:.4g} cm\n", W - bw, H - bw); break;
        case 3: out->appendFormat("q 0 -1 1 0 {0:.4g} {1:.4g} cm\n", bw, H - bw); break;
        default: out->appendFormat("q 1 0 0 1 {0:.4g} {1:.4g} cm\n", bw, bw); break;
    }
    ScopedValue tpValue;
    mk->getResolved("TP", &tpValue);
    const int tp = tpValue->isInt() ? tpValue->getInt() : (annot->isSubtype("Screen") ? 1 : 0);
    ButtonCaption caption;
    if (tp != 1) caption = ReadButtonCaption(build, mk);
    // Icon and caption share the inner box by the layout.
    double iconBox[4] = {0, 0, iw, ih}, captionBox[4] = {0, 0, iw, ih};
    const double captionSize = caption.size;
    if (tp == 2) iconBox[1] = captionBox[3] = captionSize > 0 ? captionSize : ih / 3;
    if (tp == 3) iconBox[3] = captionBox[1] = captionSize > 0 ? ih - captionSize : ih - ih / 3;
    if (tp == 4) iconBox[2] = captionBox[0] = iw / 2;
    if (tp == 5) iconBox[0] = captionBox[2] = iw / 2;
    ScopedValue iconRaw, icon;
    if (tp >= 1) {
        mk->getRaw("I", &iconRaw);
        iconRaw->resolve(xref, &icon);
    }
    if (tp >= 1 && icon->isStream() && icon->getStream()->getDict()) {
        PDFValue xobjects;
        xobjects.initDict(xref);
        PDFValue raw;
        xobjects.getDict()->set("FRM", *iconRaw->copyTo(&raw));
        build.resources.getDict()->set("XObject", xobjects);
        const PDFDict *iconDict = icon->getStream()->getDict();
        ScopedValue rValue, fit;
        mk->getResolved("R", &rValue);
        const int turns = rValue->isInt() ? ((rValue->getInt() / 90) % 4 + 4) % 4 : 0;
        bool proportional = true;
        if (HasDict(mk, "IF", &fit)) proportional = DictName(fit->getDict(), "S") != "A";
        const double bwBox = iconBox[2] - iconBox[0], bhBox = iconBox[3] - iconBox[1];
        const double angle = turns * M_PI / 2, c = std::cos(angle), s = std::sin(angle);
        if (DictName(iconDict, "Subtype") == "Image") {
            ScopedValue wv, hv;
            iconDict->getResolved("Width", &wv);
            iconDict->getResolved("Height", &hv);
            double width = wv->isNumber() ? wv->getNum() : iw, height = hv->isNumber() ? hv->getNum() : ih;
            if (turns % 2) std::swap(width, height);
            double sx = width != 0 ? bwBox / width : 1, sy = height != 0 ? bhBox / height : 1;
            if (proportional) sx = sy = std::fmin(sx, sy);
            const double dw = sx * width, dh = sy * height;
            SideCaption(tp, dw, bw, iconBox, captionBox);
            const double x = iconBox[0] + (iconBox[2] - iconBox[0] - dw) / 2, y = iconBox[1] + (bhBox - dh) / 2;
            if (turns == 0)
                out->appendFormat("q {0:.6g} 0 0 {1:.6g} {2:.6g} {3:.6g} cm /FRM Do Q\n", dw, dh, x, y);
            else
                out->appendFormat("q {0:.6g} {1:.6g} {2:.6g} {3:.6g} {4:.6g} {5:.6g} cm /FRM Do Q\n", c * dw, s * dh,
                                  -s * dw, c * dh, x, y);
        } else {
            double bbox[4] = {0, 0, kDefaultFormSide, kDefaultFormSide}, m[6] = {1, 0, 0, 1, 0, 0};
            ScopedValue bb, mv;
            iconDict->getResolved("BBox", &bb);
            iconDict->getResolved("Matrix", &mv);
            if (bb->isArray() && bb->arrayGetLength() == 4)
                for (int i = 0; i < 4; ++i) bbox[i] = ArrayNumberAt(bb.get(), i, bbox[i]);
            if (mv->isArray() && mv->arrayGetLength() == 6)
                for (int i = 0; i < 6; ++i) m[i] = ArrayNumberAt(mv.get(), i, m[i]);
            const double corners[4][2] = {
                {bbox[0], bbox[1]}, {bbox[2], bbox[1]}, {bbox[2], bbox[3]}, {bbox[0], bbox[3]}};
            double mapped[4][2];
            for (int i = 0; i < 4; ++i) {
                const double x = m[0] * corners[i][0] + m[2] * corners[i][1] + m[4];
                const double y = m[1] * corners[i][0] + m[3] * corners[i][1] + m[5];
                mapped[i][0] = c * x - s * y;
                mapped[i][1] = s * x + c * y;
            }
            double box[4];
            CornerBox(mapped, box);
            const double width = box[2] - box[0], height = box[3] - box[1];
            double sx = width != 0 ? bwBox / width : 1, sy = height != 0 ? bhBox / height : 1;
            if (proportional) sx = sy = std::fmin(sx, sy);
            SideCaption(tp, sx * width, bw, iconBox, captionBox);
            const double x = iconBox[0] + (iconBox[2] - iconBox[0] - sx * width) / 2 - sx * box[0];
            const double y = iconBox[1] + (bhBox - sy * height) / 2 - sy * box[1];
            if (turns == 0)
                out->appendFormat("q {0:.6g} 0 0 {1:.6g} {2:.6g} {3:.6g} cm /FRM Do Q\n", sx, sy, x, y);
            else
                out->appendFormat("q {0:.6g} {1:.6g} {2:.6g} {3:.6g} {4:.6g} {5:.6g} cm /FRM Do Q\n", c * sx, s * sx,
                                  -s * sy, c * sy, x, y);
        }
    }
    if (tp != 1 && caption.present) WriteButtonCaption(build, caption, captionBox);
    out->appendCStr("Q\n");
    if (bw > 0) {
        annot->appendBorderStyle();
        annot->appendColorOp(&bc.get(), false, 0);
        out->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re\n", bw / 2, bw / 2, W - bw, H - bw);
        out->appendCStr("s\n");
    }
    const double box[4] = {0, 0, W, H};
    SetOwnBox(build, box);
}

bool PrepareStampAppearance(PageAnnotation &annot, PDFDict *dict) {
    const std::string name = DictName(dict, "Name");
    ScopedValue mk;
    const bool hasMK = HasDict(dict, "MK", &mk);
    ScopedValue image, ap, n;
    dict->getRaw("TAVRO_IMAGE", &image);
    dict->getResolved("AP", &ap);
    if (ap->isDict()) ap->getDict()->getRaw("N", &n);
    auto dropNormal = [&]() {
        PDFValue copy = CopyOrNewDict(annot.xref, ap.get());
        copy.getDict()->remove("N");
        dict->set("AP", copy);
    };
    if (name == "Tavro_Image_Stamp") {
        if (!image->isReference() && !image->isXPDObj()) return false;
        if (n->isReference() && image->isReference() && n->getRefNum() == image->getRefNum()) dropNormal();
        return true;
    }
    if (name == "Tavro_Form_Stamp") {
        if (hasMK) return true;
        if (!n->isReference() && !n->isXPDObj()) return false;
        PDFValue newMK;
        newMK.initDict(annot.xref);
        PDFValue value;
        newMK.getDict()->set("TP", *value.initInt(1));
        newMK.getDict()->set("I", *n->copyTo(&value));
        dict->set("MK", newMK);
        dropNormal();
        return true;
    }
    if (name == "Tavro_Link_Background" || name == "Tavro_Sticker_Stamp") return hasMK;
    return false;  // every other stamp keeps its appearance
}

void DrawStampAppearance(AppearanceBuild &build) {
    PageAnnotation *annot = build.annot;
    PDFDict *dict = build.dict;
    ScopedValue image;
    dict->getRaw("TAVRO_IMAGE", &image);
    ScopedValue mk;
    const bool hasMK = HasDict(dict, "MK", &mk);
    const bool hasImage = image->isReference() || image->isXPDObj();
    if (hasImage) {
        PDFValue target;
        if (hasMK)
            mk->copyTo(&target);
        else
            target.initDict(annot->xref);
        PDFValue value;
        target.getDict()->set("TP", *value.initInt(1));
        target.getDict()->set("I", *image->copyTo(&value));
        if (!hasMK) {
            // A face for this build only: the dictionary keeps no MK.
            PDFValue saved;
            dict->getRaw("MK", &saved);
            dict->set("MK", target);
            DrawStampAppearance(build);  // draws with the MK now in place
            if (saved.isNone() || saved.isNull()) {
                dict->remove("MK");
                saved.clear();
            } else {
                dict->set("MK", saved);
            }
            return;
        }
        target.clear();
    }
    if (!hasMK && !hasImage) return;
    const std::string name = DictName(dict, "Name");
    const int turns = QuarterTurns(dict);
    ScopedValue fit, icon, iconRaw;
    bool fitShape = true;
    const PDFDict *mkDict = mk->isDict() ? mk->getDict() : nullptr;
    if (mkDict && HasDict(mkDict, "IF", &fit)) fitShape = DictName(fit->getDict(), "S") != "A";
    if ((name == "Tavro_Image_Stamp" || name == "Tavro_Form_Stamp") && fitShape && mkDict) {
        mkDict->getRaw("I", &iconRaw);
        iconRaw->resolve(annot->xref, &icon);
        double *r = annot->rect;
        double rw = r[2] - r[0], rh = r[3] - r[1], iw = std::fmax(rw, 1), ih = std::fmax(rh, 1);
        if (icon->isStream() && icon->getStream()->getDict()) {
            const PDFDict *d = icon->getStream()->getDict();
            if (DictName(d, "Subtype") == "Image") {
                ScopedValue wv, hv;
                d->getResolved("Width", &wv);
                d->getResolved("Height", &hv);
                if (wv->isNumber()) iw = wv->getNum();
                if (hv->isNumber()) ih = hv->getNum();
            } else {
                double bbox[4] = {0, 0, kDefaultFormSide, kDefaultFormSide}, m[6] = {1, 0, 0, 1, 0, 0};
                ScopedValue bb, mv;
                d->getResolved("BBox", &bb);
                d->getResolved("Matrix", &mv);
                if (bb->isArray() && bb->arrayGetLength() == 4)
                    for (int i = 0; i < 4; ++i) bbox[i] = ArrayNumberAt(bb.get(), i, bbox[i]);
                if (mv->isArray() && mv->arrayGetLength() == 6)
                    for (int i = 0; i < 6; ++i) m[i] = ArrayNumberAt(mv.get(), i, m[i]);
                double box[4];
                tavro::MapBoxCorners(m, bbox, box);
                iw = box[2] - box[0];
                ih = box[3] - box[1];
            }
        }
        if (turns % 2) std::swap(iw, ih);
        if (iw > 0 && ih > 0 && rw > 0 && rh > 0) {
            const double scale = std::fmin(rw / iw, rh / ih), nw = iw * scale, nh = ih * scale;
            const double cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
            r[0] = cx - nw / 2;
            r[2] = cx + nw / 2;
            r[1] = cy - nh / 2;
            r[3] = cy + nh / 2;
        }
    }
    DrawButtonAppearance(build, turns);
}

}  // namespace tavro
