#include "annotations/richedit/RichEditText.h"

#include <cmath>
#include <numbers>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "document/DefaultAppearance.h"
#include "document/PageAnnotation.h"
#include "document/RichTextStyle.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"

namespace tavro {
namespace {

constexpr char16_t kLineFeed = u'\n';
// The size of a free text whose default appearance gives none.
constexpr double kDefaultSize = 12;

// DS completed from the default appearance: font, size, colour, alignment.
std::unique_ptr<CRichTextDoc> FromDefaultStyle(PageAnnotation *annot, PDFDict *d, FontManager *fonts) {
    ScopedValue ds;
    d->getResolved("DS", &ds);
    RichTextStyle style(ds->isString() ? ds->getString() : nullptr, nullptr, false);
    if (!DynStringPtr(style.getFontName())) {
        const DynStringPtr name(annot->getFontName(d));
        style.parseFontFamily(name && name->getLength() > 0 ? name->getCString() : "Helvetica");
    }
    if (!(style.getFontSize() > 0)) {
        const double size = annot->getFontSize(d);
        style.setProperty("font-size", DynString::format("{0:.2g}pt", size > 0 ? size : kDefaultSize));
    }
    double r = 0, g = 0, b = 0;
    if (!style.getColor(&r, &g, &b)) {
        // A free text's own colour reads DS alone: the DA gives it else.
        ScopedValue da;
        d->getResolved("DA", &da);
        const DefaultAppearance parsed(da->isString() ? da->getString() : nullptr);
        if (annot->getFontColor(d, &r, &g, &b) || parsed.getFillRGB(&r, &g, &b)) style.setColor(r, g, b);
    }
    if (style.getTextAlign() < 0) {
        const int q = annot->getQuadding(d);
        if (q >= 0 && q <= 2) style.setTextAlign(q);
    }
    auto doc = std::make_unique<CRichTextDoc>();
    CRichTextStyle *s = doc->InternStyle(std::make_unique<CRichTextStyle>(nullptr, &style, fonts));
    doc->InsertChar(0, kLineFeed, s);
    return doc;
}

}  // namespace

std::unique_ptr<CRichTextDoc> LoadEditedText(PageAnnotation *annot, PDFDict *d, FontManager *fonts) {
    std::unique_ptr<CRichTextDoc> doc;
    ScopedValue rc;
    d->getResolved("RC", &rc);
    if (rc->isString()) {
        doc = std::make_unique<CRichTextDoc>();
        const int n = doc->LoadXhtml(fonts, rc->getString());
        if (n == 0 || n > kMaxEditedCells) doc.reset();
    }
    if (!doc) doc = FromDefaultStyle(annot, d, fonts);
    if (doc->getCount() <= 1) {
        ScopedValue contents;
        d->getResolved("Contents", &contents);
        std::u16string text = contents->isString() ? DecodedText(contents->getString()) : std::u16string();
        if (text.size() > size_t(kMaxEditedCells)) text.resize(size_t(kMaxEditedCells));
        if (!text.empty()) doc->InsertText(0, text.c_str(), doc->GetStyleAt(0));
    }
    return doc;
}

double BaselineAngle(const double *b) {
    const double dx = b[2] - b[0], dy = b[3] - b[1];
    if (dx == 0 && dy == 0) return 0;
    if (dx == 0) return dy > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    if (dy == 0) return dx > 0 ? 0 : std::numbers::pi;
    return std::atan2(dy, dx);
}

}  // namespace tavro
