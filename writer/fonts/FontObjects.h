#pragma once
// Small builders for the PDF objects of written fonts: dictionaries filled
// in a fixed entry order, new writer objects and placeholders, and the
// font descriptors shared by the simple and composite fonts.
#include <cstdint>

#include "core/PDFValue.h"

class CDocUpdateEditor;
class CEmbedFont;
class XPDObj;
class XRefTable;
struct FT_FaceRec_;

namespace tavro {

// A dictionary built entry by entry; take() hands it over.
class FontDict {
public:
    explicit FontDict(CDocUpdateEditor *editor);
    explicit FontDict(XRefTable *xref);
    ~FontDict() { value.clear(); }
    FontDict(const FontDict &) = delete;
    FontDict &operator=(const FontDict &) = delete;

    FontDict &name(const char *key, const char *v);
    FontDict &integer(const char *key, int32_t v);
    FontDict &real(const char *key, double v);
    FontDict &string(const char *key, const char *v);
    // Takes over the value.
    FontDict &set(const char *key, PDFValue v);
    PDFValue take() {
        PDFValue v = value;
        value.initNone();
        return v;
    }

private:
    PDFValue value;
};

// A new writer object holding value (taken over), as an xpdobj value.
PDFValue NewWriterObject(CDocUpdateEditor *editor, PDFValue value);
// The writer object a reference or xpdobj value names, made editable;
// null for other values.
XPDObj *WriterObjectOf(CDocUpdateEditor *editor, const PDFValue &raw);
// A resource-dictionary entry for a font object (a reference is copied).
PDFValue FontReference(const PDFValue &fontObject);

// The descriptor flags of a face.
int32_t DescriptorFlags(FT_FaceRec_ *face);
// The descriptor of a simple TrueType font, a new writer object;
// missingWidth receives the MissingWidth written.
PDFValue SimpleFontDescriptor(CDocUpdateEditor *editor, CEmbedFont *font, int *missingWidth);
// The descriptor of a composite font; embedded adds the CIDSet and
// FontFile2 placeholders.
PDFValue CompositeFontDescriptor(CDocUpdateEditor *editor, CEmbedFont *font, bool embedded);

}  // namespace tavro
