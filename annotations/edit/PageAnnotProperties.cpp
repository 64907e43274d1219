// Reading and changing single properties of an annotation of the selected
// page: rectangle and points, texts and values, colours, opacity, border,
// line endings, text style and rotation. Each change goes into the writer's
// copy of the dictionary and the appearance is built again where the kind
// draws the property.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/EditorValues.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotIcons.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

using tavro::DocumentLock;
using tavro::DynStringPtr;
using tavro::FetchDict;
using tavro::ScopedValue;

namespace {

constexpr int kFullTurn = 360;
// RefreshAppearance's content flag: 0 keeps the rectangle, 1 fits it.
constexpr int kKeepRect = 0;
constexpr int kFitContent = 1;
// The caption position that shows only the icon.
constexpr int kIconOnly = 1;
// Default icons when a note or attachment names none.
constexpr const char *kNoteIcon = "Note";
constexpr const char *kAttachmentIcon = "PushPin";

// (page - given) brought into 0..359, as the stored and the shown rotation
// convert into each other.
int AgainstPage(int pageRotation, int degrees) {
    const long d = long(pageRotation) - long(degrees);
    if (d >= 0) return int(d % kFullTurn);
    return int(kFullTurn - 1 - ((-d - 1) % kFullTurn));
}

bool IsTypewriter(const PDFDict *dict) {
    ScopedValue it;
    dict->getResolved("IT", &it);
    return it->isName("FreeTextTypewriter") || it->isName("FreeTextTypeWriter");
}

DynString *TextString(const std::u16string &text) {
    return text.empty() ? nullptr : MakePDFTextString(text.c_str(), nullptr);
}

}  // namespace

XPDObjBase *PageAnnotEditor::EditableAt(int index, PageAnnotation **annot, bool stampModified) {
    PageAnnotation *a = GetAnnot(index);
    if (annot) *annot = a;
    if (!a) return nullptr;
    XPDObjBase *obj = GetEditableDict(a, stampModified);
    return obj && obj->value.isDict() ? obj : nullptr;
}

int PageAnnotEditor::EditAnnot(int index, int refresh, const DictEdit &change, bool stampModified) {
    if (!GetAnnot(index) || !m_document) return 0;
    DocumentLock docLock(*m_document);
    PageAnnotation *a = nullptr;
    XPDObjBase *obj = EditableAt(index, &a, stampModified);
    if (!obj) return 0;
    const int result = change(a, obj->value.getDict());
    if (result > 0 && refresh >= 0) RefreshAppearance(a, obj, refresh);
    return result;
}

int PageAnnotEditor::ReadAnnot(int index, const DictRead &read) const {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !m_document) return 0;
    DocumentLock docLock(*m_document);
    ScopedValue dict;
    if (!FetchDict(m_document, a, &dict.get())) return 0;
    return read(a, dict->getDict());
}

// --- rectangle and points

int PageAnnotEditor::GetRect(int index, double *x0, double *y0, double *x1, double *y1, bool useGeometry) {
    PageAnnotation *a = GetAnnot(index);
    if (!a) return 0;
    if (useGeometry)
        return ReadAnnot(
            index, [&](PageAnnotation *annot, PDFDict *d) { return annot->getGeometryBounds(d, x0, y0, x1, y1); });
    *x0 = a->rect[0], *y0 = a->rect[1], *x1 = a->rect[2], *y1 = a->rect[3];
    return 1;
}

int PageAnnotEditor::SetRect(int index, bool useGeometry, double x0, double y0, double x1, double y1) {
    if (!tavro::AllFinite({x0, y0, x1, y1})) return 0;
    const double box[4] = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return EditAnnot(index, -1, [&](PageAnnotation *a, PDFDict *) {
        return SetRectLocked(a, GetEditableDict(a, false), useGeometry, box);
    });
}

