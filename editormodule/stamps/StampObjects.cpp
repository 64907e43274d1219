#include "editormodule/stamps/StampObjects.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/PDFDate.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::NameValue;
using tavro::ScopedValue;

namespace tavro::stamps {
namespace {

// The text form's layout box is this much wider than asked, so that a line
// never wraps.
constexpr double kNoWrapWidth = 10000;
constexpr int kQuarter = 90;
constexpr int kFullTurn = 360;
constexpr int kStampFontMode = 2;

bool Usable(CDocUpdateEditor *editor) {
    return editor && editor->GetWriter() && editor->GetDocument() && editor->GetDocument()->isOk();
}

// Object n as the document holds it now (the writer's copy when edited).
void Fetch(CDocUpdateEditor *editor, int32_t n, PDFValue *ref, PDFValue *out) {
    editor->xref()->makeRef(n, -1, ref);
    ref->resolve(editor->xref(), out);
}

PDFValue DateValue() {
    PDFValue v;
    v.initString(::CurrentPDFDateString());
    return v;
}

PDFValue StringOf(const std::string &bytes) {
    PDFValue v;
    v.initString(DynString::fromBytes(bytes.data(), int(bytes.size())));
    return v;
}

// A rebuilt copy of dict's entry key when it is a dictionary (or array),
// else a new empty one.
PDFValue EditableEntry(CDocUpdateEditor *editor, const PDFValue &dict, const char *key, bool array) {
    ScopedValue current;
    if (dict.isDict()) dict.dictGetResolved(key, &current);
    PDFValue out;
    if (array ? current->isArray() : current->isDict())
        editor->CopyValue(current.get(), &out, nullptr);
    else if (array)
        out.initArray(editor->xref());
    else
        out.initDict(editor->xref());
    return out;
}

PDFValue RefValue(CDocUpdateEditor *editor, int32_t n) {
    PDFValue v;
    editor->xref()->makeRef(n, -1, &v);
    return v;
}

bool IsXObjectStream(const PDFValue &object) {
    if (!object.isStream() || !object.getStream()->getDict()) return false;
    ScopedValue subtype;
    object.getStream()->getDict()->getResolved("Subtype", &subtype);
    return subtype->isName("Form") || subtype->isName("Image");
}

// The crop box and rotation (0, 90, 180 or 270) of a page; false outside
// the document.
bool PageFrame(EngineDocument *doc, int page, double box[4], int *rotation) {
    DocPage *p = doc && doc->isOk() ? tavro::LoadedPage(doc, page) : nullptr;
    const double *crop = p ? p->getCropBox() : nullptr;
    if (!crop) return false;
    for (int i = 0; i < 4; ++i) box[i] = crop[i];
    *rotation = ((p->getRotate() % kFullTurn) + kFullTurn) % kFullTurn;
    return true;
}

int ShownSide(EngineDocument *doc, int page, int zoom, bool width) {
    double box[4];
    int rotation;
    if (!PageFrame(doc, page, box, &rotation)) return 0;
    const bool turned = rotation == kQuarter || rotation == 3 * kQuarter;
    const double side = width != turned ? box[2] - box[0] : box[3] - box[1];
    const double v = std::floor(std::fabs(side * zoom / 100.0) + 0.5);
    return v < INT32_MAX ? int(v) : INT32_MAX;
}

}  // namespace

int32_t NewTextXObject(CDocUpdateEditor *editor, const std::u16string &text, const char *psName, int align, double r,
                       double g, double b, double boxWidth, double boxHeight, double fontSize) {
    CFontManager *fonts = Usable(editor) ? editor->GetFontManager() : nullptr;
    if (!fonts || text.empty()) return 0;
    XRefTable *x = editor->xref();
    const double savedSize = fonts->GetFontSize();
    const int savedMode = fonts->GetFontMode();
    // The stamping mode: embedded Identity-H subsets only, so that every
    // reader shows the stamp in the face chosen.
    fonts->SetFontMode(kStampFontMode);
    fonts->SetFontSize(fontSize);
    fonts->SetTextColor(r, g, b);
    fonts->SelectFontByResourceName(nullptr, psName ? psName : "", true);
    const int flags = (align == 1   ? CFontManager::TextCenter
                       : align == 2 ? CFontManager::TextRight
                                    : 0) |
                      CFontManager::TextNoClip | CFontManager::TextUsedWidth;
    const double layoutBox[4] = {0, 0, boxWidth + kNoWrapWidth, boxHeight};
    PDFValue measuredFonts;
    measuredFonts.initDict(x);
    TextLayoutCall measure = TextInBox(&measuredFonts, text, flags, layoutBox);
    fonts->WriteTextAppearance(measure, nullptr);
    measuredFonts.clear();
    const double w = measure.usedWidth, h = measure.usedHeight;
    int32_t result = 0;
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
        const double box[4] = {0, 0, w, h};
        PDFValue used;
        used.initDict(x);
        TextLayoutCall call = TextInBox(&used, text, flags, box);
        DynString laid;
        fonts->WriteTextAppearance(call, &laid);
        char color[96];
        snprintf(color, sizeof color, "%.3f %.3f %.3f rg\n", r, g, b);
        PDFValue resources, procSet;
        resources.initDict(x);
        procSet.initArray(x);
        procSet.arrayAppend(NameValue("PDF"));
        procSet.arrayAppend(NameValue("Text"));
        resources.getDict()->set("ProcSet", procSet);
        resources.getDict()->set("Font", used);
        if (XPDObj *form = NewFormXObject(editor, box, resources, color + laid.toStdString())) result = form->srcNum;
    }
    fonts->SelectFontByResourceName(nullptr, nullptr, true);
    fonts->SetTextColor(0, 0, 0);
    fonts->SetFontSize(savedSize);
    fonts->SetFontMode(savedMode);
    return result;
}

