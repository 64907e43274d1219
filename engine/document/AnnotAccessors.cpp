// The property accessors of PageAnnotation: which entries each property
// lives in for each subtype, their defaults, and how setters change the
// dictionary. Setters never rebuild the appearance; the caller does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PendingEdits.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DefaultAppearance.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "document/RichContentsEdit.h"
#include "document/RichTextStyle.h"

using tavro::ScopedValue;

namespace {

constexpr int kRgb = 3;
constexpr int kQuarterTurn = 90;
constexpr int kTurns = 4;
constexpr int kRDLength = 4;
constexpr int kLineEndings = 2;
// Identity-H font resources carry the encoding after the font name.
constexpr const char *kIdentitySuffix = "-Identity-H";
constexpr int kIdentitySuffixLength = 11;
constexpr int kMinIdentityName = 12;

// The inner forms of a transparency-group appearance.
constexpr const char *kGroupFormName = "MWFOForm";
constexpr const char *kInnerFormName = "Form";

const char *const kCheckStyles[] = {"3", "4", "l", "8", "u", "n", "H", "m"};

bool Is(const PageAnnotation *a, std::initializer_list<const char *> names) {
    for (const char *n : names)
        if (a->isSubtype(n)) return true;
    return false;
}

bool ReadColorEntry(const PDFDict *dict, const char *key, double *r, double *g, double *b) {
    ScopedValue v;
    dict->getResolved(key, &v);
    return ReadColorArray(&v.get(), r, g, b) > 0;
}

bool ReadMKColor(const PDFDict *dict, const char *key, double *r, double *g, double *b) {
    ScopedValue mk;
    dict->getResolved("MK", &mk);
    return mk->isDict() && ReadColorEntry(mk->getDict(), key, r, g, b);
}

bool HasColor(double r, double g, double b) { return r >= 0 && g >= 0 && b >= 0; }

void SetColorEntry(PDFDict *dict, const char *key, bool hasColor, const double *rgb) {
    if (hasColor)
        dict->set(key, tavro::MakeRealArray(dict->getXRef(), rgb, kRgb));
    else
        dict->remove(key);
}

// Sets or removes MK/key; without a colour and without MK, MK is created
// only when createForRemoval is set.
void SetMKColor(PDFDict *dict, const char *key, bool hasColor, const double *rgb, bool createForRemoval) {
    ScopedValue mk;
    dict->getResolved("MK", &mk);
    if (!hasColor && !mk->isDict() && !createForRemoval) return;
    PDFValue copy = tavro::CopyOrNewDict(dict->getXRef(), mk.get());
    SetColorEntry(copy.getDict(), key, hasColor, rgb);
    dict->set("MK", copy);
}

PDFValue MakeTakenString(DynString *s) {
    PDFValue v;
    v.initString(s);
    return v;
}

std::unique_ptr<RichTextStyle> ReadDS(const PDFDict *dict, bool *isString) {
    ScopedValue ds;
    dict->getResolved("DS", &ds);
    *isString = ds->isString();
    return std::make_unique<RichTextStyle>(ds->isString() ? ds->getString() : nullptr, nullptr, false);
}

void WriteDS(PDFDict *dict, RichTextStyle *style) { dict->set("DS", MakeTakenString(style->toString(nullptr, false))); }

// Keeps a free text's rich contents in step with a style setter: the
// change on every run, RC written back when a run changed.
void ChangeRichRuns(PDFDict *dict, const tavro::RichRunChange &change) {
    tavro::RichContentsEditor *editor = tavro::GetRichContentsEditor();
    if (!editor) return;
    ScopedValue rc;
    dict->getResolved("RC", &rc);
    if (!rc->isString()) return;
    if (DynString *updated = editor->applyToRuns(rc->getString(), change)) dict->set("RC", MakeTakenString(updated));
}

tavro::RichRunChange RunChange(tavro::RichRunChange::Property property) {
    tavro::RichRunChange c;
    c.property = property;
    return c;
}

// The run style's alignment for a quadding.
int32_t RunAlignment(int q) {
    constexpr int32_t kCenter = 1, kRight = 2, kJustify = 0x1000000;
    switch (q) {
        case 1: return kCenter;
        case 2: return kRight;
        case 3: return kJustify;
        default: return 0;
    }
}

int NormalizeRotation(int degrees) { return (degrees / kQuarterTurn) % kTurns * kQuarterTurn; }

bool SameColor(const double *a, const double *b) {
    // DS colours are stored as bytes.
    for (int i = 0; i < kRgb; ++i)
        if (std::lround(a[i] * 255) != std::lround(b[i] * 255)) return false;
    return true;
}

}  // namespace