int PageAnnotEditor::SetRectLocked(PageAnnotation *a, XPDObjBase *obj, bool useGeometry, const double *box) {
    PDFDict *d = obj->value.getDict();
    double old[4] = {a->rect[0], a->rect[1], a->rect[2], a->rect[3]};
    if (useGeometry && a->getGeometryBounds(d, &old[0], &old[1], &old[2], &old[3]) <= 0) {
        useGeometry = false;
        std::copy(a->rect, a->rect + 4, old);
    }
    RecordAnnotChange(a, false);
    const bool sameSize = box[2] - box[0] == old[2] - old[0] && box[3] - box[1] == old[3] - old[1];
    if (useGeometry) {
        a->fitToRect(d, box[0], box[1], box[2], box[3]);
        RefreshAppearance(a, obj, kKeepRect);
    } else if (!sameSize || a->hasShapeGeometry(d) > 0) {
        a->setRect(d, box[0], box[1], box[2], box[3]);
        RefreshAppearance(a, obj, kKeepRect);
    } else {
        // The same size elsewhere: the appearance is drawn at the new place.
        const double dx = box[0] - old[0], dy = box[1] - old[1];
        a->setRect(d, a->rect[0] + dx, a->rect[1] + dy, a->rect[2] + dx, a->rect[3] + dy);
    }
    RecordAnnotChange(a, false);
    return 1;
}

int PageAnnotEditor::MoveAnnot(int index, double dx, double dy) {
    if (!tavro::AllFinite({dx, dy})) return 0;
    return EditAnnot(index, -1, [&](PageAnnotation *a, PDFDict *d) {
        RecordAnnotChange(a, false);
        const int moved = a->translate(d, dx, dy);
        if (a->hasShapeGeometry(d) > 0) RefreshAppearance(a, GetEditableDict(a, false), kKeepRect);
        RecordAnnotChange(a, false);
        return moved;
    });
}

int PageAnnotEditor::HasPointGeometry(int index) {
    return ReadAnnot(index, [](PageAnnotation *a, PDFDict *d) { return a->hasShapeGeometry(d); });
}

int PageAnnotEditor::GetPoints(int index, int capacity, double *out) {
    return ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) {
        const int pairs = a->getGeometryPoints(d, 0, nullptr);
        if (pairs <= 0) return 0;
        std::vector<double> all(size_t(pairs) * 2);
        a->getGeometryPoints(d, 0, all.data());
        if (out && capacity > 0) std::copy_n(all.begin(), std::min<size_t>(size_t(capacity), all.size()), out);
        return int(all.size());
    });
}

int PageAnnotEditor::SetPoints(int index, const double *points, int pointCount, bool replace) {
    if (!points || pointCount <= 0) return 0;
    for (int i = 0; i < pointCount * 2; ++i)
        if (!std::isfinite(points[i])) return 0;
    return EditAnnot(index, -1, [&](PageAnnotation *a, PDFDict *d) {
        const int set = a->setGeometryPoints(d, points, pointCount, replace);
        if (set > 0) RefreshAppearance(a, GetEditableDict(a, false), kFitContent);
        return set > 0 ? set : 1;
    });
}

// --- texts and values

int PageAnnotEditor::SetStringValue(int index, const char *key, DynStringPtr value) {
    if (!key) return 0;
    return EditAnnot(index, -1, [&](PageAnnotation *, PDFDict *d) {
        d->remove(key);
        if (value && value->getLength() > 0) {
            PDFValue v;
            d->set(key, *v.initString(value.release()));
        }
        return 1;
    });
}

int PageAnnotEditor::SetTextValue(int index, const char *key, const std::u16string &text) {
    return SetStringValue(index, key, DynStringPtr(TextString(text)));
}

int PageAnnotEditor::SetAuthor(int index, const std::u16string &text) { return SetTextValue(index, "T", text); }

int PageAnnotEditor::SetSubject(int index, const std::u16string &text) { return SetTextValue(index, "Subj", text); }

int PageAnnotEditor::SetName(int index, const std::string &name) {
    return SetStringValue(index, "NM", DynStringPtr(DynString::fromBytes(name.data(), int(name.size()))));
}

int PageAnnotEditor::SetContents(int index, const std::u16string &text) {
    PageAnnotation *a = GetAnnot(index);
    return EditAnnot(index, a && a->isSubtype("FreeText") ? kFitContent : -1,
                     [&](PageAnnotation *, PDFDict *d) { return SetAnnotContents(d, TextString(text)); });
}

