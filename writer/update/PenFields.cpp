// Pictures placed on a page as pen fields: an image or form wrapped into
// a form drawn through a Multiply graphics state, tagged so that it can be
// found and taken out again, and the sizes of XObjects.
#include <cmath>
#include <string>

#include "core/DynString.h"
#include "core/PDFDate.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/Encoders.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"
#include "writer/update/StreamEncoders.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::RealValue;
using tavro::ScopedValue;

namespace {

constexpr int kSizeDecimals = 4;
// A box corner that is no number.
constexpr double kMissingLow = 0, kMissingHigh = 100;

// Fixed-point text: "%g" would write large sizes with an exponent, which
// is no PDF number.
std::string Number(double v) {
    char buffer[tavro::kNumberBufferSize];
    const char *text;
    int length;
    FormatNumber(buffer, kSizeDecimals, true, false, &text, &length, v);
    return std::string(text, size_t(length));
}

// Width and height of an image or form stream dictionary; false for
// anything else.
bool XObjectSize(const PDFDict *dict, double *width, double *height) {
    ScopedValue subtype;
    dict->getResolved("Subtype", &subtype);
    if (subtype->isName("Image")) {
        ScopedValue w, h;
        dict->getResolved("Width", &w);
        dict->getResolved("Height", &h);
        if (w->isInt()) *width = w->getInt();
        if (h->isInt()) *height = h->getInt();
        return true;
    }
    if (!subtype->isName("Form")) return false;
    ScopedValue box, matrix;
    dict->getResolved("BBox", &box);
    if (!box->isArray() || box->arrayGetLength() != 4) return false;
    double b[4];
    for (int i = 0; i < 4; ++i) {
        ScopedValue e;
        box->arrayGetResolved(i, &e);
        b[i] = e->isNumber() ? e->getNum() : i < 2 ? kMissingLow : kMissingHigh;
    }
    double m[6] = {1, 0, 0, 1, 0, 0};
    dict->getResolved("Matrix", &matrix);
    if (matrix->isArray() && matrix->arrayGetLength() == 6) {
        double given[6];
        bool numbers = true;
        for (int i = 0; i < 6 && numbers; ++i) {
            ScopedValue e;
            matrix->arrayGetResolved(i, &e);
            numbers = e->isNumber();
            given[i] = numbers ? e->getNum() : 0;
        }
        if (numbers)
            for (int i = 0; i < 6; ++i) m[i] = given[i];
    }
    auto tx = [&](double x, double y) { return m[0] * x + m[2] * y + m[4]; };
    auto ty = [&](double x, double y) { return m[1] * x + m[3] * y + m[5]; };
    *width = std::fabs(tx(b[2], b[3]) - tx(b[0], b[1]));
    *height = std::fabs(ty(b[2], b[3]) - ty(b[0], b[1]));
    return true;
}

}  // namespace

XPDObj *NewFormXObject(CDocUpdateEditor *editor, const double box[4], PDFValue resources, const std::string &content) {
    XTavroIncrementalWriter *writer = editor ? editor->GetWriter() : nullptr;
    if (!writer || !editor->GetDocument()) {
        resources.clear();
        return nullptr;
    }
    XRefTable *x = editor->xref();
    PDFValue dict, bbox;
    dict.initDict(x);
    dict.getDict()->set("Type", NameValue("XObject"));
    dict.getDict()->set("Subtype", NameValue("Form"));
    bbox.initArray(x);
    for (int i = 0; i < 4; ++i) bbox.arrayAppend(RealValue(box[i]));
    dict.getDict()->set("BBox", bbox);
    dict.getDict()->set("Resources", resources);
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(dict, true);
    if (!chain) return nullptr;
    if (chain->Put(reinterpret_cast<const uint8_t *>(content.data()), int(content.size())) != int(content.size())) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return nullptr;
    XPDObj *obj = writer->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj;
}

int CDocUpdateEditor::GetXObjectSize(int32_t num, double *width, double *height) {
    if (!usableDocument()) return 0;
    ScopedValue ref, object;
    xref()->makeRef(num, -1, &ref);
    ref->resolve(xref(), &object);
    if (!object->isStream() || !object->getStream()->getDict()) return 0;
    // Outputs are written only when found: an image without integer
    // sizes keeps the caller's values.
    return XObjectSize(object->getStream()->getDict(), width, height) ? 1 : 0;
}

