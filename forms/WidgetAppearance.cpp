// Widget appearances. Text goes out in Helvetica (WinAnsi) when every
// character has a code there, else in a Korean CID font through the
// UCS-2 CMap, so any viewer can show and extract it without an embedded
// font.
#include "forms/WidgetAppearance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/PtrList.h"
#include "core/TextString.h"
#include "document/AnnotValues.h"
#include "document/DefaultAppearance.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "forms/FormText.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"

namespace tavro {
namespace {

using tavro::ScopedValue;

constexpr int32_t kFlagMultiline = 0x1000;
constexpr int32_t kFlagCombo = 0x20000;
constexpr double kDefaultFontSize = 10;
constexpr double kMaxAutoFontSize = 12;
// Fraction of the font size that lies below the baseline, and the average
// advance used to place aligned text (the program writes no metrics here).
constexpr double kDescentShare = 0.22;
constexpr double kLatinAdvance = 0.5;
constexpr double kCjkAdvance = 1.0;
constexpr double kLineSpacing = 1.15;
constexpr double kCheckShare = 0.8;
const char kCheckSymbols[] = "34l8unHm";

struct Colour {
    double r = 0, g = 0, b = 0;
    bool set = false;
};

Colour ReadColour(const PDFValue *mk, const char *key) {
    Colour c;
    ScopedValue v;
    if (mk->isDict()) mk->dictGetResolved(key, &v);
    if (v->isArray() && v->arrayGetLength() > 0) c.set = ReadColorArray(&v.get(), &c.r, &c.g, &c.b) > 0;
    return c;
}

// Widgets whose text needs the CID font.
bool NeedsCjkFont(const std::u16string &text) {
    for (char16_t c : text)
        if (c > 0xFF || (c < 0x20 && c != '\n')) return true;
    return false;
}

void PutLiteral(std::string *out, const std::u16string &text) {
    *out += '(';
    for (char16_t c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            *out += '\\';
            *out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            *out += char(c);
        } else {
            char oct[8];
            snprintf(oct, sizeof oct, "\\%03o", unsigned(c & 0xFF));
            *out += oct;
        }
    }
    *out += ')';
}

void PutHexUcs2(std::string *out, const std::u16string &text) {
    *out += '<';
    for (char16_t c : text) {
        char hex[8];
        snprintf(hex, sizeof hex, "%04X", unsigned(c));
        *out += hex;
    }
    *out += '>';
}

std::string Num(double v) {
    char buffer[kNumberBufferSize];
    const char *text;
    int length;
    FormatNumber(buffer, 3, true, true, &text, &length, v);
    return std::string(text, size_t(length));
}

PDFValue HelveticaFont(XRefTable *xref) {
    PDFValue font;
    font.initDict(xref);
    PDFDict *d = font.getDict();
    d->set("Type", NameValue("Font"));
    d->set("Subtype", NameValue("Type1"));
    d->set("BaseFont", NameValue("Helvetica"));
    d->set("Encoding", NameValue("WinAnsiEncoding"));
    return font;
}

PDFValue ZapfFont(XRefTable *xref) {
    PDFValue font;
    font.initDict(xref);
    font.getDict()->set("Type", NameValue("Font"));
    font.getDict()->set("Subtype", NameValue("Type1"));
    font.getDict()->set("BaseFont", NameValue("ZapfDingbats"));
    return font;
}

PDFValue CjkFont(XRefTable *xref) {
    constexpr const char *kFace = "HYGoThic-Medium";
    PDFValue info, descriptor, cid, kids, font;
    info.initDict(xref);
    info.getDict()->set("Registry", StringValue("Adobe", 5));
    info.getDict()->set("Ordering", StringValue("Korea1", 6));
    info.getDict()->set("Supplement", IntValue(1));
    descriptor.initDict(xref);
    PDFDict *fd = descriptor.getDict();
    fd->set("Type", NameValue("FontDescriptor"));
    fd->set("FontName", NameValue(kFace));
    fd->set("Flags", IntValue(4));
    PDFValue bbox;
    bbox.initArray(xref);
    for (int v : {-6, -145, 1003, 880}) bbox.arrayAppend(IntValue(v));
    fd->set("FontBBox", bbox);
    fd->set("ItalicAngle", IntValue(0));
    fd->set("Ascent", IntValue(880));
    fd->set("Descent", IntValue(-120));
    fd->set("CapHeight", IntValue(880));
    fd->set("StemV", IntValue(93));
    cid.initDict(xref);
    PDFDict *c = cid.getDict();
    c->set("Type", NameValue("Font"));
    c->set("Subtype", NameValue("CIDFontType0"));
    c->set("BaseFont", NameValue(kFace));
    c->set("CIDSystemInfo", info);
    c->set("FontDescriptor", descriptor);
    c->set("DW", IntValue(1000));
    kids.initArray(xref);
    kids.arrayAppend(cid);
    font.initDict(xref);
    PDFDict *f = font.getDict();
    f->set("Type", NameValue("Font"));
    f->set("Subtype", NameValue("Type0"));
    f->set("BaseFont", NameValue(kFace));
    f->set("Encoding", NameValue("UniKS-UCS2-H"));
    f->set("DescendantFonts", kids);
    return font;
}

// Collects the fonts a stream uses into its resources.
class Fonts {
public:
    explicit Fonts(XRefTable *x) : xref(x) {}
    const char *use(const char *name) {
        if (!fonts->isDict()) fonts->initDict(xref);
        if (!fonts->getDict()->hasKey(name)) {
            if (!strcmp(name, "TavroHelv"))
                fonts->getDict()->set(name, HelveticaFont(xref));
            else if (!strcmp(name, "TavroKor"))
                fonts->getDict()->set(name, CjkFont(xref));
            else
                fonts->getDict()->set(name, ZapfFont(xref));
        }
        return name;
    }
    PDFValue resources() {
        if (!fonts->isDict()) return PDFValue();
        PDFValue res;
        res.initDict(xref);
        res.getDict()->set("Font", fonts.release());
        return res;
    }

private:
    XRefTable *xref;
    ScopedValue fonts;
};

struct Style {
    double size = 0;
    double r = 0, g = 0, b = 0;
    int quadding = 0;
    double border = 1;
    Colour background, borderColour;
};

Style ReadStyle(const PDFValue *fieldDict, const PDFValue *widgetDict, const PDFValue *acroForm) {
    Style s;
    ScopedValue da, q, mk, bs, w;
    LookupInheritedEntry(widgetDict, nullptr, "DA", &da);
    if (!da->isString()) {
        da.get().clear();
        LookupInheritedEntry(fieldDict, acroForm, "DA", &da);
    }
    if (da->isString()) {
        DefaultAppearance parsed(da->getString());
        s.size = parsed.getFontSize();
        parsed.getFillRGB(&s.r, &s.g, &s.b);
    }
    LookupInheritedEntry(widgetDict, nullptr, "Q", &q);
    if (!q->isInt()) {
        q.get().clear();
        LookupInheritedEntry(fieldDict, acroForm, "Q", &q);
    }
    if (q->isInt()) s.quadding = q->getInt();
    widgetDict->dictGetResolved("MK", &mk);
    s.background = ReadColour(&mk.get(), "BG");
    s.borderColour = ReadColour(&mk.get(), "BC");
    widgetDict->dictGetResolved("BS", &bs);
    if (bs->isDict()) bs->dictGetResolved("W", &w);
    if (w->isNumber()) s.border = std::clamp(w->getNum(), 0.0, 12.0);
    return s;
}

void PutFrame(std::string *out, const Style &s, double width, double height) {
    if (s.background.set)
        *out += Num(s.background.r) + " " + Num(s.background.g) + " " + Num(s.background.b) + " rg 0 0 " + Num(width) +
                " " + Num(height) + " re f\n";
    if (s.borderColour.set && s.border > 0) {
        const double half = s.border / 2;
        *out += Num(s.borderColour.r) + " " + Num(s.borderColour.g) + " " + Num(s.borderColour.b) + " RG " +
                Num(s.border) + " w " + Num(half) + " " + Num(half) + " " + Num(width - s.border) + " " +
                Num(height - s.border) + " re S\n";
    }
}

std::vector<std::u16string> SplitLines(const std::u16string &text) {
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// Lines of text from the top (or one centred line).
void PutText(std::string *out, Fonts *fonts, const Style &s, const std::vector<std::u16string> &lines, bool multiline,
             double width, double height, bool red, const std::vector<bool> *highlight) {
    const double pad = s.border + 1;
    double size = s.size;
    if (size <= 0)
        size = multiline ? kDefaultFontSize : std::min(kMaxAutoFontSize, std::max(1.0, (height - 2 * pad) * 0.75));
    // A box lower than its text is not clipped (some writers make fields
    // a few points high with an 11-point font).
    *out += "/Tx BMC\nq\n";
    if (height - 2 * pad >= size)
        *out += Num(pad) + " " + Num(pad) + " " + Num(width - 2 * pad) + " " + Num(height - 2 * pad) + " re W n\n";
    const double leading = size * kLineSpacing;
    double y = multiline ? height - pad - size : (height - size) / 2 + size * kDescentShare;
    for (size_t i = 0; i < lines.size(); ++i, y -= leading) {
        if (y < -size) break;
        if (highlight && i < highlight->size() && (*highlight)[i])
            *out += "0.6 0.75 0.85 rg " + Num(pad) + " " + Num(y - size * kDescentShare) + " " +
                    Num(std::max(0.0, width - 2 * pad)) + " " + Num(leading) + " re f\n";
        const std::u16string &line = lines[i];
        double advance = 0;
        for (char16_t c : line) advance += size * (c > 0xFF ? kCjkAdvance : kLatinAdvance);
        double x = pad + 1;
        if (s.quadding == 1)
            x = std::max(pad, (width - advance) / 2);
        else if (s.quadding == 2)
            x = std::max(pad, width - pad - 1 - advance);
        *out += "BT\n";
        if (red)
            *out += "1 0 0 rg\n";
        else
            *out += Num(s.r) + " " + Num(s.g) + " " + Num(s.b) + " rg\n";
        *out += Num(x) + " " + Num(y) + " Td\n";
        // Runs of Latin text in Helvetica, the rest in the Korean font.
        for (size_t at = 0; at < line.size();) {
            const bool runCjk = NeedsCjkFont(line.substr(at, 1));
            size_t end = at;
            while (end < line.size() && NeedsCjkFont(line.substr(end, 1)) == runCjk) ++end;
            *out += "/";
            *out += fonts->use(runCjk ? "TavroKor" : "TavroHelv");
            *out += " " + Num(size) + " Tf ";
            if (runCjk)
                PutHexUcs2(out, line.substr(at, end - at));
            else
                PutLiteral(out, line.substr(at, end - at));
            *out += " Tj\n";
            at = end;
        }
        *out += "ET\n";
    }
    *out += "Q\nEMC\n";
}

std::u16string WideOf(const DynString *text) {
    if (!text) return std::u16string();
    return TextStringToU16(text);
}

}  // namespace

PDFValue MakeFormStream(XRefTable *xref, const std::string &content, double width, double height, PDFValue resources) {
    PDFValue dict, bbox, out;
    dict.initDict(xref);
    PDFDict *d = dict.getDict();
    d->set("Type", NameValue("XObject"));
    d->set("Subtype", NameValue("Form"));
    bbox.initArray(xref);
    bbox.arrayAppend(IntValue(0));
    bbox.arrayAppend(IntValue(0));
    PDFValue w, h;
    bbox.arrayAppend(*w.initReal(width));
    bbox.arrayAppend(*h.initReal(height));
    d->set("BBox", bbox);
    if (!resources.isNone()) d->set("Resources", resources);
    d->set("Generator", NameValue("TAVRO"));
    PDFValue length;
    d->set("Length", IntValue(int32_t(content.size())));
    char *bytes = static_cast<char *>(malloc(content.size() + 1));
    memcpy(bytes, content.data(), content.size());
    out.initStream(new MemStream(bytes, 0, int(content.size()), dict, true));
    return out;
}

int BuildWidgetAppearance(PageAnnotation *widget, FormFieldNode *field, int32_t flags, const PDFValue *fieldDict,
                          const PDFValue *widgetDict, const PDFValue *acroForm, int state, const WidgetText &shown) {
    if (!widget || !field || !fieldDict || !fieldDict->isDict() || !widgetDict || !widgetDict->isDict()) return 0;
    XRefTable *xref = widget->xref;
    const double width = std::max(0.0, std::abs(widget->rect[2] - widget->rect[0]));
    const double height = std::max(0.0, std::abs(widget->rect[3] - widget->rect[1]));
    const Style style = ReadStyle(fieldDict, widgetDict, acroForm);
    const bool pushButton = (flags & fieldFlagPushButton) && !(flags & fieldFlagRadio);

    if (field->isType("Btn") && !pushButton) {
        // Both states; the current one follows V.
        auto build = [&](bool on) {
            Fonts fonts(xref);
            std::string content;
            PutFrame(&content, style, width, height);
            if (on) {
                const int checkStyle = widget->getCheckStyle();
                const char symbol = checkStyle >= 0 && checkStyle < 8 ? kCheckSymbols[checkStyle]
                                                                      : (flags & fieldFlagRadio ? 'l' : '4');
                const double size = style.size > 0 ? style.size : std::min(width, height) * kCheckShare;
                content += "q BT /" + std::string(fonts.use("ZaDb")) + " " + Num(size) + " Tf " + Num(style.r) + " " +
                           Num(style.g) + " " + Num(style.b) + " rg " + Num((width - size * 0.75) / 2) + " " +
                           Num((height - size * 0.7) / 2) + " Td (" + symbol + ") Tj ET Q\n";
            }
            return MakeFormStream(xref, content, width, height, fonts.resources());
        };
        DynString *onName = widget->getWidgetState(false);
        ScopedValue v;
        LookupInheritedEntry(fieldDict, nullptr, "V", &v);
        const bool isOn = onName && v->isName() && onName->compareCStr(v->getName()) == 0;
        DeleteDynString(onName);
        if (state == 1 || state == -1) {
            widget->onAppearance.clear();
            widget->onAppearance = build(true);
        }
        if (state == 0 || state == -1) {
            widget->offAppearance.clear();
            widget->offAppearance = build(false);
        }
        if (state == -1) {
            widget->appearance.clear();
            (isOn ? widget->onAppearance : widget->offAppearance).copyTo(&widget->appearance);
        }
        widget->dropAppearanceForm();
        return 1;
    }

    Fonts fonts(xref);
    std::string content;
    PutFrame(&content, style, width, height);
    if (field->isType("Tx") || (field->isType("Ch") && (flags & kFlagCombo)) || field->isType("Pen")) {
        std::u16string text;
        if (shown.haveText) {
            text = shown.text;
        } else {
            DynString *value = field->getValue(fieldDict);
            text = WideOf(value);
            DeleteDynString(value);
            // A combo box shows the display text of the chosen option.
            if (field->isType("Ch")) {
                PtrList exports, displays;
                field->getOptions(&exports, &displays);
                for (int i = 0; i < exports.getLength(); ++i)
                    if (WideOf(static_cast<const DynString *>(exports.get(i))) == text) {
                        text = WideOf(static_cast<const DynString *>(displays.get(i)));
                        break;
                    }
                for (int i = 0; i < exports.getLength(); ++i) DeleteDynString(static_cast<DynString *>(exports.get(i)));
                for (int i = 0; i < displays.getLength(); ++i)
                    DeleteDynString(static_cast<DynString *>(displays.get(i)));
            }
        }
        const bool multiline = field->isType("Tx") && (flags & kFlagMultiline);
        std::vector<std::u16string> lines = multiline ? SplitLines(text) : std::vector<std::u16string>{text};
        if (!multiline)
            lines[0].erase(
                std::remove_if(lines[0].begin(), lines[0].end(), [](char16_t c) { return c == '\n' || c == '\r'; }),
                lines[0].end());
        PutText(&content, &fonts, style, lines, multiline, width, height, shown.red, nullptr);
    } else if (field->isType("Ch")) {
        // A list box: the options from the top index, the selected marked.
        const int count = field->getOptionCount();
        int32_t top = 0;
        ScopedValue ti;
        fieldDict->dictGetResolved("TI", &ti);
        if (ti->isInt()) top = std::clamp(ti->getInt(), 0, std::max(0, count - 1));
        PtrList displays;
        field->getOptions(nullptr, &displays);
        std::vector<int32_t> selected(size_t(std::max(0, field->getSelectedIndices(fieldDict, nullptr, 0))));
        if (!selected.empty()) field->getSelectedIndices(fieldDict, selected.data(), int(selected.size()));
        std::vector<std::u16string> lines;
        std::vector<bool> marks;
        for (int i = top; i < displays.getLength(); ++i) {
            lines.push_back(WideOf(static_cast<const DynString *>(displays.get(i))));
            marks.push_back(std::find(selected.begin(), selected.end(), i) != selected.end());
        }
        for (int i = 0; i < displays.getLength(); ++i) DeleteDynString(static_cast<DynString *>(displays.get(i)));
        PutText(&content, &fonts, style, lines, true, width, height, false, &marks);
    } else if (pushButton) {
        ScopedValue mk, ca;
        widgetDict->dictGetResolved("MK", &mk);
        if (mk->isDict()) mk->dictGetResolved("CA", &ca);
        if (ca->isString()) {
            Style centred = style;
            centred.quadding = 1;
            PutText(&content, &fonts, centred, {WideOf(ca->getString())}, false, width, height, false, nullptr);
        }
    } else {
        return 0;
    }
    widget->appearance.clear();
    widget->appearance = MakeFormStream(xref, content, width, height, fonts.resources());
    widget->dropAppearanceForm();
    return 1;
}

}  // namespace tavro
