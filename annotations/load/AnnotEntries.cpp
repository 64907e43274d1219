#include "annotations/load/AnnotEntries.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "core/DynString.h"
#include "core/PDFDate.h"
#include "core/PendingEdits.h"
#include "core/TextString.h"
#include "core/XPDObjBase.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "writer/update/UpdateAppearanceEditor.h"

namespace tavro {

namespace {

constexpr double kByteMax = 255.0;
constexpr double kPercent = 100.0;
constexpr int kRectValues = 4;
// Points one annotation's geometry may bring (QuadPoints, InkList strokes).
constexpr int kMaxPoints = 1 << 20;

uint8_t ComponentByte(double c) {
    if (!std::isfinite(c)) return 0;
    return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * kByteMax));
}

// The kinds whose plain colour is C (others keep it in MK, DA or OC).
bool ColorIsC(const PageAnnotation *a) {
    for (const char *n : {"FreeText", "Screen", "Stamp", "Widget", "FileAttachment", "Sound", "Redact", "Blind"})
        if (a->isSubtype(n)) return false;
    return true;
}

}  // namespace

uint32_t ColorFromComponents(double r, double g, double b) {
    return uint32_t(ComponentByte(r)) | uint32_t(ComponentByte(g)) << 8 | uint32_t(ComponentByte(b)) << 16;
}

void ComponentsOfColor(uint32_t color, double *rgb) {
    for (int i = 0; i < 3; ++i) rgb[i] = double((color >> (8 * i)) & 0xFF) / kByteMax;
}

int OpacityPercent(double opacity) {
    if (!std::isfinite(opacity)) return 100;
    return int(std::lround(std::clamp(opacity, 0.0, 1.0) * kPercent));
}

// --- reading

AnnotEntries::AnnotEntries(PageAnnotEditor &editor, int index) : m_editor(editor), m_annot(editor.GetAnnot(index)) {
    m_dict.initNull();
    if (!m_annot || !editor.document()) return;
    DocumentLock lock(*editor.document());
    if (!FetchDict(editor.document(), m_annot, &m_dict)) m_dict.clear();
}

AnnotEntries::~AnnotEntries() { m_dict.clear(); }

int AnnotEntries::objNum() const { return m_annot ? m_annot->ref.num : 0; }

std::string AnnotEntries::Name(const char *key) const { return ok() ? DictName(dict(), key) : std::string(); }

std::u16string AnnotEntries::Text(const char *key) const {
    if (!ok()) return {};
    ScopedValue v;
    dict()->getResolved(key, &v);
    if (v->isString()) return DecodeTextString(v->getString());
    if (v->isName()) {
        const std::string name = v->getName();
        return std::u16string(name.begin(), name.end());
    }
    return {};
}

bool AnnotEntries::HasString(const char *key) const {
    if (!ok()) return false;
    ScopedValue v;
    return dict()->getResolved(key, &v)->isString();
}

std::string AnnotEntries::Bytes(const char *key) const {
    if (!ok()) return {};
    ScopedValue v;
    dict()->getResolved(key, &v);
    return v->isString() ? std::string(v->getString()->view()) : std::string();
}

int AnnotEntries::Int(const char *key, int dflt) const {
    if (!ok()) return dflt;
    ScopedValue v;
    dict()->getResolved(key, &v);
    if (v->isInt()) return v->getInt();
    if (v->isReal() && std::isfinite(v->getReal()) && std::fabs(v->getReal()) < double(INT_MAX))
        return int(v->getReal());
    return dflt;
}

double AnnotEntries::Number(const char *key, double dflt) const {
    if (!ok()) return dflt;
    ScopedValue v;
    dict()->getResolved(key, &v);
    return v->isNumber() && std::isfinite(v->getNum()) ? v->getNum() : dflt;
}

bool AnnotEntries::IsTrue(const char *key) const {
    if (!ok()) return false;
    ScopedValue v;
    dict()->getResolved(key, &v);
    return v->isBool() && v->getBool();
}

int AnnotEntries::RefNum(const char *key) const {
    if (!ok()) return 0;
    ScopedValue v;
    dict()->getRaw(key, &v);
    return v->isReference() ? v->getRefNum() : 0;
}