int PageAnnotEditor::SetOverlayText(int index, const std::u16string &text) {
    PageAnnotation *a = GetAnnot(index);
    return EditAnnot(index, a && a->isSubtype("Redact") ? kFitContent : -1,
                     [&](PageAnnotation *, PDFDict *d) { return SetAnnotOverlayText(d, TextString(text)); });
}

int PageAnnotEditor::SetRepeat(int index, bool repeat) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || GetBoolValue(index, "Repeat") == (repeat ? 1 : 0)) return 0;
    return EditAnnot(index, a->isSubtype("Redact") ? kFitContent : -1, [&](PageAnnotation *, PDFDict *d) {
        d->set("Repeat", tavro::BoolValue(repeat));
        return 1;
    });
}

DynStringPtr PageAnnotEditor::GetStringValue(int index, const char *key) {
    DynStringPtr out;
    if (!key) return out;
    ReadAnnot(index, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue v;
        if (d->getResolved(key, &v)->isString()) out.reset(DynString::fromCopy(v->getString()));
        return 1;
    });
    return out;
}

int PageAnnotEditor::RemoveRichContents(int index) {
    ScopedValue has;
    const bool had = ReadAnnot(index, [](PageAnnotation *, PDFDict *d) { return d->hasKey("RC") ? 1 : 0; });
    if (!had) return 0;
    return EditAnnot(index, -1, [](PageAnnotation *, PDFDict *d) {
        d->remove("RC");
        return 1;
    });
}

DynStringPtr PageAnnotEditor::GetNameValue(int index, const char *key) {
    DynStringPtr out;
    if (!key) return out;
    ReadAnnot(index, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue v;
        if (d->getResolved(key, &v)->isName()) out.reset(DynString::fromCStr(v->getName()));
        return 1;
    });
    return out;
}

int PageAnnotEditor::SetNameValue(int index, const char *key, const char *name) {
    if (!key) return 0;
    const bool empty = !name || !*name;
    PageAnnotation *a = GetAnnot(index);
    if (!a) return 0;
    const bool note = a->isSubtype("Text"), attachment = a->isSubtype("FileAttachment");
    if (std::strcmp(key, "Name") == 0 && (note || attachment)) {
        return EditAnnot(index, -1, [&](PageAnnotation *annot, PDFDict *d) {
            const char *icon = empty ? (note ? kNoteIcon : kAttachmentIcon) : name;
            RecordAnnotChange(annot, false);
            d->remove("Name");
            if (!empty) d->set("Name", tavro::NameValue(name));
            // An icon the program draws itself keeps its box.
            if (!(attachment && !empty && std::strstr(name, "TAVRO_"))) {
                const AnnotIconSpec *spec = PageAnnotation::findIconSpec(icon);
                const double w = spec->x2 - spec->x1, h = spec->y2 - spec->y1;
                const double x0 = annot->rect[0], y1 = annot->rect[3];
                annot->setRect(d, x0, y1 - h, x0 + w, y1);
            }
            XPDObjBase *obj = GetEditableDict(annot, false);
            RefreshAppearance(annot, obj, kFitContent);
            RecordAnnotChange(annot, false);
            return 1;
        });
    }
    return EditAnnot(index, -1, [&](PageAnnotation *annot, PDFDict *d) {
        d->remove(key);
        if (!empty) d->set(key, tavro::NameValue(name));
        if (!empty && std::strcmp(key, "Name") == 0 && annot->isSubtype("Stamp") &&
            std::strncmp(name, "Tavro_", 6) == 0 && std::strcmp(name, "Tavro_Image_Stamp") != 0) {
            if (!d->hasKey("MK")) {
                PDFValue mk;
                d->set("MK", *mk.initDict(m_document->getXRef()));
            }
            if (std::strcmp(name, "Tavro_Link_Background") == 0) annot->flags |= kOverlayKind;
        }
        return 1;
    });
}

int PageAnnotEditor::GetIntValue(int index, const char *key, int defaultValue) {
    int value = defaultValue;
    if (!key) return value;
    ReadAnnot(index, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue v;
        if (d->getResolved(key, &v)->isInt()) value = v->getInt();
        return 1;
    });
    return value;
}

