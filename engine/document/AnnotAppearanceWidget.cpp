// Appearance streams of form-field widgets: background and border from MK
// and the border style, then the field's content: text fields, combo and
// list boxes, check boxes and radios, push buttons with icon and caption.
// Text is written by the update editor's font manager; without one only
// background, border, dividers, symbols and icons are drawn.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "content/GfxXObject.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceBuild.h"
#include "document/AnnotAppearanceEditor.h"
#include "document/AnnotValues.h"
#include "document/CFontManager.h"
#include "document/DefaultAppearance.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"

using tavro::ScopedValue;

namespace {

constexpr int kUncompressedContent = 10;
// Cells of a comb: a divider per cell of at least a point, and no more
// than this many (MaxLen comes from the file).
constexpr int kMaxCombCells = 4096;
// Field values and list options come from documents: a value is laid out
// up to this many characters, a list box shows at most this many rows.
constexpr int kMaxFieldTextUnits = 1 << 16;
constexpr int kMaxListItems = 1 << 16;
constexpr double kListRowFactor = 1.1;
constexpr double kDefaultListSize = 12;
constexpr double kMultilineMaxSize = 12;
constexpr double kSymbolSizeFactor = 1.2;
// The list highlight colour (RGB bytes 153, 193, 218).
constexpr double kHighlight[3] = {0.6, 0.75686275, 0.85490196};
constexpr int kHighlightBytes[3] = {153, 193, 218};

// Layout words of the font manager.
constexpr int kLayoutNoClip = CFontManager::TextNoClip;
constexpr int kLayoutSingle = CFontManager::TextSingleLine | CFontManager::TextVCenter;
constexpr int kLayoutFit = CFontManager::TextFitSize;
constexpr int kLayoutFitWidth = CFontManager::TextFitSize | CFontManager::TextFitWidthOnly;
// A caption beside a button's icon: centred both ways, shrunk to fit.
constexpr int kCaptionLayout = 0x4000125;

struct CheckGlyph {
    char16_t symbol;
    double box[4];
    const char *outline;
};
const CheckGlyph kCheckGlyphs[] = {
    {u'3',
     {62, -17, 214, 201},
     "214 196 m 178.667 130.667 150 59.667 128 -17 c 114 -17 l 100 19 82.667 53.667 62 87 c 83 98 l 98.333 69.333 "
     "110.667 41.667 120 15 c 138.667 84.333 162 146.333 190 201 c 214 196 l h f "},
    {u'4',
     {47, -17, 230, 203},
     "230 196 m 190.667 131.333 160 60.333 138 -17 c 101 -17 l 89 15.667 71 49.333 47 84 c 85 103 l 99 76.333 110 "
     "50.667 118 26 c 135.333 90 157.667 149 185 203 c 230 196 l h f "},
    {u'H',
     {30, 18, 786, 738},
     "786 463 m 497 463 l 408 738 l 319 463 l 30 463 l 264 293 l 174 18 l 408 188 l 642 18 l 552 293 l 786 463 l h "
     "f "},
};

const CheckGlyph &GlyphFor(char16_t c) {
    for (const CheckGlyph &g : kCheckGlyphs)
        if (g.symbol == c) return g;
    return kCheckGlyphs[1];
}

int IntEntry(const PDFValue &v, int dflt) { return v.isInt() ? v.getInt() : dflt; }

struct DAParts {
    double r = 0, g = 0, b = 0;
    double size = 0;
    std::string font;
};

DAParts ParseDA(const DynString *da) {
    DAParts parts;
    DefaultAppearance parsed(da);
    if (!parsed.getFillRGB(&parts.r, &parts.g, &parts.b)) parts.r = parts.g = parts.b = 0;
    parts.size = parsed.getFontSize();
    if (const tavro::DynStringPtr name{parsed.getFontName()}) parts.font = name->toStdString();
    // ZapfDingbats draws symbols, never field text.
    if (parts.font == "ZaDb") parts.font.clear();
    return parts;
}

bool IsComb(int32_t ff) { return (ff & tavro::kFfComb) && !(ff & (tavro::kFfPassword | tavro::kFfFileSelect)); }

}  // namespace