PDFValue *PageAnnotation::inheritedEntry(const PDFDict *dict, const char *key, PDFValue *out) const {
    const PDFValue *form = doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    return LookupInheritedEntry(dict, form && form->isDict() ? form->getDict() : nullptr, key, out);
}

namespace {

std::unique_ptr<DefaultAppearance> ReadDA(const PDFValue &da) {
    return std::make_unique<DefaultAppearance>(da.isString() ? da.getString() : nullptr);
}

void WriteDA(PDFDict *dict, const DefaultAppearance &da) { dict->set("DA", MakeTakenString(da.toString())); }

}  // namespace

bool PageAnnotation::isTavroNamed(const PDFDict *dict) const {
    return tavro::DictName(dict, "Name").find("TAVRO_") != std::string::npos;
}

bool PageAnnotation::getStrokeColor(const PDFDict *dict, double *r, double *g, double *b) const {
    if (isSubtype("FreeText")) {
        ScopedValue da;
        inheritedEntry(dict, "DA", &da);
        *r = *g = *b = 0;
        ReadDA(da.get())->getFillRGB(r, g, b);
        return true;
    }
    if (Is(this, {"Screen", "Stamp", "Widget"}) || (isSubtype("FileAttachment") && isTavroNamed(dict)))
        return ReadMKColor(dict, "BC", r, g, b);
    if (Is(this, {"Redact", "Blind"})) return ReadColorEntry(dict, "OC", r, g, b);
    return ReadColorEntry(dict, "C", r, g, b);
}

int PageAnnotation::setStrokeColor(PDFDict *dict, double r, double g, double b) {
    const bool hasColor = HasColor(r, g, b);
    const double rgb[kRgb] = {r, g, b};
    if (hasColor) {
        border->red = r;
        border->green = g;
        border->blue = b;
    }
    if (isSubtype("FreeText")) {
        // "No colour" leaves the text colour as it is rather than writing
        // negative operands into DA.
        if (!hasColor) return 1;
        ScopedValue da;
        inheritedEntry(dict, "DA", &da);
        auto parsed = ReadDA(da.get());
        parsed->setFillRGB(r, g, b);
        WriteDA(dict, *parsed);
    } else if (Is(this, {"Screen", "Stamp", "Widget"})) {
        SetMKColor(dict, "BC", hasColor, rgb, false);
    } else if (Is(this, {"FileAttachment", "Sound"}) && isTavroNamed(dict)) {
        SetMKColor(dict, "BC", hasColor, rgb, true);
    } else if (Is(this, {"Redact", "Blind"})) {
        SetColorEntry(dict, "OC", hasColor, rgb);
    } else if (hasColor) {
        SetColorEntry(dict, "C", true, rgb);
    }
    return 1;
}

bool PageAnnotation::getFillColor(const PDFDict *dict, double *r, double *g, double *b) const {
    if (isSubtype("Stamp")) {
        // A stamp without MK keeps its fill in IC (where the setter puts it).
        ScopedValue mk;
        dict->getResolved("MK", &mk);
        if (!mk->isDict()) return ReadColorEntry(dict, "IC", r, g, b);
    }
    if (Is(this, {"Widget", "FileAttachment", "Sound", "Stamp"})) return ReadMKColor(dict, "BG", r, g, b);
    if (isSubtype("FreeText")) return ReadColorEntry(dict, "C", r, g, b);
    if (Is(this, {"Redact", "Blind"})) return ReadColorEntry(dict, "AFC", r, g, b);
    return ReadColorEntry(dict, "IC", r, g, b);
}