int PageAnnotEditor::GetBoolValue(int index, const char *key) {
    int value = -1;
    if (!key) return value;
    ReadAnnot(index, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue v;
        if (d->getResolved(key, &v)->isBool()) value = v->getBool() ? 1 : 0;
        return 1;
    });
    return value;
}

int PageAnnotEditor::SetBoolValue(int index, const char *key, bool value) {
    if (!key || GetBoolValue(index, key) == (value ? 1 : 0)) return 0;
    return EditAnnot(index, -1, [&](PageAnnotation *, PDFDict *d) {
        d->set(key, tavro::BoolValue(value));
        return 1;
    });
}

int PageAnnotEditor::GetRefValue(int index, const char *key) {
    if (!key) return 0;
    return ReadAnnot(index, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue v;
        d->getRaw(key, &v);
        return v->isReference() ? v->getRefNum() : 0;
    });
}

// --- colours, opacity, border

bool PageAnnotEditor::GetColor(int index, double *r, double *g, double *b) {
    return ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) { return a->getStrokeColor(d, r, g, b) ? 1 : 0; });
}

int PageAnnotEditor::SetColor(int index, double r, double g, double b) {
    if (!tavro::AllFinite({r, g, b})) return 0;
    return EditAnnot(index, kKeepRect, [&](PageAnnotation *a, PDFDict *d) { return a->setStrokeColor(d, r, g, b); });
}

bool PageAnnotEditor::GetFillColor(int index, double *r, double *g, double *b) {
    return ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) { return a->getFillColor(d, r, g, b) ? 1 : 0; });
}

int PageAnnotEditor::SetFillColor(int index, double r, double g, double b) {
    if (!tavro::AllFinite({r, g, b})) return 0;
    return EditAnnot(index, kKeepRect, [&](PageAnnotation *a, PDFDict *d) { return a->setFillColor(d, r, g, b); });
}

bool PageAnnotEditor::GetTextColor(int index, double *r, double *g, double *b) {
    return ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) { return a->getFontColor(d, r, g, b) ? 1 : 0; });
}

int PageAnnotEditor::SetTextColor(int index, double r, double g, double b) {
    if (!tavro::AllFinite({r, g, b})) return 0;
    return EditAnnot(index, kKeepRect, [&](PageAnnotation *a, PDFDict *d) { return a->setFontColor(d, r, g, b); });
}

bool PageAnnotEditor::GetInteriorColor(int index, double *r, double *g, double *b) {
    return ReadAnnot(index, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue ic;
        d->getResolved("IC", &ic);
        return ReadColorArray(&ic.get(), r, g, b) > 0 ? 1 : 0;
    });
}

int PageAnnotEditor::SetInteriorColor(int index, double r, double g, double b) {
    if (!tavro::AllFinite({r, g, b})) return 0;
    return EditAnnot(index, kKeepRect, [&](PageAnnotation *, PDFDict *d) {
        if (r >= 0 && g >= 0 && b >= 0) {
            const double rgb[3] = {r, g, b};
            d->set("IC", tavro::MakeRealArray(d->getXRef(), rgb, 3));
        } else {
            d->remove("IC");
        }
        return 1;
    });
}

double PageAnnotEditor::GetOpacity(int index) {
    double opacity = 0;
    ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) {
        opacity = a->getOpacity(d);
        return 1;
    });
    return opacity;
}