bool AnnotEntries::Color(bool fill, uint32_t *out) const {
    if (!ok()) return false;
    double r = 0, g = 0, b = 0;
    const bool has = fill ? m_annot->getFillColor(dict(), &r, &g, &b) : m_annot->getStrokeColor(dict(), &r, &g, &b);
    if (has) *out = ColorFromComponents(r, g, b);
    return has;
}

double AnnotEntries::Opacity() const { return ok() ? m_annot->getOpacity(dict()) : 1.0; }

void AnnotEntries::Rect(double *out) const {
    const double *r = m_annot ? m_annot->rect : nullptr;
    if (!r) {
        std::fill(out, out + kRectValues, 0.0);
        return;
    }
    out[0] = std::min(r[0], r[2]);
    out[1] = std::min(r[1], r[3]);
    out[2] = std::max(r[0], r[2]);
    out[3] = std::max(r[1], r[3]);
}

void AnnotEntries::GeometryBounds(double *out) const {
    Rect(out);
    if (!ok()) return;
    double b[4];
    if (m_annot->getGeometryBounds(dict(), &b[0], &b[1], &b[2], &b[3]) &&
        std::all_of(b, b + 4, [](double v) { return std::isfinite(v); }))
        std::copy(b, b + kRectValues, out);
}

std::vector<double> AnnotEntries::Points(int stroke) const {
    if (!ok()) return {};
    const int n = m_annot->getGeometryPoints(dict(), stroke, nullptr);
    if (n <= 0 || n > kMaxPoints) return {};
    std::vector<double> pts(size_t(n) * 2);
    m_annot->getGeometryPoints(dict(), stroke, pts.data());
    return pts;
}

int AnnotEntries::StrokeCount() const { return ok() ? m_annot->hasShapeGeometry(dict()) : 0; }

// --- changing

AnnotDictEdit::AnnotDictEdit(PageAnnotEditor &editor, int index) : m_editor(editor), m_annot(editor.GetAnnot(index)) {
    if (!m_annot || !editor.document()) return;
    editor.document()->lock();
    // The area before the change is repainted too.
    editor.RecordAnnotChange(m_annot, false);
    m_object = editor.GetEditableDict(m_annot, false);
    if (m_object && m_object->value.isDict()) {
        m_dict = m_object->value.getDict();
    } else {
        m_object = nullptr;
        editor.document()->unlock();
    }
}

AnnotDictEdit::~AnnotDictEdit() {
    if (!m_dict) return;
    if (!m_committed) Commit(false);
    m_editor.document()->unlock();
}

void AnnotDictEdit::Remove(const char *key) {
    if (m_dict) m_dict->remove(key);
}

void AnnotDictEdit::SetName(const char *key, const std::string &name) {
    if (m_dict) m_dict->set(key, NameValue(name.c_str()));
}

void AnnotDictEdit::SetText(const char *key, const std::u16string &text) {
    if (!m_dict) return;
    if (text.empty()) {
        m_dict->remove(key);
        return;
    }
    PDFValue v;
    m_dict->set(key, *v.initString(MakePDFTextString(text.c_str(), nullptr)));
}

void AnnotDictEdit::SetBytes(const char *key, const std::string &bytes) {
    if (!m_dict) return;
    PDFValue v;
    m_dict->set(key, *v.initString(DynString::fromBytes(bytes.data(), int(bytes.size()))));
}

void AnnotDictEdit::SetInt(const char *key, int value) {
    PDFValue v;
    if (m_dict) m_dict->set(key, *v.initInt(value));
}

void AnnotDictEdit::SetNumber(const char *key, double value) {
    PDFValue v;
    if (m_dict && std::isfinite(value)) m_dict->set(key, *v.initReal(value));
}

void AnnotDictEdit::SetBool(const char *key, bool value) {
    PDFValue v;
    if (m_dict) m_dict->set(key, *v.initBool(value));
}

void AnnotDictEdit::SetRef(const char *key, int objNum) {
    if (!m_dict) return;
    ScopedValue ref;
    m_editor.document()->getXRef()->makeRef(objNum, -1, &ref);
    if (ref->isReference()) m_dict->set(key, ref.release());
}