int PageAnnotation::setFillColor(PDFDict *dict, double r, double g, double b) {
    const bool hasColor = HasColor(r, g, b);
    const double rgb[kRgb] = {r, g, b};
    ScopedValue mk;
    dict->getResolved("MK", &mk);
    if (isSubtype("Widget")) {
        SetMKColor(dict, "BG", hasColor, rgb, false);
    } else if (Is(this, {"FileAttachment", "Sound"}) || (isSubtype("Stamp") && mk->isDict())) {
        SetMKColor(dict, "BG", hasColor, rgb, true);
    } else if (Is(this, {"Redact", "Blind"})) {
        SetColorEntry(dict, "AFC", hasColor, rgb);
    } else {
        SetColorEntry(dict, isSubtype("FreeText") ? "C" : "IC", hasColor, rgb);
    }
    return 1;
}

double PageAnnotation::getOpacity(const PDFDict *dict) const {
    ScopedValue ca;
    dict->getResolved("CA", &ca);
    return ca->isNumber() ? ca->getNum() : 1.0;
}

int PageAnnotation::setBorder(PDFDict *dict, int style, const double *dashes, int dashCount, double width) {
    static const char *const kStyles[] = {"S", "D", "B", "I", "U"};
    ScopedValue bs;
    dict->getResolved("BS", &bs);
    PDFValue copy = tavro::CopyOrNewDict(xref, bs.get());
    PDFDict *d = copy.getDict();
    if (!bs->isDict()) d->set("Type", tavro::NameValue("Border"));
    if (style >= 0 && style < int(sizeof(kStyles) / sizeof(kStyles[0]))) d->set("S", tavro::NameValue(kStyles[style]));
    PDFValue w;
    if (width >= 0) d->set("W", *w.initReal(width));
    if (dashes && dashCount > 0) d->set("D", tavro::MakeRealArray(xref, dashes, dashCount));
    dict->set("BS", copy);
    readBorder(dict, false);
    return 1;
}

DynString *PageAnnotation::getFontName(const PDFDict *dict) const {
    if (isSubtype("FreeText")) {
        bool isString = false;
        auto ds = ReadDS(dict, &isString);
        if (isString)
            if (DynString *name = ds->getFontName()) return name;
    }
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    tavro::DynStringPtr n(ReadDA(da.get())->getFontName());
    if (!n) return nullptr;
    if (n->getLength() >= kMinIdentityName &&
        strcmp(n->getCString() + n->getLength() - kIdentitySuffixLength, kIdentitySuffix) == 0) {
        n->Delete(n->getLength() - kIdentitySuffixLength, kIdentitySuffixLength);
        return n.release();
    }
    // A resource name: the BaseFont of that font in the form's resources.
    const PDFValue *form = doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    DynString *result = nullptr;
    if (form && form->isDict()) {
        ScopedValue dr, fonts, font, base;
        form->getDict()->getResolved("DR", &dr);
        if (dr->isDict()) dr->getDict()->getResolved("Font", &fonts);
        if (fonts->isDict()) fonts->getDict()->getResolved(n->getCString(), &font);
        if (font->isDict() && font->isDictOfType("Font")) font->getDict()->getResolved("BaseFont", &base);
        if (base->isName()) result = DynString::fromCStr(base->getName());
    }
    return result;
}

int PageAnnotation::setFontName(PDFDict *dict, const char *name) {
    // Without the writer's font manager the resource name is the name itself.
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    auto parsed = ReadDA(da.get());
    parsed->setFontName(name);
    WriteDA(dict, *parsed);
    if (!isSubtype("FreeText")) return 1;
    bool isString = false;
    auto ds = ReadDS(dict, &isString);
    const tavro::DynStringPtr current(isString ? ds->getFontName() : nullptr);
    if (!isString || !current || current->compareCStr(name) != 0) {
        ds->parseFontFamily(name);
        WriteDS(dict, ds.get());
    }
    auto change = RunChange(tavro::RichRunChange::fontName);
    change.name = name;
    ChangeRichRuns(dict, change);
    return 1;
}

