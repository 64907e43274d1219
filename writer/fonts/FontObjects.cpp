#include "writer/fonts/FontObjects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>
#include <string>

#include "core/DynString.h"
#include "core/XRefTable.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/EmbedFont.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {
namespace {

constexpr int kEm = 1000;
constexpr int kStemV = 60;
constexpr int kDefaultMissingWidth = 500;
constexpr uint16_t kNoOS2Version = 0xFFFF;
constexpr double kFixedOne = 65536.0;

// Descriptor flags of the PDF standard.
enum : int32_t {
    kFixedPitch = 0x1,
    kSerif = 0x2,
    kSymbolic = 0x4,
    kScript = 0x8,
    kNonsymbolic = 0x20,
    kItalic = 0x40,
    kForceBold = 0x40000,
};
// Family classes (high byte of sFamilyClass) and Panose values.
constexpr int kScriptClass = 10;
constexpr int kSymbolicClass = 12;
constexpr int kPanoseMonospaced = 9;

int Scale(FT_Face face, long v) { return face->units_per_EM ? int(v * kEm / face->units_per_EM) : 0; }

const TT_OS2 *OS2Of(FT_Face face) {
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && os2->version != kNoOS2Version ? os2 : nullptr;
}

PDFValue BBoxArray(XRefTable *xref, FT_Face face) {
    PDFValue a;
    a.initArray(xref);
    for (long v : {face->bbox.xMin, face->bbox.yMin, face->bbox.xMax, face->bbox.yMax})
        a.arrayAppend(IntValue(Scale(face, v)));
    return a;
}

// Type, Ascent, Descent and FontFamily, shared by both descriptors.
void DescriptorHead(FontDict &d, FT_Face face) {
    d.name("Type", "FontDescriptor").integer("Ascent", Scale(face, face->ascender));
    d.integer("Descent", Scale(face, face->descender));
    if (face->family_name && *face->family_name) d.string("FontFamily", face->family_name);
}

void DescriptorHeights(FontDict &d, FT_Face face, const TT_OS2 *os2) {
    if (!os2) return;
    if (os2->version >= 2 && os2->sCapHeight) d.integer("CapHeight", Scale(face, os2->sCapHeight));
    if (os2->version >= 2 && os2->sxHeight) d.integer("XHeight", Scale(face, os2->sxHeight));
    if (os2->usWeightClass) d.integer("FontWeight", os2->usWeightClass);
}

void DescriptorAngle(FontDict &d, FT_Face face) {
    const auto *post = static_cast<const TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    if (post) d.real("ItalicAngle", double(post->italicAngle) / kFixedOne);
}

// A new writer object holding null, for a stream written later.
PDFValue Placeholder(CDocUpdateEditor *editor) {
    PDFValue null;
    null.initNull();
    return NewWriterObject(editor, null);
}

}  // namespace

FontDict::FontDict(CDocUpdateEditor *editor) { value.initDict(editor ? editor->xref() : nullptr); }
FontDict::FontDict(XRefTable *xref) { value.initDict(xref); }

FontDict &FontDict::name(const char *key, const char *v) {
    value.getDict()->set(key, NameValue(v));
    return *this;
}
FontDict &FontDict::integer(const char *key, int32_t v) {
    value.getDict()->set(key, IntValue(v));
    return *this;
}
FontDict &FontDict::real(const char *key, double v) {
    PDFValue r;
    if (v == double(int32_t(v)))
        r.initInt(int32_t(v));
    else
        r.initReal(v);
    value.getDict()->set(key, r);
    return *this;
}
FontDict &FontDict::string(const char *key, const char *v) {
    value.getDict()->set(key, StringValue(v, int(strlen(v))));
    return *this;
}
FontDict &FontDict::set(const char *key, PDFValue v) {
    value.getDict()->set(key, v);
    return *this;
}

PDFValue NewWriterObject(CDocUpdateEditor *editor, PDFValue value) {
    XPDObj *obj = editor->GetWriter()->NewObject();
    obj->SetValue(value);
    PDFValue ref;
    ref.initXPDObj(obj);
    return ref;
}

XPDObj *WriterObjectOf(CDocUpdateEditor *editor, const PDFValue &raw) {
    if (!raw.isReference() || !editor || !editor->GetWriter()) return nullptr;
    if (raw.isXPDObj()) return static_cast<XPDObj *>(raw.getXPDObj());
    return editor->GetWriter()->GetObject(raw);
}

PDFValue FontReference(const PDFValue &fontObject) {
    PDFValue v;
    fontObject.copyTo(&v);
    return v;
}

int32_t DescriptorFlags(FT_Face face) {
    int32_t flags = 0;
    if (FT_IS_FIXED_WIDTH(face)) flags |= kFixedPitch;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC) flags |= kItalic;
    if (face->style_flags & FT_STYLE_FLAG_BOLD) flags |= kForceBold;
    if (const TT_OS2 *os2 = OS2Of(face)) {
        const int cls = (os2->sFamilyClass >> 8) & 0xFF;
        if ((cls >= 1 && cls <= 5) || cls == 7 || cls == 9) flags |= kSerif;
        if (cls == kScriptClass) flags |= kScript;
        if (cls == kSymbolicClass)
            flags |= kSymbolic;
        else
            flags |= kNonsymbolic;
        // Panose bytes: family, serif style, weight, proportion, ...
        if (os2->panose[3] == kPanoseMonospaced) flags |= kFixedPitch;
        const int serifStyle = os2->panose[1];
        if (serifStyle == 11 || serifStyle == 12 || serifStyle == 13 || serifStyle == 15)
            flags &= ~kSerif;
        else
            flags |= kSerif;
    }
    return flags;
}

PDFValue SimpleFontDescriptor(CDocUpdateEditor *editor, CEmbedFont *font, int *missingWidth) {
    FT_Face face = font->getFace();
    FontDict d(editor);
    *missingWidth = kDefaultMissingWidth;
    if (face) {
        DescriptorHead(d, face);
        const TT_OS2 *os2 = OS2Of(face);
        DescriptorHeights(d, face, os2);
        if (os2 && os2->xAvgCharWidth > 0) {
            *missingWidth = Scale(face, os2->xAvgCharWidth);
            d.integer("AvgWidth", *missingWidth);
        }
        d.integer("MissingWidth", *missingWidth).integer("Flags", DescriptorFlags(face));
        DescriptorAngle(d, face);
        d.integer("StemV", kStemV).set("FontBBox", BBoxArray(editor->xref(), face));
    } else {
        d.name("Type", "FontDescriptor").integer("MissingWidth", *missingWidth).integer("StemV", kStemV);
    }
    d.name("FontName", font->GetBaseFontName().c_str());
    return NewWriterObject(editor, d.take());
}

PDFValue CompositeFontDescriptor(CDocUpdateEditor *editor, CEmbedFont *font, bool embedded) {
    FT_Face face = font->getFace();
    FontDict d(editor);
    if (face) {
        DescriptorHead(d, face);
        DescriptorHeights(d, face, OS2Of(face));
        d.integer("Flags", DescriptorFlags(face));
        DescriptorAngle(d, face);
        d.integer("StemV", kStemV).name("FontStretch", "Normal").set("FontBBox", BBoxArray(editor->xref(), face));
    } else {
        d.name("Type", "FontDescriptor").integer("StemV", kStemV);
    }
    d.name("FontName", font->GetBaseFontName().c_str());
    if (embedded) {
        d.set("CIDSet", Placeholder(editor));
        d.set("FontFile2", Placeholder(editor));
    }
    return NewWriterObject(editor, d.take());
}

}  // namespace tavro