int32_t SetXObjectPieceInfo(CDocUpdateEditor *editor, int32_t n, const char *app, const char *marker, const char *key,
                            const std::string *value) {
    if (!Usable(editor) || !app || (!marker && !key)) return 0;
    ScopedValue ref, object, raw;
    Fetch(editor, n, &ref, &object);
    if (!ref->isReference() || !IsXObjectStream(object.get())) return 0;
    PDFDict *streamDict = object->getStream()->getDict();
    streamDict->getRaw("PieceInfo", &raw);
    ScopedValue current;
    raw->resolve(editor->xref(), &current);
    PDFValue pieceInfo;
    if (current->isDict())
        editor->CopyValue(current.get(), &pieceInfo, nullptr);
    else
        pieceInfo.initDict(editor->xref());
    PDFValue appDict = EditableEntry(editor, pieceInfo, app, false);
    ScopedValue priv;
    appDict.dictGetResolved("Private", &priv);
    PDFValue newPrivate;
    if (priv->isDict()) {
        editor->CopyValue(priv.get(), &newPrivate, nullptr);
    } else {
        // The short form keeps its key beside Private; the long form holds it.
        if (marker && priv->isName(marker) && key) appDict.getDict()->remove(key);
        newPrivate.initDict(editor->xref());
    }
    if (marker) newPrivate.getDict()->set("MC", NameValue(marker));
    if (key) {
        if (value)
            newPrivate.getDict()->set(key, StringOf(*value));
        else
            newPrivate.getDict()->remove(key);
    }
    appDict.getDict()->set("Private", newPrivate);
    appDict.getDict()->set("LastModified", DateValue());
    pieceInfo.getDict()->set(app, appDict);

    XTavroIncrementalWriter *writer = editor->GetWriter();
    if (raw->isReference()) {
        if (XPDObj *held = writer->GetObject(raw.get())) {
            held->SetValue(pieceInfo);
            editor->xref()->dropCachedObject(raw->getRef());
            return 0;
        }
    }
    XPDObj *holder = writer->NewObject();
    holder->SetValue(pieceInfo);
    XPDObj *xobject = writer->GetObject(ref.get());
    if (!xobject || !xobject->value.isStream() || !xobject->value.getStream()->getDict()) return 0;
    xobject->value.getStream()->getDict()->set("PieceInfo", tavro::RefTo(holder));
    return n;
}

std::optional<std::string> GetXObjectPieceInfoString(CDocUpdateEditor *editor, int32_t n, const char *app,
                                                     const char *marker, const char *key) {
    if (!Usable(editor) || !app || !key) return std::nullopt;
    ScopedValue ref, object, pieceInfo, appDict, priv, found;
    Fetch(editor, n, &ref, &object);
    if (!object->isStream() || !object->getStream()->getDict()) return std::nullopt;
    object->getStream()->getDict()->getResolved("PieceInfo", &pieceInfo);
    if (pieceInfo->isDict()) pieceInfo->dictGetResolved(app, &appDict);
    if (!appDict->isDict()) return std::nullopt;
    appDict->dictGetResolved("Private", &priv);
    if (priv->isDict()) {
        if (marker) {
            ScopedValue mc;
            priv->dictGetResolved("MC", &mc);
            if (!mc->isName(marker)) return std::nullopt;
        }
        priv->dictGetResolved(key, &found);
    } else if (marker && priv->isName(marker)) {
        appDict->dictGetResolved(key, &found);
    }
    if (!found->isString()) return std::nullopt;
    return found->getString()->toStdString();
}