double PageAnnotation::getFontSize(const PDFDict *dict) const {
    if (isSubtype("FreeText")) {
        bool isString = false;
        const double size = ReadDS(dict, &isString)->getFontSize();
        if (size > 0) return size;
    }
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    return ReadDA(da.get())->getFontSize();
}

int PageAnnotation::setFontSize(PDFDict *dict, double size) {
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    auto parsed = ReadDA(da.get());
    parsed->setFontSize(size);
    WriteDA(dict, *parsed);
    if (isSubtype("FreeText")) {
        bool isString = false;
        auto ds = ReadDS(dict, &isString);
        if (!isString || ds->getFontSize() != size) {
            ds->setFontSize(size);
            WriteDS(dict, ds.get());
        }
        auto change = RunChange(tavro::RichRunChange::fontSize);
        change.size = size;
        ChangeRichRuns(dict, change);
    }
    return 1;
}

double PageAnnotation::getLineHeight(const PDFDict *dict) const {
    if (isSubtype("FreeText")) {
        bool isString = false;
        const double height = ReadDS(dict, &isString)->getLineHeight();
        if (height > 0) return height;
    }
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    return ReadDA(da.get())->getLeading();
}

int PageAnnotation::setLineHeight(PDFDict *dict, double height) {
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    auto parsed = ReadDA(da.get());
    parsed->setLeading(height);
    WriteDA(dict, *parsed);
    if (isSubtype("FreeText")) {
        bool isString = false;
        auto ds = ReadDS(dict, &isString);
        tavro::DynStringPtr value = tavro::FormatDynString("{0:.2g}pt", height);
        const std::string *old = ds->getProperty("line-height");
        if (!isString || !old || *old != value->view()) {
            ds->setProperty("line-height", value.release());
            WriteDS(dict, ds.get());
        }
        // Run line heights below 0 are minus hundredths of a point.
        auto change = RunChange(tavro::RichRunChange::lineHeight);
        change.height = -int32_t(std::round(height * 100));
        ChangeRichRuns(dict, change);
    }
    return 1;
}

DynString *PageAnnotation::getTextDecoration(const PDFDict *dict) const {
    if (!isSubtype("FreeText")) return nullptr;
    bool isString = false;
    auto ds = ReadDS(dict, &isString);
    const std::string *v = ds->getProperty("text-decoration");
    return v ? DynString::fromBytes(v->data(), int(v->size())) : nullptr;
}

int PageAnnotation::setTextDecoration(PDFDict *dict, const char *value) {
    if (!isSubtype("FreeText")) return 0;
    bool isString = false;
    auto ds = ReadDS(dict, &isString);
    const std::string *old = ds->getProperty("text-decoration");
    if (!isString || !old || !value || *old != value) {
        ds->setProperty("text-decoration", value ? DynString::fromCStr(value) : nullptr);
        WriteDS(dict, ds.get());
    }
    auto change = RunChange(tavro::RichRunChange::decoration);
    if (value && strcmp(value, "none") != 0) {
        change.underline = strstr(value, "underline") || strstr(value, "word");
        change.lineThrough = strstr(value, "line-through") != nullptr;
    }
    ChangeRichRuns(dict, change);
    return 1;
}

bool PageAnnotation::getFontColor(const PDFDict *dict, double *r, double *g, double *b) const {
    *r = *g = *b = 0;
    if (isSubtype("FreeText")) {
        bool isString = false;
        return ReadDS(dict, &isString)->getColor(r, g, b);
    }
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    auto parsed = ReadDA(da.get());
    return Is(this, {"Redact", "Blind"}) ? parsed->getStrokeRGB(r, g, b) : parsed->getFillRGB(r, g, b);
}