void PageAnnotation::drawCheckSymbol(const std::u16string &symbol, const DynString *da, int rotation, bool bordered) {
    const double W = rect[2] - rect[0], H = rect[3] - rect[1];
    const double b = bordered && border ? border->width : 1;
    const double f = W - 2 * b, d = H - 2 * b, cx = W / 2, cy = H / 2;
    // Nothing fits inside the border.
    if (!(f > 0 && d > 0)) return;
    const DAParts parts = ParseDA(da);
    const double s = parts.size;
    double h = s > 0 ? s / kSymbolSizeFactor : 0;
    if (s <= 0) h = f != 0 && d / f < kSymbolSizeFactor ? d / kSymbolSizeFactor : f;
    const char16_t c = symbol.empty() ? u'4' : symbol[0];
    const bool odd = (rotation / 90) % 2 != 0;
    auto fill = [&] { content->appendFormat("{0:.3g} {1:.3g} {2:.3g} rg ", parts.r, parts.g, parts.b); };
    auto stroke = [&] { content->appendFormat("{0:.3g} {1:.3g} {2:.3g} RG ", parts.r, parts.g, parts.b); };
    switch (c) {
        case u'8': {
            content->appendCStr("q 1 w [] 0 d ");
            stroke();
            const double half = std::fmin(d, f) * 0.5;
            content->appendFormat("{0:.2g} {1:.2g} m {2:.2g} {3:.2g} l ", cx - half, cy - half, cx + half, cy + half);
            content->appendFormat("{0:.2g} {1:.2g} m {2:.2g} {3:.2g} l s ", cx - half, cy + half, cx + half, cy - half);
            content->appendCStr("Q\n");
            return;
        }
        case u'l':
            fill();
            appendCircle(cx, cy, h * 0.8 * 0.5, true);
            return;
        case u'm':
            content->appendCStr("q 1 w [] 0 d ");
            stroke();
            appendEllipse(cx, cy, f / 2, d / 2, true);
            content->appendCStr("Q\n");
            return;
        case u'n': {
            fill();
            const double a = h * 0.8;
            content->appendFormat("{0:.3g} {1:.3g} {2:.3g} {3:.3g} re f\n", cx - a / 2, cy - a / 2, a, a);
            return;
        }
        case u'u': {
            fill();
            const double a = h * 0.9 * 0.5;
            content->appendFormat("{0:.2g} {1:.2g} m {2:.2g} {3:.2g} l ", cx, cy - a, cx + a, cy);
            content->appendFormat("{0:.2g} {1:.2g} l {2:.2g} {3:.2g} l h f\n", cx, cy + a, cx - a, cy);
            return;
        }
        default: break;
    }
    const CheckGlyph &glyph = GlyphFor(c);
    const double gx = glyph.box[0], gy = glyph.box[1], gw = glyph.box[2] - gx, gh = glyph.box[3] - gy;
    double k;
    if (s > 0)
        k = (s / kSymbolSizeFactor) / (odd ? gw : gh);
    else
        k = std::fmin(0.9 * f / (odd ? gh : gw), 0.9 * d / (odd ? gw : gh));
    switch (rotation) {
        case 90:
            content->appendFormat("q 0 1 -1 0 {0:.4g} {1:.4g} cm ", W - b, b);
            content->appendFormat("{0:.4g} {1:.4g} {2:.4g} {3:.4g} {4:.4g} {5:.4g} cm ", k, 0.0, 0.0, k,
                                  (d - k * gw) / 2 - k * gx, (f - k * gh) / 2 - k * gy);
            break;
        case 180:
            content->appendFormat("q -1 0 0 -1 {0:.4g} {1:.4g} cm ", W - b, H - b);
            content->appendFormat("{0:.4g} {1:.4g} {2:.4g} {3:.4g} {4:.4g} {5:.4g} cm ", k, 0.0, 0.0, k,
                                  (f - k * gw) / 2 - k * gx, (d - k * gh) / 2 - k * gy);
            break;
        case 270:
            content->appendFormat("q 0 -1 1 0 {0:.4g} {1:.4g} cm ", b, H - b);
            content->appendFormat("{0:.4g} {1:.4g} {2:.4g} {3:.4g} {4:.4g} {5:.4g} cm ", k, 0.0, 0.0, k,
                                  (d - k * gw) / 2 - k * gx, (f - k * gh) / 2 - k * gy);
            break;
        default:
            content->appendFormat("q {0:.4g} {1:.4g} {2:.4g} {3:.4g} {4:.4g} {5:.4g} cm ", k, 0.0, 0.0, k,
                                  (f - k * gw) / 2 + b - k * gx, (d - k * gh) / 2 + b - k * gy);
            break;
    }
    fill();
    content->appendCStr(glyph.outline);
    content->appendCStr("Q\n");
}

void PageAnnotation::drawFieldText(const std::u16string &textIn, const DynString *da, const PDFDict *fontTable,
                                   bool multiline, int maxLen, int quadding, bool marked, int rotation, bool bordered,
                                   PDFValue *fontResources) {
    const double W = rect[2] - rect[0], H = rect[3] - rect[1];
    const double b = bordered && border ? border->width : 0;
    const DAParts parts = ParseDA(da);
    if (marked) content->appendCStr("/Tx BMC\n");
    CFontManager *fonts = updateEditor ? updateEditor->GetFontManager() : nullptr;
    if (!textIn.empty() && fonts) {
        fonts->SelectFontByResourceName(fontTable, parts.font.c_str(), false);
        fonts->SetTextColor(parts.r, parts.g, parts.b);
        std::u16string text = textIn.substr(0, kMaxFieldTextUnits);
        const int64_t cells = std::llabs(int64_t(maxLen));
        if (cells > 0 && cells < int64_t(text.size())) text.resize(size_t(cells));
        const bool comb = maxLen < 0;
        const bool odd = (rotation / 90) % 2 != 0;
        double mx, my;
        if (comb) {
            mx = my = b;
        } else {
            mx = b < 1 ? 1 : 2 * b;
            my = b < 1 ? 1 : (multiline ? 2 * b : b);
        }
        if (odd) std::swap(mx, my);
        double box[4] = {mx, my, W - mx, H - my};
        int mode;
        double size;
        int combCells = 0;
        const double across = odd ? box[2] - box[0] : box[3] - box[1];
        if (comb) {
            mode = 0x124 + (quadding & 3);
            if (parts.size <= 0) {
                size = across;
                mode |= kLayoutFit;
            } else {
                size = parts.size;
                mode |= kLayoutFitWidth;
            }
            if (odd) {
                box[0] += 1, box[2] -= 1;
            } else {
                box[1] += 1, box[3] -= 1;
            }
            // As many cells as the dividers show: one a point at least.
            const double span = std::fmax((odd ? H : W) - b, 1.0);
            combCells = int(std::min<int64_t>({cells, int64_t(span), int64_t(kMaxCombCells)}));
            if (combCells < int64_t(text.size())) text.resize(size_t(combCells));
        } else {
            mode = kLayoutNoClip + (quadding & 3) + (multiline ? 0 : kLayoutSingle);
            if (parts.size <= 0) {
                size = across;
                if (multiline) size = std::fmin(size, kMultilineMaxSize);
                mode |= kLayoutFit;
            } else {
                size = parts.size;
                mode |= kLayoutFitWidth;
            }
        }
        // A box of no size shows nothing.
        if (size > 0 && box[2] > box[0] && box[3] > box[1]) {
            fonts->SetFontSize(size);
            DynString written;
            tavro::TextLayoutCall call = tavro::TextInBox(fontResources, text, mode, box);
            call.comb = combCells;
            call.rotation = rotation;
            fonts->WriteRotatedTextAppearance(call, &written);
            content->append(&written);
        }
        fonts->SelectFontByResourceName(nullptr, nullptr, true);
        fonts->SetTextColor(0, 0, 0);
    }
    if (marked) content->appendCStr("EMC\n");
}