int PageAnnotEditor::SetOpacity(int index, double opacity) {
    if (!tavro::AllFinite({opacity})) return 0;
    opacity = std::clamp(opacity, 0.0, 1.0);
    return EditAnnot(index, -1, [&](PageAnnotation *a, PDFDict *d) {
        XPDObjBase *obj = GetEditableDict(a, false);
        if (!(a->flags & AnnotToggleLayer)) {
            d->set("CA", tavro::RealValue(opacity));
            RefreshAppearance(a, obj, kKeepRect);
            return 1;
        }
        const double old = a->getOpacity(d);
        d->set("CA", tavro::RealValue(opacity));
        if ((old > 0) == (opacity > 0)) return 1;
        // Two prepared states: N follows the opacity.
        ScopedValue ap, n, n0, n1;
        d->getResolved("AP", &ap);
        if (ap->isDict()) {
            ap->getDict()->getRaw("N", &n);
            ap->getDict()->getRaw("N0", &n0);
            ap->getDict()->getRaw("N1", &n1);
        }
        const PDFValue &expected = old > 0 ? n1.get() : n0.get();
        if (n->isReference() && n0->isReference() && n1->isReference() && n->getRefNum() == expected.getRefNum()) {
            const PDFValue &next = opacity > 0 ? n1.get() : n0.get();
            PDFValue apCopy = tavro::CopyOrNewDict(d->getXRef(), ap.get()), link, held;
            apCopy.getDict()->set("N", *next.copyTo(&link));
            d->set("AP", apCopy);
            next.copyTo(&held);
            {
                tavro::XRefLockHolder hold(a->xref);
                a->dropAppearanceForm();
                a->appearance.clear();
                a->appearance = held;
            }
            RecordAnnotChange(a, false);
        } else {
            RefreshAppearance(a, obj, kKeepRect);
        }
        return 1;
    });
}

int PageAnnotEditor::GetBorderStyle(int index) const {
    PageAnnotation *a = GetAnnot(index);
    return a && a->border ? a->border->style + 1 : 0;
}

double PageAnnotEditor::GetBorderWidth(int index) const {
    PageAnnotation *a = GetAnnot(index);
    return a && a->border ? a->border->width : 0;
}

int PageAnnotEditor::GetBorderDash(int index, double *out, int capacity) const {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !a->border) return 0;
    if (out && capacity > 0) std::copy_n(a->border->dashes, std::min(capacity, a->border->dashCount), out);
    return a->border->dashCount;
}

int PageAnnotEditor::SetBorder(int index, int style, const double *dashes, int dashCount, double width) {
    if (!tavro::AllFinite({width})) return 0;
    for (int i = 0; dashes && i < dashCount; ++i)
        if (!std::isfinite(dashes[i]) || dashes[i] < 0) return 0;
    return EditAnnot(index, kKeepRect,
                     [&](PageAnnotation *a, PDFDict *d) { return a->setBorder(d, style, dashes, dashCount, width); });
}

DynStringPtr PageAnnotEditor::GetLineEndings(int index, int which) {
    DynStringPtr out;
    ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) {
        out.reset(a->getLineEnding(d, which == 1));
        return 1;
    });
    return out;
}

int PageAnnotEditor::SetLineEndings(int index, const char *start, const char *end) {
    return EditAnnot(index, kKeepRect, [&](PageAnnotation *a, PDFDict *d) { return a->setLineEndings(d, start, end); });
}

// --- text style

// The content flag of a style change: a typewriter fits its box to the text.
int PageAnnotEditor::StyleRefresh(int index) {
    return ReadAnnot(index, [](PageAnnotation *a, PDFDict *d) {
        return a->isSubtype("FreeText") && IsTypewriter(d) ? kFitContent : kKeepRect;
    });
}

DynStringPtr PageAnnotEditor::GetFontName(int index) {
    DynStringPtr out;
    ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) {
        out.reset(a->getFontName(d));
        return 1;
    });
    return out;
}

int PageAnnotEditor::SetFontName(int index, const char *name) {
    if (!name || !*name) return 0;
    return EditAnnot(index, StyleRefresh(index),
                     [&](PageAnnotation *a, PDFDict *d) { return a->setFontName(d, name); });
}

namespace {
struct Decoration {
    bool underline = false, strike = false;
};
Decoration ReadDecoration(PageAnnotation *a, PDFDict *d) {
    Decoration out;
    DynStringPtr text(a->getTextDecoration(d));
    if (!text) return out;
    const std::string_view v = text->view();
    out.underline = v.find("underline") != std::string_view::npos || v.find("word") != std::string_view::npos;
    out.strike = v.find("line-through") != std::string_view::npos;
    return out;
}
}  // namespace

int PageAnnotEditor::IsUnderlined(int index) {
    return ReadAnnot(index, [](PageAnnotation *a, PDFDict *d) { return ReadDecoration(a, d).underline ? 1 : 0; });
}