int PageAnnotation::setFontColor(PDFDict *dict, double r, double g, double b) {
    if (isSubtype("FreeText")) {
        bool isString = false;
        auto ds = ReadDS(dict, &isString);
        double old[kRgb];
        const double rgb[kRgb] = {r, g, b};
        if (!isString || !ds->getColor(&old[0], &old[1], &old[2]) || !SameColor(old, rgb)) {
            ds->setColor(r, g, b);
            WriteDS(dict, ds.get());
        }
        auto change = RunChange(tavro::RichRunChange::color);
        std::copy(rgb, rgb + kRgb, change.rgb);
        ChangeRichRuns(dict, change);
        return 1;
    }
    ScopedValue da;
    inheritedEntry(dict, "DA", &da);
    auto parsed = ReadDA(da.get());
    if (Is(this, {"Redact", "Blind"}))
        parsed->setStrokeRGB(r, g, b);
    else
        parsed->setFillRGB(r, g, b);
    WriteDA(dict, *parsed);
    return 1;
}

int PageAnnotation::getQuadding(const PDFDict *dict) const {
    if (isSubtype("FreeText")) {
        bool isString = false;
        const int align = ReadDS(dict, &isString)->getTextAlign();
        if (align >= 0) return align;
    }
    ScopedValue q;
    inheritedEntry(dict, "Q", &q);
    return q->isInt() ? q->getInt() : 0;
}

int PageAnnotation::setQuadding(PDFDict *dict, int q) {
    PDFValue v;
    dict->set("Q", *v.initInt(q));
    if (isSubtype("FreeText")) {
        bool isString = false;
        auto ds = ReadDS(dict, &isString);
        const int align = ds->getTextAlign();
        if (ds->getProperty("text-align") && align != q) {
            ds->setTextAlign(q);
            WriteDS(dict, ds.get());
        }
        auto change = RunChange(tavro::RichRunChange::alignment);
        change.align = RunAlignment(q);
        ChangeRichRuns(dict, change);
    }
    return 1;
}

int PageAnnotation::getRotation(const PDFDict *dict) const {
    ScopedValue v;
    if (isSubtype("Stamp") || isSubtype("FreeText")) {
        dict->getResolved("Rotate", &v);
        if (!v->isInt()) return 0;
        return isSubtype("Stamp") ? v->getInt() : NormalizeRotation(v->getInt());
    }
    if (isSubtype("Widget")) {
        ScopedValue mk;
        dict->getResolved("MK", &mk);
        if (mk->isDict()) mk->getDict()->getResolved("R", &v);
        return v->isInt() ? NormalizeRotation(v->getInt()) : 0;
    }
    return 0;
}

int PageAnnotation::setRotation(PDFDict *dict, int degrees) {
    PDFValue v;
    if (isSubtype("Stamp")) {
        dict->set("Rotate", *v.initInt(degrees));
        return 1;
    }
    const int turned = NormalizeRotation(degrees);
    if (isSubtype("Widget")) {
        ScopedValue mk;
        dict->getResolved("MK", &mk);
        PDFValue copy = tavro::CopyOrNewDict(xref, mk.get());
        copy.getDict()->set("R", *v.initInt(turned));
        dict->set("MK", copy);
        return 1;
    }
    if (!isSubtype("FreeText")) return 0;
    ScopedValue rot, rd;
    dict->getResolved("Rotate", &rot);
    const int current = rot->isInt() ? rot->getInt() : 0;
    if (current == turned) return 1;
    dict->getResolved("RD", &rd);
    if (rd->isArray()) {
        double old[kRDLength];
        for (int i = 0; i < kRDLength; ++i) old[i] = tavro::ArrayNumberAt(rd.get(), i, 0);
        // The differences as [left bottom right top] of the unrotated box,
        // then in the order the new rotation reads them.
        auto rotated = [](const double *in, int by, double *out) {
            const int shift = by == 90 ? 1 : by == 180 ? 2 : by == 270 ? 3 : 0;
            for (int i = 0; i < kRDLength; ++i) out[i] = in[(i + kRDLength - shift) % kRDLength];
        };
        auto unrotated = [](const double *in, int by, double *out) {
            const int shift = by == 90 ? 1 : by == 180 ? 2 : by == 270 ? 3 : 0;
            for (int i = 0; i < kRDLength; ++i) out[i] = in[(i + shift) % kRDLength];
        };
        double plain[kRDLength], next[kRDLength];
        unrotated(old, current, plain);
        rotated(plain, turned, next);
        if (memcmp(old, next, sizeof(old)) != 0) dict->set("RD", tavro::MakeRealArray(xref, next, kRDLength));
    }
    dict->set("Rotate", *v.initInt(turned));
    return 1;
}