void PageAnnotation::drawListItems(const std::vector<std::u16string> &items, const std::vector<bool> &selected, int top,
                                   const DynString *da, const PDFDict *fontTable, int quadding, int rotation,
                                   PDFValue *fontResources) {
    CFontManager *fonts = updateEditor ? updateEditor->GetFontManager() : nullptr;
    if (!fonts) return;
    const double W = rect[2] - rect[0], H = rect[3] - rect[1];
    const double e = border ? border->width : 0;
    const double pad = e > 0 ? e : 1;
    const double Wi = W - 2 * e, Hi = H - 2 * e;
    const bool odd = (rotation / 90) % 2 == 1;
    const DAParts parts = ParseDA(da);
    fonts->SetTextColor(parts.r, parts.g, parts.b);
    fonts->SelectFontByResourceName(fontTable, parts.font.c_str(), false);
    const int n = int(std::min<size_t>(items.size(), kMaxListItems));
    top = std::clamp(top, 0, std::max(n - 1, 0));
    const double extent = odd ? Wi : Hi;
    double s = parts.size;
    if (s == 0) {
        s = kDefaultListSize;
        const double bw = (odd ? Hi : Wi) - 2 * pad;
        for (int i = 0; i < n; ++i) {
            if (items[size_t(i)].empty()) continue;
            fonts->SetFontSize(kDefaultListSize);
            const double box[4] = {0, 0, bw, extent};
            tavro::TextLayoutCall call = tavro::TextInBox(nullptr, items[size_t(i)], 0x4000420, box);
            call.sizeUsed = s;
            fonts->WriteTextAppearance(call, nullptr);
            s = std::fmin(s, call.sizeUsed);
        }
    }
    content->appendCStr("/Tx BMC\nq\n");
    const double t = s * kListRowFactor;
    const int mode = 0x424 + (quadding & 3);
    const bool sameAsHighlight = int(parts.r * 255 + 0.5) == kHighlightBytes[0] &&
                                 int(parts.g * 255 + 0.5) == kHighlightBytes[1] &&
                                 int(parts.b * 255 + 0.5) == kHighlightBytes[2];
    // Rows of no height would never fill the box.
    for (int i = 0; t > 0 && top + i < n && i * t < extent; ++i) {
        const double u = i * t;
        double x1, y1, x2, y2;
        switch (rotation) {
            case 180: x1 = e, x2 = W - e, y1 = e + u, y2 = e + u + t; break;
            case 90: x1 = e + u, x2 = e + u + t, y1 = e, y2 = H - e; break;
            case 270: x1 = W - e - u - t, x2 = W - e - u, y1 = e, y2 = H - e; break;
            default: x1 = e, x2 = W - e, y1 = H - e - u - t, y2 = H - e - u; break;
        }
        if (size_t(top + i) < selected.size() && selected[size_t(top + i)]) {
            content->appendCStr("q\n");
            if (sameAsHighlight)
                content->appendCStr("0.5 g\n");
            else
                content->appendFormat("{0:.3g} {1:.3g} {2:.3g} rg\n", kHighlight[0], kHighlight[1], kHighlight[2]);
            content->appendFormat("{0:.2g} {1:.2g} {2:.2g} {3:.2g} re f\n", x1, y1, x2 - x1, y2 - y1);
            content->appendCStr("Q\n");
        }
        const std::u16string &item = items[size_t(top + i)];
        if (item.empty()) continue;
        if (odd)
            y1 += pad, y2 -= pad;
        else
            x1 += pad, x2 -= pad;
        fonts->SetFontSize(s);
        DynString written;
        const double box[4] = {x1, y1, x2, y2};
        tavro::TextLayoutCall call = tavro::TextInBox(fontResources, item, mode, box);
        call.rotation = rotation;
        fonts->WriteRotatedTextAppearance(call, &written);
        content->append(&written);
    }
    content->appendCStr("Q\nEMC\n");
    fonts->SetTextColor(0, 0, 0);
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
}

