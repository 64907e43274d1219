#pragma once
// Reading and changing one annotation dictionary of the selected page for
// the model loader and writer. Reading goes through the engine's summary
// and accessors of the fetched dictionary; changes go into the writer's
// editable copy and, when committed, refresh the engine's summary, have
// the editing service build the appearance again and record the changed
// area: a model's many entries make one build, where each of the service's
// setters builds on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "core/PDFValue.h"

class PageAnnotEditor;
class PageAnnotation;
class XPDObjBase;

namespace tavro {

// A Windows colour value (red in the low byte) of three components in
// 0..1, each rounded to the nearest byte.
uint32_t ColorFromComponents(double r, double g, double b);
// The components of a colour value: byte / 255.
void ComponentsOfColor(uint32_t color, double *rgb);
// Percent from an opacity in 0..1, rounded to nearest.
int OpacityPercent(double opacity);

// The dictionary of the annotation at index as the document reads it now
// (pending edits included). The caller has selected the page.
class AnnotEntries {
public:
    AnnotEntries(PageAnnotEditor &editor, int index);
    ~AnnotEntries();
    AnnotEntries(const AnnotEntries &) = delete;
    AnnotEntries &operator=(const AnnotEntries &) = delete;

    bool ok() const { return m_annot && m_dict.isDict(); }
    PageAnnotation *annot() const { return m_annot; }
    const PDFDict *dict() const { return m_dict.isDict() ? m_dict.getDict() : nullptr; }
    int objNum() const;

    // The name's text; empty when absent or not a name.
    std::string Name(const char *key) const;
    // A text string decoded (a name as its bytes); empty when neither.
    std::u16string Text(const char *key) const;
    bool HasString(const char *key) const;
    // Undecoded string bytes; empty when not a string.
    std::string Bytes(const char *key) const;
    int Int(const char *key, int dflt) const;
    double Number(const char *key, double dflt) const;
    // Only the PDF boolean true counts.
    bool IsTrue(const char *key) const;
    // The referenced object's number, 0 when the entry is no reference.
    int RefNum(const char *key) const;
    // C (or IC when fill) as a colour value; false when absent or empty.
    bool Color(bool fill, uint32_t *out) const;
    double Opacity() const;
    // The annotation's rectangle, normalised.
    void Rect(double *out) const;
    // The geometry bounds (falls back to the rectangle).
    void GeometryBounds(double *out) const;
    // Points of a stroke (or the quadrilaterals, line, vertices) as pairs.
    std::vector<double> Points(int stroke) const;
    int StrokeCount() const;

private:
    PageAnnotEditor &m_editor;
    PageAnnotation *m_annot = nullptr;
    PDFValue m_dict;
};

// Changes of one annotation on the selected page, written when committed.
class AnnotDictEdit {
public:
    AnnotDictEdit(PageAnnotEditor &editor, int index);
    ~AnnotDictEdit();
    AnnotDictEdit(const AnnotDictEdit &) = delete;
    AnnotDictEdit &operator=(const AnnotDictEdit &) = delete;

    bool ok() const { return m_dict != nullptr; }
    PDFDict *dict() const { return m_dict; }
    PageAnnotation *annot() const { return m_annot; }

    void Remove(const char *key);
    void SetName(const char *key, const std::string &name);
    void SetText(const char *key, const std::u16string &text);  // empty removes
    void SetBytes(const char *key, const std::string &bytes);
    void SetInt(const char *key, int value);
    void SetNumber(const char *key, double value);
    void SetBool(const char *key, bool value);
    void SetRef(const char *key, int objNum);
    // -1 removes the entry.
    void SetColor(const char *key, int64_t color);
    void SetNumbers(const char *key, const std::vector<double> &values);
    // The geometry of the kind (quadrilaterals, line, vertices, strokes, or
    // a box's two corners); replace false appends a stroke.
    void SetPoints(const std::vector<double> &pairs, bool replace);
    void SetRect(double x1, double y1, double x2, double y2);

    // Refreshes the engine's summary, builds the appearance again (when
    // asked and the kind has one made here) and records the changed area;
    // the annotation's object number, 0 when nothing could be written.
    int Commit(bool appearance = true);

private:
    PageAnnotEditor &m_editor;
    PageAnnotation *m_annot = nullptr;
    XPDObjBase *m_object = nullptr;
    PDFDict *m_dict = nullptr;
    bool m_committed = false;
};

// A new annotation of subtype on the selected page, at the end of its
// Annots: Type, Subtype, Rect, F 4 (print), P and the date entries; the
// default author as T. Its index in the page list, -1 on failure.
int CreateAnnotOnPage(PageAnnotEditor &editor, const char *subtype, const double *rect);

}  // namespace tavro