DynString *PageAnnotation::getLineEnding(const PDFDict *dict, bool end) const {
    if (!isSubtype("Line") && !isSubtype("PolyLine")) return nullptr;
    ScopedValue le, v;
    dict->getResolved("LE", &le);
    if (!le->isArray() || le->arrayGetLength() != kLineEndings) return nullptr;
    le->arrayGetResolved(end ? 1 : 0, &v);
    return v->isName() ? DynString::fromCStr(v->getName()) : nullptr;
}

int PageAnnotation::setLineEndings(PDFDict *dict, const char *start, const char *end) {
    dict->remove("LE");
    if (!isSubtype("Line") && !isSubtype("PolyLine")) return 0;
    if (start && end) {
        PDFValue le;
        le.initArray(xref);
        le.arrayAppend(tavro::NameValue(start));
        le.arrayAppend(tavro::NameValue(end));
        dict->set("LE", le);
    }
    return 1;
}

namespace {

int SetTextEntry(PDFDict *dict, const char *key, DynString *given) {
    tavro::DynStringPtr value(given);
    dict->remove(key);
    if (value && value->getLength() > 0) dict->set(key, MakeTakenString(value.release()));
    return 1;
}

}  // namespace

int SetAnnotContents(PDFDict *dict, DynString *value) { return SetTextEntry(dict, "Contents", value); }

int SetAnnotOverlayText(PDFDict *dict, DynString *value) { return SetTextEntry(dict, "OverlayText", value); }

PDFValue *GetAnnotImageEntry(const PDFDict *dict, PDFValue *out) {
    dict->getRaw("TAVRO_IMAGE", out);
    if (out->isNone()) out->initNull();
    return out;
}

void SetAnnotImageEntry(PDFDict *dict, PDFValue *value) {
    if (!value) {
        dict->remove("TAVRO_IMAGE");
        return;
    }
    dict->set("TAVRO_IMAGE", *value);
    value->initNone();
}

DynString *PageAnnotation::getWidgetState(bool onState) const {
    if (!isSubtype("Widget")) return nullptr;
    ScopedValue obj;
    xref->fetch(ref.num, ref.gen, &obj);
    if (!obj->isDict()) return nullptr;
    if (onState) {
        const std::string as = tavro::DictName(obj->getDict(), "AS");
        return as.empty() ? nullptr : DynString::fromCStr(as.c_str());
    }
    ScopedValue ap, n;
    obj->getDict()->getResolved("AP", &ap);
    if (ap->isDict()) ap->getDict()->getResolved("N", &n);
    if (!n->isDict()) return nullptr;
    for (int i = 0; i < n->getDict()->getLength(); ++i)
        if (strcmp(n->getDict()->getKey(i), "Off") != 0) return DynString::fromCStr(n->getDict()->getKey(i));
    return nullptr;
}

int PageAnnotation::getCheckStyle() const {
    if (!isSubtype("Widget")) return -1;
    ScopedValue obj, mk, ca;
    xref->fetch(ref.num, ref.gen, &obj);
    if (!obj->isDict()) return -1;
    obj->getDict()->getResolved("MK", &mk);
    if (!mk->isDict()) return -1;
    mk->getDict()->getResolved("CA", &ca);
    if (!ca->isString() || ca->getString()->getLength() == 0) return -1;
    for (int i = 0; i < int(sizeof(kCheckStyles) / sizeof(kCheckStyles[0])); ++i)
        if (ca->getString()->compareCStr(kCheckStyles[i]) == 0) return i;
    return 0;
}