namespace {

// The dash pattern of a border: its dashes, or 3 x the width twice.
void AppendDashes(DynString *out, const AnnotBorderStyle *border, double bw) {
    out->appendCStr("[");
    if (border && border->dashCount > 0) {
        for (int i = 0; i < border->dashCount; ++i) out->appendFormat(" {0:.2g}", border->dashes[i]);
    } else {
        const double dash = bw > 0 ? 3 * bw : 3;
        out->appendFormat("{0:.2g} {0:.2g}", dash);
    }
    out->appendCStr("] 0 d\n");
}

// The option texts of a choice field: a string, or the second element of
// a pair.
std::u16string OptionText(const PDFValue &option, XRefTable *xref) {
    if (option.isString()) return tavro::WideText(option);
    if (option.isArray() && option.arrayGetLength() == 2) {
        ScopedValue second;
        option.arrayGetResolved(1, &second);
        return tavro::WideText(second.get());
    }
    (void)xref;
    return {};
}

// The numbers of an array of exactly n numbers, else false.
bool ExactNumbers(const PDFDict *dict, const char *key, int n, double *out) {
    ScopedValue v;
    dict->getResolved(key, &v);
    if (!v->isArray() || v->arrayGetLength() != n) return false;
    for (int i = 0; i < n; ++i) {
        ScopedValue e;
        v->arrayGetResolved(i, &e);
        if (!e->isNumber() || !std::isfinite(e->getNum())) return false;
        out[i] = e->getNum();
    }
    return true;
}

// A push button's icon (the form XObject FRM of the resources) scaled into
// its part of the widget, and for layouts 2 to 5 the caption beside it.
void DrawButtonIcon(DynString *content, Stream *icon, const PDFDict *mk, int layout, int rotation, double w, double h,
                    double inset, double borderWidth, const std::u16string &caption, const DAParts &parts,
                    CFontManager *fonts, const PDFDict *fontTable, PDFValue *fontResources) {
    content->appendCStr("q ");
    switch (rotation) {
        case 90: content->appendFormat("0 1 -1 0 {0:.4g} 0 cm\n", w); break;
        case 180: content->appendFormat("-1 0 0 -1 {0:.4g} {1:.4g} cm\n", w, h); break;
        case 270: content->appendFormat("0 -1 1 0 0 {0:.4g} cm\n", h); break;
        default: content->appendCStr("\n"); break;
    }
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    double bbox[4] = {0, 0, w, h}, m[6] = {1, 0, 0, 1, 0, 0};
    if (!ExactNumbers(icon->getDict(), "BBox", 4, bbox)) bbox[0] = 0, bbox[1] = 0, bbox[2] = w, bbox[3] = h;
    if (!ExactNumbers(icon->getDict(), "Matrix", 6, m)) m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1, m[4] = 0, m[5] = 0;
    const double ax = m[0] * bbox[0] + m[2] * bbox[1] + m[4], ay = m[1] * bbox[0] + m[3] * bbox[1] + m[5];
    const double bx = m[0] * bbox[2] + m[2] * bbox[3] + m[4], by = m[1] * bbox[2] + m[3] * bbox[3] + m[5];
    const double ix = std::fmin(ax, bx), iy = std::fmin(ay, by), iw = std::fabs(bx - ax), ih = std::fabs(by - ay);
    const double i = inset, Wi = w - 2 * i, Hi = h - 2 * i;
    double iconBox[4] = {i, i, w - i, h - i}, captionBox[4] = {i, i, w - i, h - i};
    const double s = parts.size;
    const double band = s > 0 ? s : Hi / 3;
    switch (layout) {
        case 2:
            iconBox[1] += band;
            captionBox[3] = iconBox[1];
            break;
        case 3:
            iconBox[3] -= band;
            captionBox[1] = iconBox[3];
            break;
        case 4: iconBox[2] -= Wi * 0.5; break;
        case 5: iconBox[0] += Wi * 0.5; break;
        default: break;
    }
    const double aw = std::fmax(iconBox[2] - iconBox[0], 1), ah = std::fmax(iconBox[3] - iconBox[1], 1);
    double sx = iw != 0 ? aw / iw : 1, sy = ih != 0 ? ah / ih : 1;
    ScopedValue fit, scaling;
    mk->getResolved("IF", &fit);
    if (fit->isDict()) fit->getDict()->getResolved("S", &scaling);
    if (!scaling->isName("A")) sx = sy = std::fmin(sx, sy);
    double tx = iconBox[0] + (iconBox[2] - iconBox[0] - sx * iw) / 2;
    const double ty = iconBox[1] + (iconBox[3] - iconBox[1] - sy * ih) / 2;
    if (layout == 4) {
        tx = i;
        captionBox[0] = i + sx * iw + borderWidth;
    } else if (layout == 5) {
        tx = w - i - sx * iw;
        captionBox[2] = w - i - sx * iw - borderWidth;
    }
    content->appendFormat("q {0:.4g} 0 0 {1:.4g} {2:.4g} {3:.4g} cm /FRM Do Q\n", sx, sy, tx - ix * sx, ty - iy * sy);
    if (layout >= 2 && layout <= 5 && !caption.empty() && fonts && captionBox[2] > captionBox[0] &&
        captionBox[3] > captionBox[1]) {
        fonts->SetTextColor(parts.r, parts.g, parts.b);
        fonts->SetFontSize(s > 0 ? s : captionBox[3] - captionBox[1]);
        fonts->SelectFontByResourceName(fontTable, parts.font.c_str(), false);
        DynString written;
        tavro::TextLayoutCall call = tavro::TextInBox(fontResources, caption, kCaptionLayout, captionBox);
        fonts->WriteTextAppearance(call, &written);
        content->append(&written);
        fonts->SetTextColor(0, 0, 0);
        fonts->SelectFontByResourceName(nullptr, nullptr, true);
    }
    content->appendCStr("Q\n");
}

// What the stages of one widget appearance share.
struct WidgetBuild {
    PageAnnotation &annot;
    const PDFDict *field;
    const PDFDict *widget;
    const PDFDict *acroForm;
    int target;
    double W = 0, H = 0;
    ScopedValue mkValue, maxLenValue, da, dr, drFonts;
    const PDFDict *mk = nullptr;
    std::string ft;
    int32_t ff = 0;
    int R = 0;  // the widget's rotation, a multiple of 90
    double bw = 0;
    int style = AnnotBorderStyle::solid;
    bool comb = false;
    bool drawable = false;  // a widget of no area gets an empty appearance
    bool bordered = false;
    PDFValue resources, fontResources;
    CFontManager *fonts = nullptr;
    const PDFDict *fontTable = nullptr;
    const DynString *daString = nullptr;