int PageAnnotEditor::IsStrikeThrough(int index) {
    return ReadAnnot(index, [](PageAnnotation *a, PDFDict *d) { return ReadDecoration(a, d).strike ? 1 : 0; });
}

int PageAnnotEditor::SetTextDecorationPart(int index, bool underline, bool on) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !a->isSubtype("FreeText")) return 0;
    return EditAnnot(index, StyleRefresh(index), [&](PageAnnotation *annot, PDFDict *d) {
        Decoration now = ReadDecoration(annot, d);
        (underline ? now.underline : now.strike) = on;
        std::string value;
        if (now.underline) value = "underline";
        if (now.strike) value += value.empty() ? "line-through" : " line-through";
        return annot->setTextDecoration(d, value.empty() ? nullptr : value.c_str());
    });
}

int PageAnnotEditor::SetUnderline(int index, bool on) { return SetTextDecorationPart(index, true, on); }

int PageAnnotEditor::SetStrikeThrough(int index, bool on) { return SetTextDecorationPart(index, false, on); }

double PageAnnotEditor::GetFontSize(int index) {
    double size = 0;
    ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) {
        size = a->getFontSize(d);
        return 1;
    });
    return size;
}

int PageAnnotEditor::SetFontSize(int index, double size) {
    if (!tavro::AllFinite({size}) || size < 0) return 0;
    return EditAnnot(index, StyleRefresh(index),
                     [&](PageAnnotation *a, PDFDict *d) { return a->setFontSize(d, size); });
}

double PageAnnotEditor::GetLineHeight(int index) {
    double height = 0;
    ReadAnnot(index, [&](PageAnnotation *a, PDFDict *d) {
        height = a->getLineHeight(d);
        return 1;
    });
    return height;
}

int PageAnnotEditor::SetLineHeight(int index, double height) {
    if (!tavro::AllFinite({height}) || height < 0) return 0;
    return EditAnnot(index, StyleRefresh(index),
                     [&](PageAnnotation *a, PDFDict *d) { return a->setLineHeight(d, height); });
}

int PageAnnotEditor::GetAlignment(int index) {
    return ReadAnnot(index, [](PageAnnotation *a, PDFDict *d) { return a->getQuadding(d); });
}

int PageAnnotEditor::SetAlignment(int index, int quadding) {
    return EditAnnot(index, kKeepRect, [&](PageAnnotation *a, PDFDict *d) { return a->setQuadding(d, quadding); });
}

int PageAnnotEditor::GetRotation(int index) {
    PageAnnotation *a = GetAnnot(index);
    if (!a) return 0;
    const int page = PageRotation(a->pageNumber);
    return ReadAnnot(index,
                     [&](PageAnnotation *annot, PDFDict *d) { return AgainstPage(page, annot->getRotation(d)); });
}

int PageAnnotEditor::SetRotation(int index, int degrees) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !(a->isSubtype("FreeText") || a->isSubtype("Stamp") || a->isSubtype("Widget"))) return 0;
    const int stored = AgainstPage(PageRotation(a->pageNumber), degrees);
    return EditAnnot(index, kKeepRect,
                     [&](PageAnnotation *annot, PDFDict *d) { return annot->setRotation(d, stored); });
}

int PageAnnotEditor::SetIconCaptionPosition(int index) {
    const int tp = ReadAnnot(index, [](PageAnnotation *, PDFDict *d) {
        ScopedValue mk, v;
        d->getResolved("MK", &mk);
        if (mk->isDict()) mk->getDict()->getResolved("TP", &v);
        return v->isInt() ? v->getInt() : -1;
    });
    if (tp == kIconOnly) return 1;
    return EditAnnot(index, kFitContent, [&](PageAnnotation *, PDFDict *d) {
        ScopedValue mk;
        d->getResolved("MK", &mk);
        PDFValue copy = tavro::CopyOrNewDict(d->getXRef(), mk.get());
        copy.getDict()->set("TP", tavro::IntValue(kIconOnly));
        d->set("MK", copy);
        return 1;
    });
}
