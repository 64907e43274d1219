#include "writer/RichTextDoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "core/TextString.h"
#include "document/CFontManager.h"
#include "document/RichTextStyle.h"
#include "document/ZxDoc.h"

namespace {

constexpr double kPointsPerCm = 28.346456692913385;
constexpr double kPointsPerInch = 72;
constexpr double kHundredths = 100;
constexpr double kThousandths = 1000;
constexpr double kPercentToThousandths = 10;
constexpr int kDefaultScale = 100;
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastPrintable = 0x7E;

// A double as a 32-bit field, saturating (styles come from documents).
int32_t Clamp32(double v) {
    if (!(v == v)) return 0;
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t RoundAway(double v) { return Clamp32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }
int32_t TruncHalfUp(double v) { return Clamp32(std::trunc(v + 0.5)); }

// The decimal number at the start of the text (sign, digits, one point),
// 0 when there is none; read without the locale.
double LeadingNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    double value = 0, scale = 1;
    bool fraction = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

std::string LastTwoLower(std::string_view s) {
    std::string unit(s.substr(s.size() - 2));
    for (char &c : unit)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return unit;
}

bool IsLengthUnit(const std::string &unit) { return unit == "pt" || unit == "px" || unit == "cm" || unit == "in"; }

// A CSS length in points: pt and px as they are, cm and in converted, any
// other ending read as points.
double LengthPoints(std::string_view s) {
    const double n = LeadingNumber(s);
    if (s.size() < 2) return n;
    const std::string unit = LastTwoLower(s);
    if (unit == "cm") return n * kPointsPerCm;
    if (unit == "in") return n * kPointsPerInch;
    return n;
}

int32_t LengthHundredths(std::string_view s) { return RoundAway(LengthPoints(s) * kHundredths); }

bool Contains(const std::string &s, const char *part) { return s.find(part) != std::string::npos; }

bool SameName(const DynString *a, const DynString *b) {
    if (!a || !b) return a == b;
    return a->compare(b) == 0;
}

// Line height in points.
double LineHeightPoints(const CRichTextStyle &s) {
    if (s.lineHeight > 0) return s.lineHeight * s.fontSize / kThousandths;
    if (s.lineHeight < 0) return -double(s.lineHeight) / kHundredths;
    return 0;
}

DynString *Points(double v) { return DynString::format("{0:.2g}pt", v); }

const char *AlignName(int32_t align) {
    switch (align) {
        case CRichTextStyle::AlignCenter: return "center";
        case CRichTextStyle::AlignRight: return "right";
        case CRichTextStyle::AlignJustify: return "justify";
        default: return "left";
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// CRichTextStyle

CRichTextStyle::CRichTextStyle(const CRichTextStyle *base, RichTextStyle *properties, CFontManager *fonts) {
    if (base) {
        fontName = base->fontName ? tavro::CopyDynString(base->fontName.get()) : nullptr;
        fontIndex = base->fontIndex;
        fontState = base->fontState;
        spaceWidth = base->spaceWidth;
        fontSize = base->fontSize;
        r = base->r;
        g = base->g;
        b = base->b;
        bold = base->bold;
        italic = base->italic;
        underline = base->underline;
        lineThrough = base->lineThrough;
        subscript = base->subscript;
        superscript = base->superscript;
        verticalAlign = base->verticalAlign;
        textAlign = base->textAlign;
        horizontalScale = base->horizontalScale;
        letterSpacing = base->letterSpacing;
        wordSpacing = base->wordSpacing;
        lineHeight = base->lineHeight;
        marginTop = base->marginTop;
        marginBottom = base->marginBottom;
        textIndent = base->textIndent;
    }
    if (properties) apply(properties, fonts);
}

CRichTextStyle::~CRichTextStyle() = default;

void CRichTextStyle::apply(RichTextStyle *p, CFontManager *fonts) {
    p->getColor(&r, &g, &b);
    if (const std::string *v = p->getProperty("font-size")) {
        const double size = LeadingNumber(*v);
        if (size > 0) fontSize = size;
    }
    if (tavro::DynStringPtr name{p->getFontName()}) {
        if (!SameName(name.get(), fontName.get())) {
            fontName = std::move(name);
            fontState = 0;
            if (fonts) fontIndex = fonts->SelectFontByResourceName(nullptr, fontName->getCString(), false);
        }
    }
    if (const std::string *v = p->getProperty("font-style")) italic = *v == "italic";
    if (const std::string *v = p->getProperty("font-weight")) bold = *v == "bold";
    if (const std::string *v = p->getProperty("text-decoration")) {
        if (*v == "none" || !Contains(*v, "inherit")) underline = lineThrough = 0;
        if (*v != "none") {
            if (Contains(*v, "underline") || Contains(*v, "word")) underline = 1;
            if (Contains(*v, "line-through")) lineThrough = 1;
        }
    }
    if (const std::string *v = p->getProperty("xfa-font-horizontal-scale"))
        horizontalScale = Clamp32(std::trunc(LeadingNumber(*v)));
    if (const std::string *v = p->getProperty("letter-spacing"))
        letterSpacing = wordSpacing = RoundAway(LeadingNumber(*v) * kHundredths);
    if (const std::string *v = p->getProperty("text-align")) {
        if (*v == "left") textAlign = AlignLeft;
        if (*v == "center") textAlign = AlignCenter;
        if (*v == "right") textAlign = AlignRight;
        if (*v == "justify") textAlign = AlignJustify;
    }
    if (const std::string *v = p->getProperty("line-height")) {
        const double n = LeadingNumber(*v);
        if (v->size() >= 2 && IsLengthUnit(LastTwoLower(*v)))
            lineHeight = -LengthHundredths(*v);
        else if (!v->empty() && v->back() == '%')
            lineHeight = TruncHalfUp(n * kPercentToThousandths);
        else
            lineHeight = TruncHalfUp(n * kThousandths);
        if (lineHeight < 0 && fontSize > 0)
            lineHeight = TruncHalfUp(-double(lineHeight) / kHundredths / fontSize * kThousandths);
    }
    if (const std::string *v = p->getProperty("margin-top")) marginTop = LengthHundredths(*v);
    if (const std::string *v = p->getProperty("margin-bottom")) marginBottom = LengthHundredths(*v);
    // Read, so that a first-line indent survives a round trip and the
    // layout indents the paragraph.
    if (const std::string *v = p->getProperty("text-indent")) textIndent = LengthHundredths(*v);
    if (const std::string *v = p->getProperty("vertical-align")) {
        verticalAlign = LengthHundredths(*v);
        if (verticalAlign == 0 && v->size() >= 2 && LastTwoLower(*v) == "pt") {
            if (v->front() == '+') superscript = 1;
            if (v->front() == '-') subscript = 1;
        }
    }
}

bool CRichTextStyle::Equals(const CRichTextStyle &o) const {
    return fontIndex == o.fontIndex && fontState == o.fontState && spaceWidth == o.spaceWidth &&
           fontSize == o.fontSize && r == o.r && g == o.g && b == o.b && bold == o.bold && italic == o.italic &&
           underline == o.underline && lineThrough == o.lineThrough && subscript == o.subscript &&
           superscript == o.superscript && verticalAlign == o.verticalAlign && textAlign == o.textAlign &&
           horizontalScale == o.horizontalScale && letterSpacing == o.letterSpacing && wordSpacing == o.wordSpacing &&
           lineHeight == o.lineHeight && marginTop == o.marginTop && marginBottom == o.marginBottom &&
           textIndent == o.textIndent && SameName(fontName.get(), o.fontName.get());
}

size_t CRichTextStyle::hash() const {
    size_t h = fontName ? std::hash<std::string_view>()(fontName->view()) : 0;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    // Fields that Equals compares with == on doubles: +0 and -0 are equal,
    // so they are hashed as the same value.
    for (double d : {fontSize, r, g, b}) mix(std::hash<double>()(d == 0 ? 0.0 : d));
    for (int32_t v :
         {fontIndex, fontState, spaceWidth, bold, italic, underline, lineThrough, subscript, superscript, verticalAlign,
          textAlign, horizontalScale, letterSpacing, wordSpacing, lineHeight, marginTop, marginBottom, textIndent})
        mix(std::hash<int32_t>()(v));
    return h;
}

void CRichTextStyle::ToCss(const CRichTextStyle *base, DynString *out) const {
    RichTextStyle css(nullptr, nullptr, true);
    const CRichTextStyle *B = base;
    if (fontName && (!B || !B->fontName || !SameName(fontName.get(), B->fontName.get())))
        css.parseFontFamily(fontName->getCString());
    if (!B || r != B->r || g != B->g || b != B->b) css.setColor(r, g, b);
    if (fontSize > 0 && (!B || fontSize != B->fontSize)) css.setProperty("font-size", Points(fontSize));
    if (!B || italic != B->italic) css.setProperty("font-style", DynString::fromCStr(italic ? "italic" : "normal"));
    if (!B || bold != B->bold) css.setProperty("font-weight", DynString::fromCStr(bold ? "bold" : "normal"));
    if (!B || underline != B->underline || lineThrough != B->lineThrough) {
        // "none" where the base has a decoration this style drops; without
        // it the run would inherit the base's decoration when read again.
        const char *value = underline && lineThrough ? "underline line-through"
                            : underline              ? "underline"
                            : lineThrough            ? "line-through"
                            : B                      ? "none"
                                                     : nullptr;
        if (value) css.setProperty("text-decoration", DynString::fromCStr(value));
    }
    if ((!B || horizontalScale != B->horizontalScale) && (horizontalScale != kDefaultScale || B))
        css.setProperty("xfa-font-horizontal-scale", DynString::format("{0:d}%", horizontalScale));
    if ((!B || letterSpacing != B->letterSpacing) && (letterSpacing != 0 || B))
        css.setProperty("letter-spacing", Points(letterSpacing / kHundredths));
    if ((!B || verticalAlign != B->verticalAlign) && (verticalAlign != 0 || B))
        css.setProperty("vertical-align", Points(verticalAlign / kHundredths));
    if (!B || textAlign != B->textAlign) css.setProperty("text-align", DynString::fromCStr(AlignName(textAlign)));
    const double height = LineHeightPoints(*this);
    if ((!B || height != LineHeightPoints(*B)) && (lineHeight != 0 || B))
        css.setProperty("line-height", Points(height));
    const struct {
        const char *name;
        int32_t mine, theirs;
    } spacings[] = {{"margin-top", marginTop, B ? B->marginTop : 0},
                    {"margin-bottom", marginBottom, B ? B->marginBottom : 0},
                    {"text-indent", textIndent, B ? B->textIndent : 0}};
    for (const auto &s : spacings)
        if ((!B || s.mine != s.theirs) && (s.mine != 0 || B)) css.setProperty(s.name, Points(s.mine / kHundredths));
    css.toString(out, true);
}

std::unique_ptr<CRichTextStyle> CRichTextStyle::Derive(const char *name, CFontManager *fonts) const {
    if (!name) return nullptr;
    DynString css;
    ToCss(nullptr, &css);
    RichTextStyle properties(&css, nullptr, true);
    properties.parseFontFamily(name);
    if (italic && !properties.getProperty("font-style"))
        properties.setProperty("font-style", DynString::fromCStr("italic"));
    if (bold && !properties.getProperty("font-weight"))
        properties.setProperty("font-weight", DynString::fromCStr("bold"));
    auto derived = std::make_unique<CRichTextStyle>(this, &properties, fonts);
    derived->fontState = 0;
    const double size = derived->fontSize;
    if (derived->lineHeight > 0 && size > 0) {
        // A face taller than its em needs its whole height and some leading.
        constexpr double kLeading = 1.2;
        double minimum = size;
        const auto *metrics = dynamic_cast<const RichTextFontMetrics *>(fonts);
        const int height = metrics ? metrics->GetFontHeight(fontIndex) : 0;
        if (height > kThousandths) minimum = height / kThousandths * size * kLeading;
        if (derived->lineHeight * size / kThousandths < minimum)
            derived->lineHeight = TruncHalfUp(minimum / size * kThousandths);
    }
    return derived;
}

void ParseFontStyleSuffix(CRichTextStyle *style, const char *name) {
    style->bold = style->italic = 0;
    if (const char *dash = std::strrchr(name, '-')) {
        std::string suffix = dash + 1;
        for (char &c : suffix)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (suffix == "bold" || suffix == "bolditalic" || suffix == "boldoblique") style->bold = 1;
        if (suffix == "italic" || suffix == "oblique" || suffix == "bolditalic" || suffix == "boldoblique")
            style->italic = 1;
    }
    if (!style->fontName || style->fontName->compareCStr(name) != 0) {
        style->fontName = tavro::MakeDynString(name);
    }
}

// ---------------------------------------------------------------------------
// CRichTextDoc

CRichTextDoc::CRichTextDoc() { cells.reserve(100); }

CRichTextDoc::~CRichTextDoc() = default;

CRichTextStyle *CRichTextDoc::InternStyle(std::unique_ptr<CRichTextStyle> style) {
    if (!style) return nullptr;
    const size_t h = style->hash();
    auto range = styleIndex.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->Equals(*style)) return it->second;
    CRichTextStyle *listed = style.get();
    styles.push_back(std::move(style));
    styleIndex.emplace(h, listed);
    return listed;
}

CRichTextStyle *CRichTextDoc::GetStyleAt(int position) const {
    const int count = getCount();
    if (count == 0) return styles.empty() ? nullptr : styles.front().get();
    if (position >= count || (position > 0 && cells[size_t(position - 1)].ch != kLineFeed))
        return cells[size_t(std::min(position, count) - 1)].style;
    return cells[size_t(std::max(position, 0))].style;
}

void CRichTextDoc::appendChar(uint16_t ch, CRichTextStyle *style) { cells.push_back(RichTextCell{style, ch, 0}); }

void CRichTextDoc::reserveMore(size_t n) {
    if (cells.capacity() < cells.size() + n) cells.reserve(cells.size() + std::max(n, kCellIncrement));
}

int CRichTextDoc::InsertChar(int position, uint16_t ch, CRichTextStyle *style) {
    position = std::clamp(position, 0, getCount());
    if (!style) style = GetStyleAt(position);
    reserveMore(1);
    cells.insert(cells.begin() + position, RichTextCell{style, ch, 0});
    return 1;
}

int CRichTextDoc::InsertText(int position, const char16_t *text, CRichTextStyle *style) {
    if (!text) return 0;
    position = std::clamp(position, 0, getCount());
    if (!style) style = GetStyleAt(position);
    const size_t n = std::char_traits<char16_t>::length(text);
    reserveMore(n);
    std::vector<RichTextCell> added;
    added.reserve(n);
    for (size_t i = 0; i < n; ++i) added.push_back(RichTextCell{style, uint16_t(text[i]), 0});
    cells.insert(cells.begin() + position, added.begin(), added.end());
    return int(n);
}

int CRichTextDoc::InsertRuns(int position, const CRichTextDoc &source, int n) {
    n = std::clamp(n, 0, source.getCount());
    position = std::clamp(position, 0, getCount());
    reserveMore(size_t(n));
    std::vector<RichTextCell> added;
    added.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const RichTextCell &c = source.getCell(i);
        CRichTextStyle *style =
            c.style ? InternStyle(std::make_unique<CRichTextStyle>(c.style, nullptr, nullptr)) : nullptr;
        added.push_back(RichTextCell{style, c.ch, c.docCode});
    }
    cells.insert(cells.begin() + position, added.begin(), added.end());
    return n;
}

int CRichTextDoc::DeleteChars(int position, int n) {
    position = std::clamp(position, 0, getCount());
    n = std::clamp(n, 0, getCount() - position);
    cells.erase(cells.begin() + position, cells.begin() + position + n);
    return n;
}

int CRichTextDoc::SetCells(const RichTextCell *given, int n) {
    if (!given || n < 0) n = 0;
    if (cells.capacity() < size_t(n)) cells.reserve(size_t(n) + kCellIncrement);
    cells.assign(given, given + n);
    return n;
}

int CRichTextDoc::AppendUtf8(const char *utf8, int length, CRichTextStyle *style) {
    if (!utf8 || length <= 0) return 0;
    // Characters beyond U+FFFF as surrogate pairs (the XHTML writer makes
    // one reference of each pair again).
    const std::u16string units = plat::Utf8ToUtf16(std::string_view(utf8, size_t(length)));
    for (char16_t u : units) appendChar(u == kCarriageReturn ? kLineFeed : u, style);
    return int(units.size());
}

// The two stacks of the loader: property sets and styles, the top last.
struct CRichTextDoc::Context {
    CFontManager *fonts;
    std::vector<std::unique_ptr<RichTextStyle>> properties;
    std::vector<CRichTextStyle *> styles;

    RichTextStyle *topProperties() const { return properties.empty() ? nullptr : properties.back().get(); }
    CRichTextStyle *topStyle() const { return styles.empty() ? nullptr : styles.back(); }
};

namespace {

// Marked text through UTF-16 with proper surrogate pairs, so characters
// beyond U+FFFF reach the XML reader as one character; other bytes as the
// engine reads local text.
std::string RichContentsUtf8(const DynString *text) {
    if (!text->hasUtf16BEMark() && !text->hasUtf16LEMark()) {
        return tavro::DynStringPtr(TextStringToUtf8(text))->toStdString();
    }
    const int units = DecodePDFTextString(text, nullptr, 0);
    std::u16string wide(size_t(units) + 1, u'\0');
    DecodePDFTextString(text, wide.data(), units + 1);
    wide.resize(size_t(units));
    return plat::Utf16ToUtf8(wide);
}

const DynString *StyleAttr(const ZxNode *node) {
    const ZxAttr *attr = node->isElement() ? static_cast<const ZxElement *>(node)->findAttr("style") : nullptr;
    return attr ? attr->getValue() : nullptr;
}

}  // namespace

void CRichTextDoc::parseNode(Context &c, const ZxNode *node, int depth) {
    // The reader bounds the nesting; this keeps the walk bounded anyway.
    if (depth > ZxDoc::kMaxNesting) return;
    if (node->isCharData()) {
        const DynString *text = static_cast<const ZxCharData *>(node)->getData();
        if (text) AppendUtf8(text->getCString(), text->getLength(), c.topStyle());
        return;
    }
    if (!node->isElement()) return;
    const auto *element = static_cast<const ZxElement *>(node);
    auto children = [&] {
        for (const ZxNode *child = node->getFirstChild(); child; child = child->getNextSibling())
            parseNode(c, child, depth + 1);
    };
    if (element->isElementNamed("br")) {
        appendChar(kLineFeed, c.topStyle());
        return;
    }
    const bool sub = element->isElementNamed("sub");
    if (sub || element->isElementNamed("sup")) {
        auto style = std::make_unique<CRichTextStyle>(c.topStyle(), nullptr, c.fonts);
        (sub ? style->subscript : style->superscript) = 1;
        c.styles.push_back(InternStyle(std::move(style)));
        children();
        c.styles.pop_back();
        return;
    }
    const DynString *declarations = nullptr;
    tavro::DynStringPtr fixed;
    if (element->isElementNamed("span")) {
        declarations = StyleAttr(node);
    } else if (element->isElementNamed("b")) {
        fixed = tavro::MakeDynString("font-weight: bold");
        declarations = fixed.get();
    } else if (element->isElementNamed("i")) {
        fixed = tavro::MakeDynString("font-style: italic");
        declarations = fixed.get();
    }
    if (!declarations) {
        children();
        return;
    }
    c.properties.push_back(std::make_unique<RichTextStyle>(declarations, c.topProperties(), true));
    c.styles.push_back(InternStyle(std::make_unique<CRichTextStyle>(c.topStyle(), c.properties.back().get(), c.fonts)));
    children();
    c.styles.pop_back();
    c.properties.pop_back();
}

int CRichTextDoc::LoadXhtml(CFontManager *fonts, const DynString *richContents) {
    if (!richContents || richContents->getLength() == 0) return 0;
    const std::string utf8 = RichContentsUtf8(richContents);
    std::unique_ptr<ZxDoc> xml = ZxDoc::parse(utf8.data(), uint32_t(utf8.size()));
    ZxElement *root = xml ? xml->getRoot() : nullptr;
    if (!root) return 0;
    Context c{fonts, {}, {}};
    if (const DynString *declarations = StyleAttr(root)) {
        c.properties.push_back(std::make_unique<RichTextStyle>(declarations, nullptr, true));
        c.styles.push_back(InternStyle(std::make_unique<CRichTextStyle>(nullptr, c.properties.back().get(), fonts)));
    } else {
        // Text outside any styled element has a style all the same: the
        // writer leaves out cells without one.
        c.styles.push_back(InternStyle(std::make_unique<CRichTextStyle>(nullptr, nullptr, fonts)));
    }
    const std::vector<ZxElement *> paragraphs = root->findChildElements("p");
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const ZxElement *p = paragraphs[i];
        // Paragraphs of other programs stay apart; the line feed ends the
        // paragraph before it, in its style (its margin below counts).
        if (i > 0) appendChar(kLineFeed, GetStyleAt(getCount()));
        const bool styled = StyleAttr(p) != nullptr;
        if (styled) {
            c.properties.push_back(std::make_unique<RichTextStyle>(StyleAttr(p), c.topProperties(), true));
            c.styles.push_back(
                InternStyle(std::make_unique<CRichTextStyle>(c.topStyle(), c.properties.back().get(), fonts)));
        }
        for (const ZxNode *child = p->getFirstChild(); child; child = child->getNextSibling()) parseNode(c, child, 1);
        if (styled) {
            c.styles.pop_back();
            c.properties.pop_back();
        }
    }
    appendChar(kLineFeed, GetStyleAt(getCount()));
    return getCount();
}

namespace {

// Attribute text inside double quotation marks.
void AppendAttrText(DynString *out, const DynString *css) {
    for (int i = 0; i < css->getLength(); ++i) {
        const char ch = css->getChar(i);
        if (ch == '"')
            out->appendCStr("&quot;");
        else if (ch == '&')
            out->appendCStr("&amp;");
        else if (ch == '<')
            out->appendCStr("&lt;");
        else
            out->appendChar(ch);
    }
}

void AppendStyleAttr(DynString *out, const CRichTextStyle *style, const CRichTextStyle *base) {
    DynString css;
    if (style) style->ToCss(base, &css);
    out->appendCStr(" style=\"");
    AppendAttrText(out, &css);
    out->appendChar('"');
}

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

DynString *CRichTextDoc::ToXhtml(int first, int last) const {
    const int count = getCount();
    const CRichTextStyle *body;
    if (last < first || first < 0 || last >= count) {
        first = 0;
        last = count - 2;
        body = styles.empty() ? nullptr : styles.front().get();
    } else {
        body = cells[size_t(first)].style;
    }
    const tavro::DynStringPtr out =
        tavro::MakeDynString("<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
                             "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:spec=\"3.3\"");
    if (body) AppendStyleAttr(out.get(), body, nullptr);
    out->appendCStr("><p dir=\"ltr\">");
    for (int i = first; i <= last;) {
        const CRichTextStyle *style = cells[size_t(i)].style;
        if (!style && i != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 <= last && cells[size_t(end + 1)].style == style) ++end;
        out->appendCStr("<span");
        AppendStyleAttr(out.get(), style, body);
        out->appendChar('>');
        const bool sub = style && style->subscript;
        const bool sup = style && !sub && style->superscript;
        if (sub) out->appendCStr("<sub>");
        if (sup) out->appendCStr("<sup>");
        for (int k = i; k <= end; ++k) {
            uint32_t u = cells[size_t(k)].ch;
            switch (u) {
                case kLineFeed:
                case kCarriageReturn: out->appendCStr("<br/>"); continue;
                case '"': out->appendCStr("&quot;"); continue;
                case '&': out->appendCStr("&amp;"); continue;
                case '\'': out->appendCStr("&apos;"); continue;
                case '<': out->appendCStr("&lt;"); continue;
                case '>': out->appendCStr("&gt;"); continue;
                default: break;
            }
            if (u >= kFirstPrintable && u <= kLastPrintable) {
                out->appendChar(char(u));
                continue;
            }
            // A surrogate pair is one character reference: references to
            // the halves are not characters XML can hold.
            if (IsHighSurrogate(u) && k < end && IsLowSurrogate(cells[size_t(k + 1)].ch))
                u = 0x10000 + ((u - 0xD800) << 10) + (cells[size_t(++k)].ch - 0xDC00u);
            out->appendFormat("&#{0:d};", int(u));
        }
        if (sub) out->appendCStr("</sub>");
        if (sup) out->appendCStr("</sup>");
        out->appendCStr("</span>");
        i = end + 1;
    }
    out->appendCStr("</p></body>");
    const std::u16string wide = plat::Utf8ToUtf16(out->view());
    return MakePDFTextString(wide.c_str(), nullptr);
}

int CRichTextDoc::CompactStyles() {
    std::unordered_map<const CRichTextStyle *, CRichTextStyle *> mapping;
    mapping.reserve(styles.size());
    // The first listed style of each group of equal ones.
    std::unordered_multimap<size_t, CRichTextStyle *> firsts;
    for (const auto &s : styles) {
        const size_t h = s->hash();
        CRichTextStyle *target = s.get();
        auto range = firsts.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->Equals(*s)) {
                target = it->second;
                break;
            }
        if (target == s.get()) firsts.emplace(h, target);
        mapping[s.get()] = target;
    }
    for (RichTextCell &cell : cells) {
        auto it = mapping.find(cell.style);
        cell.style = it == mapping.end() ? nullptr : it->second;
    }
    // The index serves the next interning.
    styleIndex = std::move(firsts);
    return int(styles.size());
}