int32_t CDocUpdateEditor::NewPenFieldForm(int32_t num, double opacity) {
    if (!usableDocument()) return 0;
    XRefTable *x = xref();
    ScopedValue ref, object;
    x->makeRef(num, -1, &ref);
    ref->resolve(x, &object);
    if (!object->isStream() || !object->getStream()->getDict()) return 0;
    double width = 0, height = 0;
    PDFDict *dict = object->getStream()->getDict();
    XObjectSize(dict, &width, &height);
    ScopedValue subtype;
    dict->getResolved("Subtype", &subtype);
    const double box[4] = {0, 0, width, height};

    // The inner form: an image gets a wrapper that draws it over the box.
    XPDObj *inner = nullptr;
    PDFValue innerRef;
    innerRef.initNone();
    if (subtype->isName("Image")) {
        PDFValue resources, procSet, xobjects, image;
        resources.initDict(x);
        procSet.initArray(x);
        for (const char *p : {"PDF", "Text", "ImageC"}) procSet.arrayAppend(NameValue(p));
        resources.getDict()->set("ProcSet", procSet);
        xobjects.initDict(x);
        xobjects.getDict()->set("Im0", *ref->copyTo(&image));
        resources.getDict()->set("XObject", xobjects);
        inner = NewFormXObject(this, box, resources, Number(width) + " 0 0 " + Number(height) + " 0 0 cm /Im0 Do\n");
        if (inner) innerRef = tavro::RefTo(inner);
    }
    if (!inner) {
        inner = writer->GetObject(ref.get());
        ref->copyTo(&innerRef);
    }
    if (inner && inner->value.isStream() && inner->value.getStream()->getDict()) {
        PDFValue group;
        group.initDict(x);
        group.getDict()->set("S", NameValue("Transparency"));
        inner->value.getStream()->getDict()->set("Group", group);
    }

    // The outer form: the inner one through the graphics state.
    PDFValue resources, procSet, states, state, xobjects, aisFalse;
    resources.initDict(x);
    procSet.initArray(x);
    procSet.arrayAppend(NameValue("PDF"));
    resources.getDict()->set("ProcSet", procSet);
    state.initDict(x);
    state.getDict()->set("Type", NameValue("ExtGState"));
    state.getDict()->set("CA", RealValue(opacity));
    state.getDict()->set("ca", RealValue(opacity));
    state.getDict()->set("AIS", *aisFalse.initBool(false));
    state.getDict()->set("BM", NameValue("Multiply"));
    states.initDict(x);
    states.getDict()->set("R0", state);
    resources.getDict()->set("ExtGState", states);
    xobjects.initDict(x);
    xobjects.getDict()->set("Fm0", innerRef);
    resources.getDict()->set("XObject", xobjects);
    XPDObj *outer = NewFormXObject(this, box, resources, "/R0 gs\n/Fm0 Do\n");
    if (!outer) return 0;

    PDFValue pieceInfo, record, date, priv;
    record.initDict(x);
    record.getDict()->set("LastModified", *date.initString(CurrentPDFDateString()));
    record.getDict()->set("Private", NameValue(kPenFieldTag));
    pieceInfo.initDict(x);
    pieceInfo.getDict()->set(kPenFieldApp, record);
    outer->value.getStream()->getDict()->set("PieceInfo", pieceInfo);
    return outer->srcNum;
}

int32_t CDocUpdateEditor::GetPageXObject(int page, const char *name) {
    EngineDocument *doc = usableDocument();
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    if (!catalog || !name || !tavro::LoadedPage(doc, page)) return 0;
    const ObjRef *pageRef = catalog->getPageRef(page);
    if (!pageRef) return 0;
    ScopedValue pageValue, resources, xobjects, entry;
    xref()->makeRef(pageRef->num, pageRef->gen, &pageValue);
    ScopedValue pageDict;
    pageValue->resolve(xref(), &pageDict);
    if (!pageDict->isDict()) return 0;
    pageDict->dictGetResolved("Resources", &resources);
    if (!resources->isDict()) return 0;
    resources->dictGetResolved("XObject", &xobjects);
    if (!xobjects->isDict()) return 0;
    xobjects->dictGetRaw(name, &entry);
    return entry->isReference() ? entry->getRefNum() : 0;
}
