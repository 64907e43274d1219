// The fonts of written text in the interactive form's default resources:
// where later edits of the same document find them again.
#include <cstring>
#include <string>

#include "content/font/BuiltinFontTables.h"
#include "content/font/FontNameTables.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/EmbedFont.h"
#include "writer/fonts/FontObjects.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;
using tavro::StringValue;

namespace {

constexpr const char *kDefaultFormDA = "/Helv 0 Tf 0 g ";
constexpr const char *kHelvName = "Helv";
constexpr int kHelveticaIndex = 4;
// Length of a subset tag with its "+".
constexpr int kSubsetTagLength = 7;

// Catalog AcroForm DR, resolved, or none.
PDFValue FormDR(CDocUpdateEditor *editor) {
    PDFValue none;
    XRefTable *x = editor ? editor->xref() : nullptr;
    if (!x) return none;
    ScopedValue catalog, form;
    const ObjRef root = x->getRoot();
    x->fetch(root.num, root.gen, &catalog);
    if (!catalog->isDict()) return none;
    catalog->dictGetResolved("AcroForm", &form);
    if (!form->isDict()) return none;
    PDFValue dr;
    form->dictGetResolved("DR", &dr);
    return dr;
}

// The raw entry key of DR's sub-dictionary sub.
PDFValue DRRawEntry(CDocUpdateEditor *editor, const char *sub, const char *key) {
    PDFValue out;
    ScopedValue dr, dict;
    dr.get() = FormDR(editor);
    if (!dr->isDict()) return out;
    dr->dictGetResolved(sub, &dict);
    if (dict->isDict()) dict->dictGetRaw(key, &out);
    return out;
}

bool SameObject(const PDFValue &a, const PDFValue &b) {
    if (a.isXPDObj() || b.isXPDObj()) return a.isXPDObj() && b.isXPDObj() && a.getXPDObj() == b.getXPDObj();
    return a.isRef() && b.isRef() && a.getRefNum() == b.getRefNum() && a.getRefGen() == b.getRefGen();
}

// A copy of the resolved entry when it is a dictionary, else a new one.
PDFValue DictEntryCopy(XRefTable *x, const PDFValue &parent, const char *key) {
    ScopedValue v;
    PDFValue out;
    if (parent.isDict()) parent.dictGetResolved(key, &v);
    if (v->isDict()) {
        // Rebuilt, so that an indirect or shared dictionary is not changed
        // in place.
        out.initDict(x);
        PDFDict *from = v->getDict();
        for (int i = 0; i < from->getLength(); ++i) {
            PDFValue e;
            from->getValueAt(i).copyTo(&e);
            out.getDict()->set(from->getKey(i), e);
        }
    } else {
        out.initDict(x);
    }
    return out;
}

}  // namespace

PDFValue FindFormResourceFont(CDocUpdateEditor *editor, const char *resourceName, const char *baseName,
                              const char *subtype, const char *encodingName) {
    PDFValue none;
    if (!resourceName || !baseName || !subtype) return none;
    XRefTable *x = editor ? editor->xref() : nullptr;
    ScopedValue raw, font, type, base, sub, enc, serial;
    raw.get() = DRRawEntry(editor, "Font", resourceName);
    if (raw->isNone() || !x) return none;
    raw->resolve(x, &font);
    if (!font->isDict() || !font->isDictOfType("Font")) return none;
    const bool identity = strcmp(subtype, "Type0") == 0 && encodingName && strcmp(encodingName, "Identity-H") == 0;
    font->dictGetResolved("Serial", &serial);
    if (identity && !serial->isInt()) return none;
    font->dictGetResolved("BaseFont", &base);
    if (!base->isName()) return none;
    const char *b = base->getName();
    if (identity && strlen(b) >= size_t(kSubsetTagLength + 1) && b[kSubsetTagLength - 1] == '+') b += kSubsetTagLength;
    if (strcmp(b, baseName) != 0) return none;
    font->dictGetResolved("Subtype", &sub);
    if (!sub->isName(subtype)) return none;
    font->dictGetRaw("Encoding", &enc);
    if (!encodingName) {
        if (!enc->isNone() && !enc->isNull()) return none;
    } else if (enc->isName()) {
        if (strcmp(enc->getName(), encodingName) != 0) return none;
    } else if (enc->isReference()) {
        ScopedValue shared;
        shared.get() = DRRawEntry(editor, "Encoding", encodingName);
        if (!SameObject(enc.get(), shared.get())) return none;
    } else {
        return none;
    }
    return raw.release();
}

