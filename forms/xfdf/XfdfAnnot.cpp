#include "xfdf/XfdfAnnot.h"

#include <libxml/xmlsave.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotEntries.h"
#include "base/Utf16.h"
#include "core/DynString.h"
#include "document/PageAnnotation.h"
#include "document/RichTextStyle.h"
#include "xml/XmlDom.h"

namespace {

struct KindName {
    int kind;
    const char *element;
    const char *subtype;
};

constexpr KindName kKinds[] = {
    {CXfdfAnnot::kHighlight, "highlight", "Highlight"},
    {CXfdfAnnot::kText, "text", "Text"},
    {CXfdfAnnot::kLine, "line", "Line"},
    {CXfdfAnnot::kUnderline, "underline", "Underline"},
    {CXfdfAnnot::kSquare, "square", "Square"},
    {CXfdfAnnot::kCircle, "circle", "Circle"},
    {CXfdfAnnot::kInk, "ink", "Ink"},
    {CXfdfAnnot::kStrikeOut, "strikeout", "StrikeOut"},
    {CXfdfAnnot::kFreeText, "freetext", "FreeText"},
    {CXfdfAnnot::kRectScrap, nullptr, "RectScrap"},
};

const KindName *KindOf(int kind) {
    for (const KindName &k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

constexpr const char *kStyles[] = {"solid", "dash", "bevelled", "inset", "underline"};
constexpr int kStyleCount = 5;
constexpr int kDashedStyle = 1;

struct FlagWord {
    uint32_t bit;
    const char *word;
};
constexpr FlagWord kFlagWords[] = {{0x1, "invisible"}, {0x2, "hidden"},    {0x4, "print"},
                                   {0x8, "nozoom"},    {0x10, "norotate"}, {0x20, "noview"},
                                   {0x40, "readonly"}, {0x80, "locked"},   {0x200, "togglenoview"}};
// Another program's spelling of the last word.
constexpr const char *kToggleNoViewShort = "togglenovie";
constexpr uint32_t kToggleNoViewBit = 0x200;
constexpr uint32_t kPdfFlagMask = 0xFFF;
// A new annotation without a colour takes the editor's default (yellow,
// red in the low byte).
constexpr int32_t kDefaultNewColor = 0x00FFFF;
constexpr double kDefaultDash = 3.0;
constexpr int kDegrees = 360;
constexpr double kByteMax = 255.0;

// The editor's rotation counts the other way round from XFDF's: each is
// a full turn less the other (an unrotated annotation stays at 0).
int XfdfRotation(int degrees) { return (kDegrees - degrees % kDegrees) % kDegrees; }

std::string U8(const std::u16string &text) { return plat::Utf16ToUtf8(text); }
std::u16string U16(const std::string &text) { return plat::Utf8ToUtf16(text); }

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string Joined(const double *values, size_t count, int decimals, const char *separator) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += separator;
        out += Fixed(values[i], decimals);
    }
    return out;
}

std::string Trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= text.size()) {
        size_t to = text.find(separator, from);
        if (to == std::string::npos) to = text.size();
        out.push_back(Trim(text.substr(from, to - from)));
        from = to + 1;
    }
    return out;
}

