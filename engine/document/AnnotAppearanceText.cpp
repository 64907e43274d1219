// Text in appearances, written by the document-update editor's font
// manager: the overlay text of a redaction mark's overlay face and the
// caption of a button-style face.
#include <cmath>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotAppearanceBuild.h"
#include "document/AnnotAppearanceEditor.h"
#include "document/AnnotValues.h"
#include "document/CFontManager.h"
#include "document/DefaultAppearance.h"

namespace tavro {
namespace {

constexpr double kDefaultOverlaySize = 10;
// Characters of one repeated overlay text: the copy count comes from a
// division by the measured width, so a tiny width must not make millions.
constexpr size_t kMaxRepeatedUnits = 1 << 16;
constexpr int kCaptionFontMode = 2;

// The DA string's parse, or an empty one.
std::unique_ptr<DefaultAppearance> ParseDA(const PDFValue &da) {
    return std::make_unique<DefaultAppearance>(da.isString() ? da.getString() : nullptr);
}

void AddTextProcSet(AppearanceBuild &build) { build.procSets.arrayAppend(NameValue("Text")); }

}  // namespace

std::u16string WideText(const DynString *s) {
    if (!s) return {};
    const int n = DecodePDFTextString(s, nullptr, 0);
    if (n <= 0) return {};
    std::u16string text(size_t(n), u'\0');
    DecodePDFTextString(s, text.data(), n + 1);
    return text;
}

std::u16string WideText(const PDFValue &value) { return value.isString() ? WideText(value.getString()) : u""; }

CFontManager *BuildFontManager(AppearanceBuild &build) {
    AnnotAppearanceEditor *editor = build.annot->updateEditor;
    return editor ? editor->GetFontManager() : nullptr;
}

bool BeginOverlayText(AppearanceBuild &build, OverlayText *overlay) {
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts) return false;
    ScopedValue text, q, repeat, da, rotate;
    build.dict->getResolved("OverlayText", &text);
    overlay->text = WideText(text.get());
    if (overlay->text.empty()) return false;
    build.dict->getResolved("Q", &q);
    overlay->align = q->isInt() ? q->getInt() : 0;
    build.dict->getResolved("Repeat", &repeat);
    overlay->repeat = repeat->isBool() && repeat->getBool();
    build.dict->getResolved("DA", &da);
    if (da->isString()) {
        const auto parsed = ParseDA(da.get());
        if (!parsed->getStrokeRGB(&overlay->r, &overlay->g, &overlay->b)) overlay->r = overlay->g = overlay->b = 0;
        overlay->size = parsed->getFontSize();
    } else {
        overlay->size = kDefaultOverlaySize;
    }
    build.dict->getResolved("Rotate", &rotate);
    overlay->turns = rotate->isInt() ? ((rotate->getInt() / 90) % 4 + 4) % 4 : 0;
    overlay->savedFallback = fonts->GetFontFallback();
    fonts->SetFontFallback(1);
    AddTextProcSet(build);
    overlay->fonts.initDict(build.annot->xref);
    return true;
}