bool FormResourceHasFont(CDocUpdateEditor *editor, const char *resourceName) {
    ScopedValue raw;
    raw.get() = DRRawEntry(editor, "Font", resourceName);
    return !raw->isNone() && !raw->isNull();
}

PDFValue FindFormResourceEncoding(CDocUpdateEditor *editor, const char *encodingName) {
    if (!encodingName) return PDFValue();
    return DRRawEntry(editor, "Encoding", encodingName);
}

int AddFontToFormResources(CDocUpdateEditor *editor, CEmbedFont *font) {
    XPDObj *form = editor ? editor->GetAcroFormObject() : nullptr;
    const PDFValue *object = font ? font->GetFontObject(editor, nullptr) : nullptr;
    if (!form || !form->value.isDict() || !object) return 0;
    XRefTable *x = editor->xref();
    PDFValue dr = DictEntryCopy(x, form->value, "DR");
    if (font->encodingName() == "PDFDocEncoding") {
        ScopedValue fontDict, enc;
        object->resolve(x, &fontDict);
        if (fontDict->isDict()) fontDict->dictGetRaw("Encoding", &enc);
        if (enc->isXPDObj()) {
            PDFValue encodings = DictEntryCopy(x, dr, "Encoding");
            encodings.getDict()->set("PDFDocEncoding", enc.release());
            dr.getDict()->set("Encoding", encodings);
        }
    }
    PDFValue fonts = DictEntryCopy(x, dr, "Font");
    fonts.getDict()->set(font->resourceName().c_str(), tavro::FontReference(*object));
    const bool haveHelv = fonts.getDict()->hasKey(kHelvName);
    dr.getDict()->set("Font", fonts);
    form->value.getDict()->set("DR", dr);
    ScopedValue da;
    form->value.dictGetResolved("DA", &da);
    if (!da->isString()) {
        if (haveHelv) {
            form->value.getDict()->set("DA", StringValue(kDefaultFormDA, int(strlen(kDefaultFormDA))));
        } else {
            // The default appearance names Helv: it must be there.
            CEmbedFont helvetica(nullptr, "Helvetica", nullptr, "PDFDocEncoding", nullptr,
                                 &tavro::kStandardFonts[kHelveticaIndex]);
            helvetica.CreateType1Object(editor, kHelvName);
        }
    }
    // The form model reads the catalog's copy.
    if (DocCatalog *catalog = editor->GetDocument() ? editor->GetDocument()->getCatalog() : nullptr) {
        PDFValue *held = catalog->getAcroFormForEdit();
        if (!held->isDict()) {
            held->clear();
            held->initDict(x);
        }
        ScopedValue newDR, newDA;
        form->value.dictGetResolved("DR", &newDR);
        form->value.dictGetResolved("DA", &newDA);
        if (newDR->isDict()) held->getDict()->set("DR", newDR.release());
        if (newDA->isString()) held->getDict()->set("DA", newDA.release());
    }
    return 1;
}

PDFValue WriteEncodingDifferences(CDocUpdateEditor *editor) {
    tavro::FontDict d(editor);
    d.name("Type", "Encoding");
    PDFValue diffs;
    diffs.initArray(editor->xref());
    bool inRun = false;
    for (int c = 0; c < 256; ++c) {
        const char *name = tavro::PDFDocGlyphName(c);
        const char *standard = tavro::fonttables::kStandardEncoding[c];
        const bool differs = name && (!standard || strcmp(name, standard) != 0);
        if (!differs) {
            inRun = false;
            continue;
        }
        if (!inRun) diffs.arrayAppend(IntValue(c));
        diffs.arrayAppend(NameValue(name));
        inRun = true;
    }
    d.set("Differences", diffs);
    return tavro::NewWriterObject(editor, d.take());
}