int SetHeaderFooterRecords(CDocUpdateEditor *editor, PDFValue records) {
    XPDObj *piece = Usable(editor) ? editor->GetPieceInfoDict(0, nullptr) : nullptr;
    if (!piece || !piece->value.isDict()) {
        records.clear();
        return 0;
    }
    PDFValue appDict = EditableEntry(editor, piece->value, kHeaderFooterApp, false);
    PDFValue priv = EditableEntry(editor, appDict, "Private", false);
    priv.getDict()->set(kHeaderFooterKey, records);
    appDict.getDict()->set("LastModified", DateValue());
    appDict.getDict()->set("Private", priv);
    piece->value.getDict()->set(kHeaderFooterApp, appDict);
    return 1;
}

void GetHeaderFooterRecords(CDocUpdateEditor *editor, PDFValue *out) {
    out->initNone();
    if (!Usable(editor)) return;
    XRefTable *x = editor->xref();
    ScopedValue catalog, pieceInfo, appDict, priv, records;
    x->fetch(x->getRootNum(), x->getRootGen(), &catalog);
    if (catalog->isDict()) catalog->dictGetResolved("PieceInfo", &pieceInfo);
    if (pieceInfo->isDict()) pieceInfo->dictGetResolved(kHeaderFooterApp, &appDict);
    if (appDict->isDict()) appDict->dictGetResolved("Private", &priv);
    if (priv->isDict()) priv->dictGetResolved(kHeaderFooterKey, &records);
    if (records->isArray()) editor->CopyValue(records.get(), out, nullptr);
}

XPDObj *GetOCPropertiesObject(CDocUpdateEditor *editor) {
    if (!Usable(editor)) return nullptr;
    XRefTable *x = editor->xref();
    XTavroIncrementalWriter *writer = editor->GetWriter();
    ScopedValue catalog, raw;
    x->fetch(x->getRootNum(), x->getRootGen(), &catalog);
    if (!catalog->isDict()) return nullptr;
    catalog->dictGetRaw("OCProperties", &raw);
    if (raw->isReference()) {
        ScopedValue resolved;
        raw->resolve(x, &resolved);
        XPDObj *held = resolved->isDict() ? writer->GetObject(raw.get()) : nullptr;
        if (held && held->value.isDict()) return held;
    }
    XPDObj *object = writer->NewObject();
    PDFValue value;
    if (raw->isDict())
        editor->CopyValue(raw.get(), &value, nullptr);
    else
        value.initDict(x);
    object->SetValue(value);
    XPDObj *catalogObject = writer->EditObject(x->getRootNum(), x->getRootGen());
    if (!catalogObject || !catalogObject->value.isDict()) return nullptr;
    catalogObject->value.getDict()->set("OCProperties", tavro::RefTo(object));
    return object;
}

int32_t NewWatermarkGroupObject(CDocUpdateEditor *editor) {
    if (!Usable(editor)) return 0;
    XRefTable *x = editor->xref();
    const auto state = [&](const char *key, const char *value) {
        PDFValue d;
        d.initDict(x);
        d.getDict()->set(key, NameValue(value));
        return d;
    };
    PDFValue group, usage, name;
    group.initDict(x);
    group.getDict()->set("Type", NameValue("OCG"));
    group.getDict()->set("Name", *name.initString(MakePDFTextString(kWatermarkGroupName, nullptr)));
    usage.initDict(x);
    usage.getDict()->set("View", state("ViewState", "ON"));
    usage.getDict()->set("Print", state("PrintState", "ON"));
    usage.getDict()->set("Export", state("ExportState", "OFF"));
    group.getDict()->set("Usage", usage);
    XPDObj *object = editor->GetWriter()->NewObject();
    object->SetValue(group);
    return object->srcNum;
}