void WriteOverlayText(AppearanceBuild &build, OverlayText &overlay, double x1, double y1, double x2, double y2,
                      bool roundUp) {
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts) return;
    fonts->SetTextColor(overlay.r, overlay.g, overlay.b);
    int layout = CFontManager::TextFitSize;
    if (overlay.align == 1) layout |= CFontManager::TextCenter;
    if (overlay.align == 2) layout |= CFontManager::TextRight;
    int measure = CFontManager::TextFitSize | CFontManager::TextNoClip | CFontManager::TextUsedWidth;
    const double bw = x2 - x1, bh = y2 - y1;
    const bool sideways = overlay.turns % 2 != 0;
    double size = overlay.size;
    const bool automatic = size <= 0;
    if (automatic) {
        size = sideways ? bw : bh;
        layout |= CFontManager::TextSingleLine;
        measure |= CFontManager::TextSingleLine;
    }
    fonts->SetFontSize(size);
    fonts->SelectFontForEngineFont(nullptr);

    DynString text;
    double box[4] = {x1, y1, x2, y2};
    switch (overlay.turns) {
        case 1: text.appendFormat("q\n0 1 -1 0 {0:.4g} {1:.4g} cm\n", x2, y1); break;
        case 2: text.appendFormat("q\n-1 0 0 -1 {0:.4g} {1:.4g} cm\n", x2, y2); break;
        case 3: text.appendFormat("q\n0 -1 1 0 {0:.4g} {1:.4g} cm\n", x1, y2); break;
        default: text.appendCStr("q\n"); break;
    }
    if (overlay.turns != 0) {
        box[0] = box[1] = 0;
        box[2] = sideways ? bh : bw;
        box[3] = sideways ? bw : bh;
    }
    const double boxW = box[2] - box[0], boxH = box[3] - box[1];
    const std::u16string &once = overlay.text;
    bool written = false;
    if (overlay.repeat) {
        tavro::TextLayoutCall measured = TextInBox(&overlay.fonts, once, measure, box);
        measured.sizeUsed = size;
        fonts->WriteTextAppearance(measured, nullptr);
        const double tw = measured.usedWidth, th = measured.usedHeight, used = measured.sizeUsed;
        // A text of no width repeats nothing.
        double copies = 0;
        if (tw > 0 && (automatic || th > 0)) copies = automatic ? boxW / tw : boxW * boxH / (tw * th);
        copies = roundUp ? std::ceil(copies) : std::floor(copies);
        const double most = double(kMaxRepeatedUnits / once.size());
        const size_t n = std::isfinite(copies) ? size_t(std::fmin(copies, most)) : 0;
        if (n >= 2) {
            std::u16string repeated;
            repeated.reserve(once.size() * n);
            for (size_t i = 0; i < n; ++i) repeated += once;
            fonts->SetFontSize(used);
            tavro::TextLayoutCall call = TextInBox(&overlay.fonts, repeated, layout & ~CFontManager::TextFitSize, box);
            fonts->WriteTextAppearance(call, &text);
            written = true;
        }
    }
    if (!written) {
        tavro::TextLayoutCall call = TextInBox(&overlay.fonts, once, layout, box);
        fonts->WriteTextAppearance(call, &text);
    }
    text.appendCStr("Q\n");
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    fonts->SetLineSpacing(0);
    fonts->SetTextColor(0, 0, 0);
    DynString *out = build.out();
    out->append(&text);
    out->appendCStr("Q\n");
}

void EndOverlayText(AppearanceBuild &build, OverlayText &overlay) {
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts) return;
    build.resources.getDict()->set("Font", overlay.fonts);
    overlay.fonts.initNull();
    fonts->SetFontFallback(overlay.savedFallback);
}

ButtonCaption ReadButtonCaption(AppearanceBuild &build, const PDFDict *mk) {
    ButtonCaption caption;
    ScopedValue ca, da;
    mk->getResolved("CA", &ca);
    caption.present = ca->isString();
    caption.text = WideText(ca.get());
    LookupInheritedEntry(build.dict, build.acroForm, "DA", &da);
    const auto parsed = ParseDA(da.get());
    if (!parsed->getFillRGB(&caption.r, &caption.g, &caption.b)) caption.r = caption.g = caption.b = 0;
    caption.size = std::fmax(parsed->getFontSize(), 0.0);
    if (const tavro::DynStringPtr name{parsed->getFontName()}) caption.fontName = name->toStdString();
    return caption;
}

void WriteButtonCaption(AppearanceBuild &build, const ButtonCaption &caption, const double *box) {
    CFontManager *fonts = BuildFontManager(build);
    if (!fonts || caption.text.empty() || box[2] <= box[0] || box[3] <= box[1]) return;
    fonts->SetTextColor(caption.r, caption.g, caption.b);
    const bool sized = caption.size > 0;
    fonts->SetFontSize(sized ? caption.size : box[3] - box[1]);
    ScopedValue dr, drFonts;
    if (build.acroForm) build.acroForm->getResolved("DR", &dr);
    if (dr->isDict()) dr->getDict()->getResolved("Font", &drFonts);
    fonts->SelectFontByResourceName(drFonts->isDict() ? drFonts->getDict() : nullptr, caption.fontName.c_str(), false);
    int flags =
        CFontManager::TextFitSize | CFontManager::TextNoClip | CFontManager::TextCenter | CFontManager::TextVCenter;
    if (!sized) flags |= CFontManager::TextSingleLine;
    const int savedMode = fonts->GetFontMode();
    fonts->SetFontMode(kCaptionFontMode);
    PDFValue used;
    used.initDict(build.annot->xref);
    DynString text;
    tavro::TextLayoutCall call = TextInBox(&used, caption.text, flags, box);
    fonts->WriteTextAppearance(call, &text);
    fonts->SetFontMode(savedMode);
    fonts->SetTextColor(0, 0, 0);
    build.out()->append(&text);
    build.resources.getDict()->set("Font", used);
    AddTextProcSet(build);
}

}  // namespace tavro