    WidgetBuild(PageAnnotation &a, const PDFDict *fieldA, const PDFDict *widgetA, const PDFDict *acroFormA, int targetA)
        : annot(a), field(fieldA), widget(widgetA), acroForm(acroFormA), target(targetA) {}
    DynString *content() { return annot.content.get(); }
};

void ReadWidgetEntries(WidgetBuild &w) {
    PageAnnotation &a = w.annot;
    w.W = a.rect[2] - a.rect[0], w.H = a.rect[3] - a.rect[1];
    ScopedValue ftValue, ffValue, rValue;
    w.widget->getResolved("MK", &w.mkValue);
    w.mk = w.mkValue->isDict() ? w.mkValue->getDict() : nullptr;
    LookupInheritedEntry(w.field, nullptr, "FT", &ftValue);
    LookupInheritedEntry(w.field, nullptr, "Ff", &ffValue);
    w.ft = ftValue->isName() ? ftValue->getName() : "";
    w.ff = IntEntry(ffValue.get(), 0);
    if (w.mk) w.mk->getResolved("R", &rValue);
    w.R = ((IntEntry(rValue.get(), 0) / 90 % 4 + 4) % 4) * 90;
    w.bw = w.mk ? (a.border ? a.border->width : 1) : 0;
    w.style = a.border ? a.border->style : AnnotBorderStyle::solid;
    LookupInheritedEntry(w.field, nullptr, "MaxLen", &w.maxLenValue);
    w.comb = w.ft == "Tx" && IsComb(w.ff);
    w.drawable = w.W > 0 && w.H > 0;
}

// A radio button's round border.
void DrawRoundBorder(WidgetBuild &w, const PDFValue *color, int light) {
    PageAnnotation &a = w.annot;
    DynString *content = w.content();
    const double bw = w.bw, r = std::fmin(w.W, w.H) * 0.5, cx = w.W / 2, cy = w.H / 2;
    switch (w.style) {
        case AnnotBorderStyle::dashed: AppendDashes(content, a.border.get(), bw); [[fallthrough]];
        case AnnotBorderStyle::solid:
        case AnnotBorderStyle::underline:
            content->appendFormat("{0:.2g} w\n", bw);
            a.appendColorOp(color, false, 0);
            a.appendCircle(cx, cy, r - bw * 0.5, false);
            break;
        case AnnotBorderStyle::beveled:
        case AnnotBorderStyle::inset:
            content->appendFormat("{0:.2g} w\n", bw * 0.5);
            a.appendColorOp(color, false, 0);
            a.appendCircle(cx, cy, r - bw * 0.25, false);
            a.appendColorOp(color, false, light);
            a.appendUpperLeftArc(cx, cy, r - bw * 0.75);
            a.appendColorOp(color, false, -light);
            a.appendLowerRightArc(cx, cy, r - bw * 0.75);
            break;
        default: break;
    }
}

// The dividers of a comb field's cells: one per visible cell of a point or
// more.
void DrawCombDividers(WidgetBuild &w) {
    DynString *content = w.content();
    const double bw = w.bw, W = w.W, H = w.H;
    const int64_t maxLen = w.maxLenValue->isInt() ? w.maxLenValue->getInt() : 0;
    if (!w.comb || maxLen < 2) return;
    const double span = (w.R / 90) % 2 ? H - bw : W - bw;
    const int64_t n = std::min<int64_t>({maxLen, int64_t(std::max(span, 1.0)), int64_t(kMaxCombCells)});
    for (int64_t i = 1; i < n; ++i) {
        if ((w.R / 90) % 2 == 0) {
            const double x = bw / 2 + double(i) * (W - bw) / double(n);
            content->appendFormat("{0:.2g} {1:.2g} m {2:.2g} {3:.2g} l\n", x, bw / 2, x, bw / 2 + H - bw);
        } else {
            const double y = bw / 2 + double(i) * (H - bw) / double(n);
            content->appendFormat("{0:.2g} {1:.2g} m {2:.2g} {3:.2g} l\n", bw / 2, y, bw / 2 + W - bw, y);
        }
    }
    content->appendCStr("s\n");
}

// A box border in the widget's style, and the clip inside it.
void DrawBoxBorder(WidgetBuild &w, const PDFValue *color, int light) {
    PageAnnotation &a = w.annot;
    DynString *content = w.content();
    const double bw = w.bw, W = w.W, H = w.H;
    switch (w.style) {
        case AnnotBorderStyle::dashed: AppendDashes(content, a.border.get(), bw); [[fallthrough]];
        case AnnotBorderStyle::solid:
            content->appendFormat("{0:.2g} w\n", bw);
            a.appendColorOp(color, false, 0);
            content->appendFormat("{0:.2g} {0:.2g} {1:.2g} {2:.2g} re s\n", bw / 2, W - bw, H - bw);
            DrawCombDividers(w);
            break;
        case AnnotBorderStyle::beveled:
        case AnnotBorderStyle::inset:
            a.appendColorOp(color, true, light);
            content->appendFormat("0 0 m\n0 {0:.2g} l\n", H);
            content->appendFormat("{0:.2g} {1:.2g} l\n", W, H);
            content->appendFormat("{0:.2g} {1:.2g} l\n", W - bw, H - bw);
            content->appendFormat("{0:.2g} {1:.2g} l\n", bw, H - bw);
            content->appendFormat("{0:.2g} {0:.2g} l\nf\n", bw);
            a.appendColorOp(color, true, -light);
            content->appendFormat("0 0 m\n{0:.2g} 0 l\n", W);
            content->appendFormat("{0:.2g} {1:.2g} l\n", W, H);
            content->appendFormat("{0:.2g} {1:.2g} l\n", W - bw, H - bw);
            content->appendFormat("{0:.2g} {1:.2g} l\n", W - bw, bw);
            content->appendFormat("{0:.2g} {0:.2g} l\nf\n", bw);
            break;
        case AnnotBorderStyle::underline:
            content->appendFormat("{0:.2g} w\n", bw);
            a.appendColorOp(color, false, 0);
            content->appendFormat("0 0 m {0:.2g} 0 l s\n", W);
            break;
        default: break;
    }
    content->appendFormat("{0:.2g} {0:.2g} {1:.2g} {2:.2g} re W n\n", bw, W - 2 * bw, H - 2 * bw);
}

void DrawWidgetFrame(WidgetBuild &w) {
    PageAnnotation &a = w.annot;
    // Background.
    ScopedValue bg, bc;
    if (w.mk) w.mk->getResolved("BG", &bg);
    if (w.drawable && bg->isArray() && bg->arrayGetLength() >= 1) {
        a.appendColorOp(&bg.get(), true, 0);
        w.content()->appendFormat("0 0 {0:.2g} {1:.2g} re f\n", w.W, w.H);
    }
    // Border.
    if (!w.drawable || !w.mk || w.bw < 0) return;
    w.mk->getResolved("BC", &bc);
    ScopedValue black;
    const PDFValue *color = nullptr;
    if (bc->isArray() && bc->arrayGetLength() >= 1) {
        color = &bc.get();
    } else if (w.bw > 0 && (w.style == AnnotBorderStyle::beveled || w.style == AnnotBorderStyle::inset)) {
        black->initArray(a.xref);
        for (int i = 0; i < 3; ++i) black->arrayAppend(tavro::IntValue(0));
        color = &black.get();
    }
    ScopedValue ca;
    w.mk->getResolved("CA", &ca);
    if (!color) return;
    w.bordered = true;
    const int light = w.style == AnnotBorderStyle::beveled ? 1 : -1;
    if (w.ft == "Btn" && (w.ff & tavro::kFfRadio) && !ca->isString())
        DrawRoundBorder(w, color, light);
    else
        DrawBoxBorder(w, color, light);
}

void ReadWidgetFonts(WidgetBuild &w) {
    PageAnnotation &a = w.annot;
    w.resources.initDict(a.xref);
    w.fontResources.initDict(a.xref);
    w.fonts = a.updateEditor ? a.updateEditor->GetFontManager() : nullptr;
    if (w.fonts) w.fonts->AddDefaultFonts();
    if (w.acroForm && (!w.fonts || !w.fonts->GetOwnFontsOnly())) w.acroForm->getResolved("DR", &w.dr);
    if (w.dr->isDict()) w.dr->getDict()->getResolved("Font", &w.drFonts);
    w.fontTable = w.drFonts->isDict() ? w.drFonts->getDict() : nullptr;
    LookupInheritedEntry(w.widget, w.acroForm, "DA", &w.da);
    w.daString = w.da->isString() ? w.da->getString() : nullptr;
}

void DrawPushButton(WidgetBuild &w) {
    PageAnnotation &a = w.annot;
    CFontManager *fonts = w.fonts;
    ScopedValue ca;
    if (w.mk) w.mk->getResolved("CA", &ca);
    const int savedMode = fonts ? fonts->GetFontMode() : 0;
    if (fonts) fonts->SetFontMode(2);
    ScopedValue tp, iconRaw, icon;
    if (w.mk) w.mk->getResolved("TP", &tp);
    const int layout = IntEntry(tp.get(), 0);
    const std::u16string caption = tavro::WideText(ca.get());
    if (w.mk && layout > 0) w.mk->getRaw("I", &iconRaw);
    if (iconRaw->isRef() || iconRaw->isXPDObj()) {
        PDFValue xobjects, copy;
        xobjects.initDict(a.xref);
        xobjects.getDict()->set("FRM", *iconRaw->copyTo(&copy));
        w.resources.getDict()->set("XObject", xobjects);
        w.mk->getResolved("I", &icon);
        if (icon->isStream())
            DrawButtonIcon(w.content(), icon->getStream(), w.mk, layout, w.R, w.W, w.H, w.bordered ? w.bw : 0, w.bw,
                           caption, ParseDA(w.daString), fonts, w.fontTable, &w.fontResources);
    }
    // The caption over the whole widget; icon layouts draw their own.
    if (layout == 0 || layout == 6)
        a.drawFieldText(caption, w.daString, w.fontTable, false, 0, 1, false, w.R, w.bordered, &w.fontResources);
    if (fonts) fonts->SetFontMode(savedMode);
}

void DrawCheckState(WidgetBuild &w) {
    ScopedValue v, as, ca;
    bool on = w.target > 0;
    if (w.target < 0) {
        LookupInheritedEntry(w.field, nullptr, "V", &v);
        w.widget->getResolved("AS", &as);
        on = v->isName() && !v->isName("Off") && as->isName(v->getName());
    }
    if (!on) return;
    if (w.mk) w.mk->getResolved("CA", &ca);
    std::u16string symbol =
        ca->isString() ? tavro::WideText(ca.get()) : std::u16string(w.ff & tavro::kFfRadio ? u"l" : u"4");
    w.annot.drawCheckSymbol(symbol, w.daString, w.R, w.bordered);
}

// The DA in red when a pending value is shown marked, else null.
tavro::DynStringPtr PendingDA(const PageAnnotation &a, const DynString *da) {
    if (!a.pendingValue || !a.pendingValueMode) return nullptr;
    DefaultAppearance red(da);
    red.setFillRGB(1, 0, 0);
    return tavro::DynStringPtr(red.toString());
}

void DrawTextValue(WidgetBuild &w) {
    PageAnnotation &a = w.annot;
    ScopedValue v, q;
    LookupInheritedEntry(w.field, nullptr, "V", &v);
    if (!v->isString()) {
        v.get().clear();
        LookupInheritedEntry(w.field, nullptr, "DV", &v);
    }
    LookupInheritedEntry(w.widget, w.acroForm, "Q", &q);
    int m = w.maxLenValue->isInt() ? w.maxLenValue->getInt() : 0;
    if (m > 0 && w.comb) m = -m;
    if (m == INT32_MIN) m = -INT32_MAX;
    std::u16string text;
    tavro::DynStringPtr redDA;
    if (w.ff & tavro::kFfPassword) {
        // Only stars: the value never reaches the appearance.
        const std::u16string typed = a.pendingValue ? tavro::WideText(a.pendingValue.get()) : tavro::WideText(v.get());
        text.assign(std::min(typed.size(), size_t(kMaxFieldTextUnits)), u'*');
    } else if (a.pendingValue) {
        text = tavro::WideText(a.pendingValue.get());
        redDA = PendingDA(a, w.daString);
    } else {
        text = tavro::WideText(v.get());
    }
    if (v->isString() || a.pendingValue)
        a.drawFieldText(text, redDA ? redDA.get() : w.daString, w.fontTable, w.ff & tavro::kFfMultiline, m,
                        IntEntry(q.get(), 0), true, w.R, w.bordered, &w.fontResources);
}

// A combo box's value: the selected option's text, or the text of the
// option whose export value it is.
void DrawComboValue(WidgetBuild &w, const PDFValue &v, const PDFValue &opt, const PDFValue &sel, const PDFValue &q) {
    PageAnnotation &a = w.annot;
    if (!v.isString() && !a.pendingValue) return;
    std::u16string text = tavro::WideText(v);
    if (opt.isArray()) {
        ScopedValue first;
        if (sel.isArray() && sel.arrayGetLength() > 0) sel.arrayGetResolved(0, &first);
        if (first->isInt() && first->getInt() >= 0 && first->getInt() < opt.arrayGetLength()) {
            ScopedValue option;
            opt.arrayGetResolved(first->getInt(), &option);
            text = OptionText(option.get(), a.xref);
        } else {
            for (int i = 0; i < opt.arrayGetLength() && i < kMaxListItems; ++i) {
                ScopedValue option, key;
                opt.arrayGetResolved(i, &option);
                if (!option->isArray() || option->arrayGetLength() != 2) continue;
                option->arrayGetResolved(0, &key);
                if (key->isString() && tavro::WideText(key.get()) == text) text = OptionText(option.get(), a.xref);
            }
        }
    }
    tavro::DynStringPtr redDA;
    if (a.pendingValue) {
        text = tavro::WideText(a.pendingValue.get());
        redDA = PendingDA(a, w.daString);
    }
    a.drawFieldText(text, redDA ? redDA.get() : w.daString, w.fontTable, false, 0, IntEntry(q, 0), true, w.R,
                    w.bordered, &w.fontResources);
}

// A list box's options, the selected ones (by index, else by value)
// highlighted.
void DrawListBox(WidgetBuild &w, const PDFValue &v, const PDFValue &opt, const PDFValue &sel, const PDFValue &q) {
    PageAnnotation &a = w.annot;
    const int n = std::min(opt.arrayGetLength(), kMaxListItems);
    std::vector<std::u16string> items(static_cast<size_t>(n));
    std::vector<bool> selected(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        ScopedValue option;
        opt.arrayGetResolved(i, &option);
        items[size_t(i)] = OptionText(option.get(), a.xref);
    }
    if (sel.isArray() && sel.arrayGetLength() > 0) {
        for (int k = 0; k < sel.arrayGetLength() && k < kMaxListItems; ++k) {
            ScopedValue e;
            sel.arrayGetResolved(k, &e);
            if (e->isInt() && e->getInt() >= 0 && e->getInt() < n) selected[size_t(e->getInt())] = true;
        }
    } else if (v.isString() || v.isArray()) {
        std::vector<std::u16string> values;
        if (v.isString()) values.push_back(tavro::WideText(v));
        for (int k = 0; v.isArray() && k < v.arrayGetLength() && k < kMaxListItems; ++k) {
            ScopedValue e;
            v.arrayGetResolved(k, &e);
            if (e->isString()) values.push_back(tavro::WideText(e.get()));
        }
        for (int i = 0; i < n; ++i)
            selected[size_t(i)] = std::find(values.begin(), values.end(), items[size_t(i)]) != values.end();
    }
    ScopedValue ti;
    w.field->getResolved("TI", &ti);
    a.drawListItems(items, selected, IntEntry(ti.get(), 0), w.daString, w.fontTable, IntEntry(q, 0), w.R,
                    &w.fontResources);
}

void DrawChoice(WidgetBuild &w) {
    ScopedValue q, v, opt, sel;
    LookupInheritedEntry(w.field, w.acroForm, "Q", &q);
    w.field->getResolved("Opt", &opt);
    w.field->getResolved("I", &sel);
    LookupInheritedEntry(w.field, nullptr, "V", &v);
    if (w.ff & tavro::kFfCombo)
        DrawComboValue(w, v.get(), opt.get(), sel.get(), q.get());
    else if (opt->isArray())
        DrawListBox(w, v.get(), opt.get(), sel.get(), q.get());
}

void DrawWidgetContent(WidgetBuild &w) {
    if (!w.drawable) return;
    if (w.ft == "Btn" && (w.ff & tavro::kFfPushButton))
        DrawPushButton(w);
    else if (w.ft == "Btn")
        DrawCheckState(w);
    else if (w.ft == "Tx")
        DrawTextValue(w);
    else if (w.ft == "Ch")
        DrawChoice(w);
    else if (w.ft != "Sig" && w.ft != "Pen")
        EmitEngineError(1, -1, "Unknown field type");
}

// The form XObject of the content, into the slot of the target.
void FinishWidgetStream(WidgetBuild &w) {
    PageAnnotation &a = w.annot;
    XRefTable *xref = a.xref;
    tavro::DynStringPtr &content = a.content;
    PDFValue dict;
    dict.initDict(xref);
    PDFDict *d = dict.getDict();
    d->set("Length", tavro::IntValue(content->getLength()));
    d->set("Subtype", tavro::NameValue("Form"));
    const double bbox[4] = {0, 0, w.W, w.H};
    d->set("BBox", tavro::MakeRealArray(xref, bbox, 4));
    if (w.fontResources.getDict()->getLength() > 0)
        w.resources.getDict()->set("Font", w.fontResources);
    else
        w.fontResources.clear();
    PDFValue procSet;
    procSet.initArray(xref);
    procSet.arrayAppend(tavro::NameValue("PDF"));
    if (w.ft == "Tx" || w.ft == "Ch" || w.ft == "Btn") procSet.arrayAppend(tavro::NameValue("Text"));
    w.resources.getDict()->set("ProcSet", procSet);
    d->set("Resources", w.resources);
    d->set("Generator", tavro::NameValue("TAVRO"));
    PDFValue result;
    result.initNull();
    if (a.updateEditor) {
        if (!a.updateEditor->newStream(dict, *content, content->getLength() > kUncompressedContent, &result))
            result.initNull();
        content.reset();
    } else {
        char *bytes = static_cast<char *>(std::malloc(size_t(content->getLength()) + 1));
        std::memcpy(bytes, content->getCString(), size_t(content->getLength()));
        result.initStream(new MemStream(bytes, 0, content->getLength(), dict, true));
    }
    tavro::XRefLockHolder hold(xref);
    if (a.appearanceForm) Function::Release(a.appearanceForm);
    a.appearanceForm = nullptr;
    PDFValue &slot = w.target == 1 ? a.onAppearance : w.target == 0 ? a.offAppearance : a.appearance;
    slot.clear();
    slot = result;
}

}  // namespace

void PageAnnotation::buildWidgetAppearance(const PDFDict *field, const PDFDict *widget, const PDFDict *acroForm,
                                           AnnotAppearanceEditor *editor, int target) {
    if (!valid || !field || !widget) return;
    if (subtype && !isSubtype("Widget")) return;
    if (editor) updateEditor = editor;
    content = tavro::MakeDynString("%\n");
    WidgetBuild build(*this, field, widget, acroForm, target);
    ReadWidgetEntries(build);
    DrawWidgetFrame(build);
    ReadWidgetFonts(build);
    DrawWidgetContent(build);
    FinishWidgetStream(build);
}