int PageAnnotation::getCaptionPosition() const {
    if (!isSubtype("Widget")) return 0;
    ScopedValue obj, mk, tp;
    xref->fetch(ref.num, ref.gen, &obj);
    if (!obj->isDict()) return 0;
    obj->getDict()->getResolved("MK", &mk);
    if (mk->isDict()) mk->getDict()->getResolved("TP", &tp);
    return tp->isInt() ? tp->getInt() : 0;
}

void PageAnnotation::setAppearanceState(PDFDict *dict, const char *state) {
    ScopedValue ap, n, raw;
    dict->getResolved("AP", &ap);
    if (ap->isDict()) ap->getDict()->getResolved("N", &n);
    if (n->isDict()) n->getDict()->getRaw(state, &raw);
    const bool found = raw->isReference();
    if (n->isDict() && !found) state = "Off";
    const std::string name = state;  // state may point into the dictionary
    raw.get().clear();
    if (n->isDict()) n->getDict()->getRaw(name.c_str(), &raw);
    dict->set("AS", tavro::NameValue(name.c_str()));
    appearanceState = tavro::MakeDynString(name.c_str());
    dropAppearanceForm();
    appearance.clear();
    appearance.initNull();
    PDFValue &remembered = name == "Off" ? offAppearance : onAppearance;
    if ((remembered.isNull() || remembered.isNone()) && raw->isReference()) {
        remembered.clear();
        raw->copyTo(&remembered);
    }
    remembered.copyTo(&appearance);
}

PDFValue *PageAnnotation::getAppearanceStream(PDFValue *out, int index) const {
    const PDFValue &chosen = index == 0 ? offAppearance : index == 1 ? onAppearance : appearance;
    if (chosen.isNull() || chosen.isNone()) return out->initNull();
    chosen.resolve(xref, out);
    if (out->isNone()) out->initNull();
    return out;
}

namespace {

// The stream's Resources/XObject entry under name, raw, into out.
PDFValue *RawXObjectEntry(const PDFValue &stream, const char *name, PDFValue *out) {
    ScopedValue resources, xobjects;
    if (stream.isStream()) stream.getStream()->getDict()->getResolved("Resources", &resources);
    if (resources->isDict()) resources->getDict()->getResolved("XObject", &xobjects);
    if (xobjects->isDict()) return xobjects->getDict()->getRaw(name, out);
    return out->initNull();
}

// Deletes the object a reference or xpdobj value names and drops what the
// table keeps parsed of it; false for a direct value.
bool ForgetObject(XRefTable *xref, tavro::PendingEdits *writer, const PDFValue &raw) {
    if (!raw.isReference()) return false;
    const ObjRef ref = raw.isRef() ? raw.getRef() : ObjRef{raw.getXPDObj()->srcNum, raw.getXPDObj()->srcGen};
    writer->DeleteObject(raw);
    xref->dropCachedObject(ref);
    return true;
}

}  // namespace

int PageAnnotation::forgetAppearanceForm(PDFDict *dict, const char *key) {
    tavro::PendingEdits *writer = xref->getWriter();
    if (!writer || !dict || !key) return 0;
    ScopedValue ap, entry, outer, groupRaw, group, innerRaw;
    dict->getResolved("AP", &ap);
    if (!ap->isDict()) return 0;
    ap->getDict()->getRaw(key, &entry);
    if (!entry->isReference()) return 0;
    entry->resolve(xref, &outer);
    RawXObjectEntry(outer.get(), kGroupFormName, &groupRaw);
    groupRaw->resolve(xref, &group);
    if (!group->isStream()) return 0;
    RawXObjectEntry(group.get(), kInnerFormName, &innerRaw);
    int count = 0;
    if (ForgetObject(xref, writer, innerRaw.get())) ++count;
    if (ForgetObject(xref, writer, groupRaw.get())) ++count;
    return count;
}