// A whole item as a number; single precision where the format asks so.
bool Number(const std::string &item, bool single, double *out) {
    if (item.empty()) return false;
    char *end = nullptr;
    const double v = single ? double(std::strtof(item.c_str(), &end)) : std::strtod(item.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// The numbers of a list, empty items and non-numbers skipped.
std::vector<double> Numbers(const std::string &text, char separator, bool single) {
    std::vector<double> out;
    for (const std::string &item : Split(text, separator)) {
        double v;
        if (Number(item, single, &v)) out.push_back(v);
    }
    return out;
}

// Exactly count numbers, else all zero.
void FixedNumbers(const std::string &text, int count, double *out) {
    const std::vector<std::string> items = Split(text, ',');
    std::fill(out, out + count, 0.0);
    if (int(items.size()) != count) return;
    double values[4];
    for (int i = 0; i < count; ++i)
        if (!Number(items[size_t(i)], true, &values[i])) return;
    std::copy(values, values + count, out);
}

bool Attr(xmlNodePtr e, const char *name, std::string *value) { return plat::GetAttribute(e, name, value); }

std::u16string TextAttr(xmlNodePtr e, const char *name) {
    std::string v;
    return Attr(e, name, &v) ? U16(v) : std::u16string();
}

xmlNodePtr FirstChild(xmlNodePtr node, const char *name) {
    const std::string local(name);
    const std::vector<xmlNodePtr> found = plat::ElementChildren(node, &local);
    return found.empty() ? nullptr : found.front();
}

std::u16string ChildText(xmlNodePtr node, const char *name) {
    xmlNodePtr child = FirstChild(node, name);
    return child ? U16(plat::NodeText(child)) : std::u16string();
}

// The markup below a node as text (the rich contents as RC keeps it).
std::string ChildMarkup(xmlNodePtr node) {
    std::string out;
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return out;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        xmlBufferEmpty(buffer);
        if (xmlNodeDump(buffer, node->doc, child, 0, 0) >= 0)
            out.append(reinterpret_cast<const char *>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    }
    xmlBufferFree(buffer);
    return out;
}

void Set(xmlNodePtr e, const char *name, const std::string &value) { plat::SetAttribute(e, name, value, nullptr); }

void SetText(xmlNodePtr e, const char *name, const std::u16string &value) {
    if (!value.empty()) Set(e, name, U8(value));
}

xmlNodePtr AppendChild(xmlDocPtr doc, xmlNodePtr parent, const char *name) {
    xmlNodePtr child = plat::NewElement(doc, name, nullptr);
    return child ? xmlAddChild(parent, child) : nullptr;
}

void AppendText(xmlDocPtr doc, xmlNodePtr parent, const char *name, const std::u16string &text) {
    if (text.empty()) return;
    if (xmlNodePtr child = AppendChild(doc, parent, name)) plat::SetNodeText(child, U8(text));
}

// RC as child markup; nothing when it does not parse.
void AppendRichText(xmlDocPtr doc, xmlNodePtr parent, const std::u16string &rich) {
    if (rich.empty()) return;
    const std::string bytes = U8(rich);
    plat::XmlDocument parsed;
    if (!parsed.loadMemory(bytes.data(), bytes.size(), "UTF-8", true, nullptr) || !parsed.root()) return;
    xmlNodePtr copy = xmlDocCopyNode(parsed.root(), doc, 1);
    if (!copy) return;
    xmlNodePtr holder = AppendChild(doc, parent, "contents-richtext");
    if (holder) {
        xmlAddChild(holder, copy);
    } else {
        xmlFreeNode(copy);
    }
}

int32_t ByteColor(double r, double g, double b) {
    auto byte = [](double c) { return int32_t(std::clamp(c, 0.0, 1.0) * kByteMax + 0.5); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

void Components(int32_t color, double *rgb) {
    if (color < 0) {
        rgb[0] = rgb[1] = rgb[2] = -1;
        return;
    }
    for (int i = 0; i < 3; ++i) rgb[i] = ((color >> (8 * i)) & 0xFF) / kByteMax;
}

int ColorByte(int32_t color, int shift) { return color < 0 ? -1 : (color >> shift) & 0xFF; }

void ReadPopup(xmlNodePtr popup, CXfdfAnnot *r) {
    std::string v;
    r->popupColor = tavro::XfdfColorOf(Attr(popup, "color", &v) ? &v : nullptr);
    r->popupDate = TextAttr(popup, "date");
    r->popupFlags = Attr(popup, "flags", &v) ? tavro::XfdfFlagsOf(v) : 0;
    r->popupName = TextAttr(popup, "name");
    if (Attr(popup, "rect", &v)) FixedNumbers(v, 4, r->popupRect);
    r->popupTitle = TextAttr(popup, "title");
    std::string open;
    if (Attr(popup, "open", &open)) {
        std::transform(open.begin(), open.end(), open.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        r->popupOpen = open == "y" || open == "true" || open == "yes";
    }
    r->hasPopup = true;
}

}  // namespace

namespace tavro {

std::string XfdfFlagWords(uint32_t flags) {
    std::string out;
    for (const FlagWord &f : kFlagWords)
        if (flags & f.bit) out += (out.empty() ? "" : ",") + std::string(f.word);
    return out;
}

uint32_t XfdfFlagsOf(const std::string &words) {
    uint32_t flags = 0;
    for (const std::string &word : Split(words, ',')) {
        for (const FlagWord &f : kFlagWords)
            if (word == f.word) flags |= f.bit;
        if (word == kToggleNoViewShort) flags |= kToggleNoViewBit;
    }
    return flags;
}

std::string XfdfColorText(int32_t color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return buf;
}

int32_t XfdfColorOf(const std::string *text) {
    if (!text) return -1;
    if (text->empty()) return -1;
    if (text->size() != 7) return 0;
    int32_t color = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string pair = text->substr(1 + 2 * size_t(i), 2);
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return 0;
        color |= int32_t(std::strtol(pair.c_str(), nullptr, 16)) << (8 * i);
    }
    return color;
}

}  // namespace tavro

// --- from a file

std::unique_ptr<CXfdfAnnot> CXfdfAnnot::FromXml(xmlNodePtr element) {
    auto r = std::make_unique<CXfdfAnnot>();
    if (!plat::IsElement(element)) return r;
    const std::string local = plat::NodeName(element);
    for (const KindName &k : kKinds)
        if (k.element && local == k.element) r->kind = k.kind;
    r->valid = r->kind != 0 ? 1 : 0;
    std::string v;
    double number = 0;
    if (Attr(element, "page", &v) && Number(Trim(v), false, &number) && number >= 0 && number < INT32_MAX)
        r->page = int(number) + 1;
    if (Attr(element, "rotation", &v) && Number(Trim(v), false, &number) && std::fabs(number) < INT32_MAX)
        r->rotation = ((int(number) % kDegrees) + kDegrees) % kDegrees;
    r->date = TextAttr(element, "date");
    r->name = TextAttr(element, "name");
    r->creationDate = TextAttr(element, "creationdate");
    r->title = TextAttr(element, "title");
    r->subject = TextAttr(element, "subject");
    if (Attr(element, "rect", &v)) FixedNumbers(v, 4, r->rect);
    if (Attr(element, "opacity", &v) && Number(Trim(v), false, &number)) r->opacity = std::clamp(number, 0.0, 1.0);
    if (Attr(element, "width", &v) && Number(Trim(v), false, &number)) r->width = std::max(0.0, number);
    if (Attr(element, "dashes", &v)) r->dashes = Numbers(v, ',', false);
    if (r->dashes.empty()) r->dashes = {kDefaultDash};
    r->color = tavro::XfdfColorOf(Attr(element, "color", &v) ? &v : nullptr);
    r->interiorColor = tavro::XfdfColorOf(Attr(element, "interior-color", &v) ? &v : nullptr);
    if (Attr(element, "style", &v))
        for (int i = 0; i < kStyleCount; ++i)
            if (v == kStyles[i]) r->style = i;
    if (Attr(element, "start", &v)) FixedNumbers(v, 2, r->start);
    if (Attr(element, "end", &v)) FixedNumbers(v, 2, r->end);
    if (Attr(element, "flags", &v)) r->flags = tavro::XfdfFlagsOf(v);
    if (Attr(element, "coords", &v)) {
        r->coords = Numbers(v, ',', true);
        if (r->coords.size() % 2) r->coords.pop_back();
    }
    r->intent = TextAttr(element, "intent");
    r->defaultStyle = ChildText(element, "defaultstyle");
    r->defaultAppearance = ChildText(element, "defaultappearance");
    r->contents = ChildText(element, "contents");
    if (xmlNodePtr rich = FirstChild(element, "contents-richtext")) {
        // Markup as RC; a plain text child (escaped markup) as it is.
        std::string markup = ChildMarkup(rich);
        r->richContents = U16(markup.empty() ? plat::NodeText(rich) : markup);
    }
    if (xmlNodePtr ink = FirstChild(element, "inklist")) {
        const std::string gestureName = "gesture";
        for (xmlNodePtr gesture : plat::ElementChildren(ink, &gestureName)) {
            std::vector<double> stroke;
            for (const std::string &point : Split(plat::NodeText(gesture), ';')) {
                double xy[2];
                const std::vector<std::string> parts = Split(point, ',');
                if (parts.size() == 2 && Number(parts[0], true, &xy[0]) && Number(parts[1], true, &xy[1]))
                    stroke.insert(stroke.end(), xy, xy + 2);
            }
            r->inkList.push_back(std::move(stroke));
        }
    }
    if (xmlNodePtr popup = FirstChild(element, "popup")) ReadPopup(popup, r.get());
    return r;
}

// --- from a page

std::unique_ptr<CXfdfAnnot> CXfdfAnnot::FromPdf(PageAnnotEditor &editor, int index, int page) {
    auto r = std::make_unique<CXfdfAnnot>();
    tavro::AnnotEntries e(editor, index);
    if (!e.ok()) return r;
    const std::string subtype = e.annot()->getSubtypeName();
    for (const KindName &k : kKinds)
        if (subtype == k.subtype) r->kind = k.kind;
    if (r->kind == 0) return r;
    r->valid = 1;
    r->page = page;
    r->rotation = XfdfRotation(editor.GetRotation(index));
    const bool freeText = r->kind == kFreeText;
    double rgb[3];
    if (freeText ? editor.GetFillColor(index, &rgb[0], &rgb[1], &rgb[2])
                 : editor.GetColor(index, &rgb[0], &rgb[1], &rgb[2]))
        r->color = ByteColor(rgb[0], rgb[1], rgb[2]);
    if (!freeText && editor.GetFillColor(index, &rgb[0], &rgb[1], &rgb[2]))
        r->interiorColor = ByteColor(rgb[0], rgb[1], rgb[2]);
    r->date = e.Text("M");
    r->flags = uint32_t(e.Int("F", 0)) & kPdfFlagMask;
    r->name = e.Text("NM");
    e.Rect(r->rect);
    r->title = e.Text("T");
    r->creationDate = e.Text("CreationDate");
    r->opacity = editor.GetOpacity(index);
    r->subject = e.Text("Subj");
    r->width = editor.GetBorderWidth(index);
    r->dashes.resize(size_t(std::max(0, editor.GetBorderDash(index, nullptr, 0))));
    if (!r->dashes.empty()) editor.GetBorderDash(index, r->dashes.data(), int(r->dashes.size()));
    r->style = std::max(0, editor.GetBorderStyle(index) - 1);
    if (r->kind == kLine) {
        const std::vector<double> p = e.Points(0);
        if (p.size() >= 4) {
            std::copy(p.begin(), p.begin() + 2, r->start);
            std::copy(p.begin() + 2, p.begin() + 4, r->end);
        }
    } else if (r->kind == kHighlight || r->kind == kUnderline || r->kind == kStrikeOut) {
        r->coords = e.Points(0);
    } else if (r->kind == kInk) {
        for (int s = 0; s < e.StrokeCount(); ++s) r->inkList.push_back(e.Points(s));
    }
    r->intent = U16(e.Name("IT"));
    r->contents = e.Text("Contents");
    r->richContents = e.Text("RC");
    if (freeText) {
        r->defaultStyle = e.Text("DS");
        r->defaultAppearance = e.Text("DA");
    }
    r->popupColor = r->color;
    if (const int popup = editor.FindAnnotByObjNum(e.RefNum("Popup")); popup >= 0 && e.RefNum("Popup") > 0) {
        tavro::AnnotEntries p(editor, popup);
        if (p.ok()) {
            r->hasPopup = true;
            r->popupOpen = p.IsTrue("Open");
            p.Rect(r->popupRect);
        }
    }
    return r;
}

// --- to a file

bool CXfdfAnnot::WriteXml(xmlDocPtr doc, xmlNodePtr annots) const {
    const KindName *k = KindOf(kind);
    if (!valid || !k || !k->element) return false;
    xmlNodePtr e = AppendChild(doc, annots, k->element);
    if (!e) return false;
    Set(e, "page", std::to_string(page - 1));
    if (rotation != 0) Set(e, "rotation", std::to_string(rotation));
    SetText(e, "date", date);
    SetText(e, "name", name);
    SetText(e, "creationdate", creationDate);
    SetText(e, "title", title);
    SetText(e, "subject", subject);
    Set(e, "rect", Joined(rect, 4, 4, ","));
    Set(e, "opacity", Fixed(opacity, 3));
    Set(e, "width", Fixed(width, 3));
    if (!dashes.empty()) Set(e, "dashes", Joined(dashes.data(), dashes.size(), 2, ","));
    if (color != -1) Set(e, "color", tavro::XfdfColorText(color));
    if (interiorColor != -1) Set(e, "interior-color", tavro::XfdfColorText(interiorColor));
    Set(e, "style", kStyles[std::clamp(style, 0, kStyleCount - 1)]);
    if (kind == kLine) {
        Set(e, "start", Joined(start, 2, 4, ","));
        Set(e, "end", Joined(end, 2, 4, ","));
    }
    if (flags > 0) Set(e, "flags", tavro::XfdfFlagWords(flags));
    if (!coords.empty()) Set(e, "coords", Joined(coords.data(), coords.size(), 4, ","));
    SetText(e, "intent", intent);
    if (kind == kFreeText) {
        AppendText(doc, e, "defaultstyle", defaultStyle);
        AppendText(doc, e, "defaultappearance", defaultAppearance);
    }
    AppendText(doc, e, "contents", contents);
    AppendRichText(doc, e, richContents);
    if (!inkList.empty()) {
        xmlNodePtr ink = AppendChild(doc, e, "inklist");
        for (const std::vector<double> &stroke : inkList) {
            std::string points;
            for (size_t i = 0; i + 1 < stroke.size(); i += 2) points += (i ? ";" : "") + Joined(&stroke[i], 2, 4, ",");
            if (xmlNodePtr g = ink ? AppendChild(doc, ink, "gesture") : nullptr) plat::SetNodeText(g, points);
        }
    }
    if (popupOpen) {
        if (xmlNodePtr p = AppendChild(doc, e, "popup")) {
            Set(p, "rect", Joined(popupRect, 4, 4, ","));
            if (popupFlags > 0) Set(p, "flags", tavro::XfdfFlagWords(popupFlags));
            Set(p, "open", "yes");
        }
    }
    return true;
}

// --- into a page

namespace {

int FindByName(PageAnnotEditor &editor, const std::u16string &name) {
    if (name.empty()) return -1;
    for (int i = 0; i < editor.GetAnnotCount(); ++i) {
        tavro::AnnotEntries e(editor, i);
        if (e.ok() && e.Text("NM") == name) return i;
    }
    return -1;
}

int Create(const CXfdfAnnot &r, PageAnnotEditor &editor) {
    const KindName *k = KindOf(r.kind);
    if (!k || !k->element) return 0;
    // No colour: the editor's default, never the -1 as bytes.
    const int32_t color = r.color >= 0 ? r.color : kDefaultNewColor;
    const int red = ColorByte(color, 0), green = ColorByte(color, 8), blue = ColorByte(color, 16);
    const double x0 = std::min(r.rect[0], r.rect[2]), y0 = std::min(r.rect[1], r.rect[3]);
    const double x1 = std::max(r.rect[0], r.rect[2]), y1 = std::max(r.rect[1], r.rect[3]);
    if (r.kind == CXfdfAnnot::kText)
        return editor.CreateNoteAnnot(red, green, blue, r.contents, r.subject, r.rect[0], r.rect[1], r.opacity);
    if (r.kind == CXfdfAnnot::kFreeText)
        return editor.CreateBoxAnnot("FreeText", 0, 0, 0, u"", r.subject, x0, y0, x1, y1, r.opacity);
    return editor.CreateBoxAnnot(k->subtype, red, green, blue, r.contents, r.subject, x0, y0, x1, y1, r.opacity);
}

// The style's colour, alignment, size and font onto the free text.
void ApplyDefaultStyle(PageAnnotEditor &editor, int index, const std::u16string &style) {
    const std::string bytes = U8(style);
    tavro::DynStringPtr text(DynString::fromBytes(bytes.data(), int(bytes.size())));
    RichTextStyle ds(text.get(), nullptr, false);
    double rgb[3];
    if (ds.getColor(&rgb[0], &rgb[1], &rgb[2])) editor.SetTextColor(index, rgb[0], rgb[1], rgb[2]);
    if (const int align = ds.getTextAlign(); align >= 0) editor.SetAlignment(index, align);
    if (const double size = ds.getFontSize(); size > 0) editor.SetFontSize(index, size);
    if (tavro::DynStringPtr font(ds.getFontName()); font && font->getLength() > 0)
        editor.SetFontName(index, font->getCString());
}

void SetGeometry(const CXfdfAnnot &r, PageAnnotEditor &editor, int index) {
    switch (r.kind) {
        case CXfdfAnnot::kHighlight:
        case CXfdfAnnot::kUnderline:
        case CXfdfAnnot::kStrikeOut:
            if (r.coords.size() >= 2) editor.SetPoints(index, r.coords.data(), int(r.coords.size() / 2), true);
            break;
        case CXfdfAnnot::kLine: {
            const double points[4] = {r.start[0], r.start[1], r.end[0], r.end[1]};
            editor.SetPoints(index, points, 2, true);
            break;
        }
        case CXfdfAnnot::kInk: {
            bool first = true;
            for (const std::vector<double> &stroke : r.inkList) {
                if (stroke.size() < 2) continue;
                editor.SetPoints(index, stroke.data(), int(stroke.size() / 2), first);
                first = false;
            }
            break;
        }
        case CXfdfAnnot::kFreeText:
            // The default appearance as given; the style also sets the
            // properties it names.
            if (!r.defaultAppearance.empty()) {
                const std::string da = U8(r.defaultAppearance);
                editor.SetStringValue(index, "DA",
                                      tavro::DynStringPtr(DynString::fromBytes(da.data(), int(da.size()))));
            }
            if (!r.defaultStyle.empty()) {
                editor.SetTextValue(index, "DS", r.defaultStyle);
                ApplyDefaultStyle(editor, index, r.defaultStyle);
            }
            [[fallthrough]];
        default: editor.SetRect(index, false, r.rect[0], r.rect[1], r.rect[2], r.rect[3]); break;
    }
}

}  // namespace

int ImportXfdfAnnotation(const CXfdfAnnot &r, PageAnnotEditor &editor) {
    if (!r.valid) return -1;
    tavro::AnnotPageSelection selection(editor, r.page);
    if (!selection.locked()) return -1;
    int index = FindByName(editor, r.name);
    if (index < 0) {
        const int objNum = Create(r, editor);
        index = objNum > 0 ? editor.FindAnnotByObjNum(objNum) : -1;
        if (index < 0) return -1;
    }
    editor.SetTextValue(index, "T", r.title);
    editor.SetTextValue(index, "NM", r.name);
    editor.SetTextValue(index, "CreationDate", r.creationDate);
    editor.SetTextValue(index, "Subj", r.subject);
    if (!r.intent.empty()) editor.SetNameValue(index, "IT", U8(r.intent).c_str());
    if (r.rotation != 0) editor.SetRotation(index, XfdfRotation(r.rotation));
    SetGeometry(r, editor, index);
    double fill[3];
    Components(r.kind == CXfdfAnnot::kFreeText ? r.color : r.interiorColor, fill);
    editor.SetFillColor(index, fill[0], fill[1], fill[2]);
    // Dashes only for a dashed border: a solid one gains no D entry.
    const bool dashed = r.style == kDashedStyle;
    editor.SetBorder(index, r.style, dashed ? r.dashes.data() : nullptr, dashed ? int(r.dashes.size()) : 0, r.width);
    if (!r.richContents.empty()) editor.SetTextValue(index, "RC", r.richContents);
    editor.SetContents(index, r.contents);
    if (r.popupOpen) editor.CreatePopup(index, true, r.popupRect[0], r.popupRect[1], r.popupRect[2], r.popupRect[3]);
    return index;
}