void AnnotDictEdit::SetColor(const char *key, int64_t color) {
    if (!m_dict) return;
    const bool fill = std::string(key) == "IC";
    double rgb[3] = {-1, -1, -1};
    if (color != -1 && color != int64_t(0xFFFFFFFFu)) ComponentsOfColor(uint32_t(color), rgb);
    if (fill) {
        m_annot->setFillColor(m_dict, rgb[0], rgb[1], rgb[2]);
    } else if (rgb[0] < 0 && ColorIsC(m_annot)) {
        m_dict->remove("C");
    } else {
        m_annot->setStrokeColor(m_dict, rgb[0], rgb[1], rgb[2]);
    }
}

void AnnotDictEdit::SetNumbers(const char *key, const std::vector<double> &values) {
    if (m_dict) m_dict->set(key, MakeRealArray(m_editor.document()->getXRef(), values.data(), int(values.size())));
}

void AnnotDictEdit::SetPoints(const std::vector<double> &pairs, bool replace) {
    if (m_dict) m_annot->setGeometryPoints(m_dict, pairs.data(), int(pairs.size() / 2), replace);
}

void AnnotDictEdit::SetRect(double x1, double y1, double x2, double y2) {
    if (m_dict) m_annot->setRect(m_dict, x1, y1, x2, y2);
}

int AnnotDictEdit::Commit(bool appearance) {
    if (!m_dict || m_committed) return 0;
    m_committed = true;
    // The summary the engine keeps: rectangle, flags and border.
    ScopedValue r;
    m_dict->getResolved("Rect", &r);
    const std::vector<double> box = ReadNumberRun(r.get(), kRectValues);
    if (box.size() >= size_t(kRectValues)) {
        m_annot->rect[0] = std::min(box[0], box[2]);
        m_annot->rect[1] = std::min(box[1], box[3]);
        m_annot->rect[2] = std::max(box[0], box[2]);
        m_annot->rect[3] = std::max(box[1], box[3]);
    }
    ScopedValue f;
    m_dict->getResolved("F", &f);
    const uint32_t pdfFlags = f->isInt() ? uint32_t(f->getInt()) & PageAnnotEditor::kPdfFlagBits : 0;
    m_annot->flags = (m_annot->flags & ~PageAnnotEditor::kPdfFlagBits) | pdfFlags;
    m_annot->readBorder(m_dict, true);
    // The editing service builds and stores the appearance of the kind; it
    // stamps M, which keeps the model's date (or none) instead.
    if (appearance && PageAnnotation::isGeneratedKind(m_annot->getSubtypeName())) {
        ScopedValue modified;
        m_dict->getRaw("M", &modified);
        m_editor.RefreshAppearance(m_annot, m_object, 0);
        if (modified->isString()) {
            m_dict->set("M", modified.release());
        } else {
            m_dict->remove("M");
        }
    }
    m_editor.RecordAnnotChange(m_annot, false);
    return m_annot->ref.num;
}

// --- creating

int CreateAnnotOnPage(PageAnnotEditor &editor, const char *subtype, const double *rect) {
    EngineDocument *doc = editor.document();
    if (!doc || editor.CurrentPage() <= 0) return -1;
    DocumentLock lock(*doc);
    XRefTable *xref = doc->getXRef();
    PDFValue dict;
    dict.initDict(xref);
    // The kind's defaults without colour, texts or fading: the model's
    // entries are written next.
    editor.NewAnnotDict(&dict, xref, subtype, AnnotPrint, {}, {}, editor.DefaultAuthor(), std::min(rect[0], rect[2]),
                        std::min(rect[1], rect[3]), std::max(rect[0], rect[2]), std::max(rect[1], rect[3]), -1, -1, -1,
                        1);
    const int count = editor.GetAnnotCount();
    if (!editor.CreateAnnotOnPage(dict, editor.CurrentPage(), -1)) return -1;
    return editor.GetAnnotCount() > count ? editor.GetAnnotCount() - 1 : -1;
}

}  // namespace tavro