int ListWatermarkGroup(CDocUpdateEditor *editor, int32_t group) {
    XPDObj *props = GetOCPropertiesObject(editor);
    if (!props || group <= 0) return 0;
    PDFValue ocgs = EditableEntry(editor, props->value, "OCGs", true);
    ocgs.arrayAppend(RefValue(editor, group));
    props->value.getDict()->set("OCGs", ocgs);
    PDFValue d = EditableEntry(editor, props->value, "D", false);
    PDFValue on = EditableEntry(editor, d, "ON", true);
    on.arrayAppend(RefValue(editor, group));
    d.getDict()->set("ON", on);
    PDFValue as = EditableEntry(editor, d, "AS", true);
    XRefTable *x = editor->xref();
    for (const char *event : {"View", "Print", "Export"}) {
        bool found = false;
        for (int i = 0; i < as.arrayGetLength() && !found; ++i) {
            ScopedValue entry, category, first;
            as.arrayGetResolved(i, &entry);
            if (entry->isDict()) entry->dictGetResolved("Category", &category);
            if (category->isArray() && category->arrayGetLength() > 0) category->arrayGetResolved(0, &first);
            if (!first->isName(event)) continue;
            found = true;
            PDFValue edited;
            editor->CopyValue(entry.get(), &edited, nullptr);
            PDFValue groups = EditableEntry(editor, edited, "OCGs", true);
            groups.arrayAppend(RefValue(editor, group));
            edited.getDict()->set("OCGs", groups);
            PDFValue &slot = as.getArray()->at(i);
            slot.clear();
            slot = edited;
        }
        if (found) continue;
        PDFValue entry, category, groups;
        entry.initDict(x);
        category.initArray(x);
        category.arrayAppend(NameValue(event));
        entry.getDict()->set("Category", category);
        entry.getDict()->set("Event", NameValue(event));
        groups.initArray(x);
        groups.arrayAppend(RefValue(editor, group));
        entry.getDict()->set("OCGs", groups);
        as.arrayAppend(entry);
    }
    d.getDict()->set("AS", as);
    props->value.getDict()->set("D", d);
    // The open document honours the group at once: its configuration is
    // read anew.
    editor->GetDocument()->reloadOptionalContent();
    return 1;
}

int32_t NewWatermarkOCG(CDocUpdateEditor *editor) {
    const int32_t group = NewWatermarkGroupObject(editor);
    return group && ListWatermarkGroup(editor, group) ? group : 0;
}

int32_t NewWatermarkXObject(CDocUpdateEditor *editor, int32_t s, int32_t g, double opacity) {
    if (!Usable(editor)) return 0;
    ScopedValue sourceRef, source;
    Fetch(editor, s, &sourceRef, &source);
    if (!IsXObjectStream(source.get())) return 0;
    // The pen-field form is the same drawing: the source (an image in its
    // wrapper) in a transparency group, through a Multiply state.
    const int32_t form = editor->NewPenFieldForm(s, opacity);
    if (!form) return 0;
    ScopedValue ref;
    editor->xref()->makeRef(form, -1, &ref);
    XPDObj *object = editor->GetWriter()->GetObject(ref.get());
    if (!object || !object->value.isStream() || !object->value.getStream()->getDict()) return 0;
    XRefTable *x = editor->xref();
    PDFValue pieceInfo, appDict;
    appDict.initDict(x);
    appDict.getDict()->set("LastModified", DateValue());
    appDict.getDict()->set("Private", NameValue(kWatermarkTag));
    pieceInfo.initDict(x);
    pieceInfo.getDict()->set(kWatermarkApp, appDict);
    PDFDict *dict = object->value.getStream()->getDict();
    dict->set("PieceInfo", pieceInfo);
    if (g > 0) dict->set("OC", RefValue(editor, g));
    return form;
}

int PageDisplayWidth(EngineDocument *doc, int page, int zoom) { return ShownSide(doc, page, zoom, true); }
int PageDisplayHeight(EngineDocument *doc, int page, int zoom) { return ShownSide(doc, page, zoom, false); }

void DisplayPointToPdf(EngineDocument *doc, int page, int zoom, double sx, double sy, double *x, double *y) {
    *x = *y = 0;
    double b[4];
    int r;
    if (!PageFrame(doc, page, b, &r) || zoom == 0) return;
    const double z = zoom / 100.0;
    switch (r) {
        case 0: *x = b[0] + sx / z, *y = b[3] - sy / z; break;
        case kQuarter: *x = b[0] + sy / z, *y = b[1] + sx / z; break;
        case 2 * kQuarter: *x = b[2] - sx / z, *y = b[1] + sy / z; break;
        case 3 * kQuarter: *x = b[2] - sy / z, *y = b[3] - sx / z; break;
        default: break;
    }
}

bool DisplayRectToPdf(EngineDocument *doc, int page, const int rect[4], int zoom, double out[4]) {
    double b[4];
    int r;
    if (!PageFrame(doc, page, b, &r) || zoom == 0 || r % kQuarter) return false;
    DisplayPointToPdf(doc, page, zoom, rect[0], rect[1], &out[0], &out[1]);
    DisplayPointToPdf(doc, page, zoom, rect[2], rect[3], &out[2], &out[3]);
    return true;
}

}  // namespace tavro::stamps
