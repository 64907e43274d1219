#include "forms/WriterFormServices.h"

#include "annotations/edit/PageAnnotEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/DynStringPtr.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "geometry/BoxBounds.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {
namespace {

// Internal flags that keep a widget out of the change records.
constexpr uint32_t kNoChangeRecordMask = 0x1C000;
constexpr uint32_t kChangedMark = 0x1000;
constexpr uint32_t kEngineMark = 0x2000;
constexpr uint32_t kPdfFlagsMask = 0xFFF;
constexpr uint32_t kHiddenOrNoView = 0x22;
constexpr uint32_t kSkipFlatten = 0x4000;

// Deletes the writer's own new object a raw value refers to.
void DropOwnObject(XTavroIncrementalWriter *writer, const PDFValue &raw) {
    if (!raw.isXPDObj()) return;
    auto *obj = static_cast<XPDObj *>(raw.getXPDObj());
    if (obj->state == xpdNew) writer->DeleteObject(raw);
}

void ForEachAppearance(const PDFValue &n, XTavroIncrementalWriter *writer) {
    if (n.isDict())
        for (int i = 0; i < n.getDict()->getLength(); ++i) DropOwnObject(writer, n.getDict()->getValueAt(i));
    else
        DropOwnObject(writer, n);
}

std::string Num(double v) {
    char buffer[kNumberBufferSize];
    const char *text;
    int length;
    FormatNumber(buffer, 4, true, true, &text, &length, v);
    return std::string(text, size_t(length));
}

// The placement of a form XObject's transformed BBox onto rect, as a cm
// operand list; false for an empty box.
bool PlacementMatrix(const PDFValue &stream, const double *rect, double m[6]) {
    ScopedValue bbox, matrix;
    PDFDict *d = stream.getStream()->getDict();
    d->getResolved("BBox", &bbox);
    d->getResolved("Matrix", &matrix);
    double b[4] = {0, 0, 0, 0}, f[6] = {1, 0, 0, 1, 0, 0};
    if (!bbox->isArray() || bbox->arrayGetLength() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        ScopedValue e;
        bbox->arrayGetResolved(i, &e);
        if (!e->isNumber()) return false;
        b[i] = e->getNum();
    }
    if (matrix->isArray() && matrix->arrayGetLength() == 6)
        for (int i = 0; i < 6; ++i) {
            ScopedValue e;
            matrix->arrayGetResolved(i, &e);
            if (e->isNumber()) f[i] = e->getNum();
        }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tavro::MapBoxCorners(f, b, &x0, &y0, &x1, &y1);
    if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) return false;
    const double rx0 = std::min(rect[0], rect[2]), ry0 = std::min(rect[1], rect[3]);
    const double sx = std::abs(rect[2] - rect[0]) / (x1 - x0), sy = std::abs(rect[3] - rect[1]) / (y1 - y0);
    m[0] = sx, m[1] = 0, m[2] = 0, m[3] = sy, m[4] = rx0 - x0 * sx, m[5] = ry0 - y0 * sy;
    return true;
}

PDFValue ContentStream(XRefTable *xref, const std::string &content) {
    PDFValue dict, out;
    dict.initDict(xref);
    dict.getDict()->set("Length", IntValue(int32_t(content.size())));
    char *bytes = static_cast<char *>(malloc(content.size() + 1));
    memcpy(bytes, content.data(), content.size());
    out.initStream(new MemStream(bytes, 0, int(content.size()), dict, true));
    return out;
}

}  // namespace

WriterUpdateEditor::WriterUpdateEditor(XTavroIncrementalWriter *writerA)
    : writer(writerA), editor(std::make_unique<CDocUpdateEditor>(nullptr)) {
    EngineDocument *doc = writer ? writer->getDocument() : nullptr;
    if (doc && doc->isOk()) editor->AttachWriter(writer, doc->getXRef()->isEncrypted() ? 1 : 0);
}

WriterUpdateEditor::~WriterUpdateEditor() { editor->DetachWriter(); }

XPDObj *WriterUpdateEditor::GetAcroFormObject() { return editor->GetAcroFormObject(); }

CFontManager *WriterUpdateEditor::GetFontManager() { return editor->GetFontManager(); }

int WriterUpdateEditor::Save(const char *path) {
    if (!writer || !path) return 0;
    if (CFontManager *fonts = editor->GetFontManager()) fonts->FinishFonts();
    if (writer->CountChangedObjects() == 0) return 1;
    return writer->SaveToFile(path) == xwOk ? 1 : 0;
}

WriterAnnotService::WriterAnnotService(EngineDocument *docA, XTavroIncrementalWriter *writerA)
    : doc(docA), writer(writerA) {}

WriterAnnotService::~WriterAnnotService() {
    if (iconEditor) iconEditor->Detach();
}

int WriterAnnotService::SetButtonImage(PageAnnotation *widget, const PDFValue &image) {
    if (!widget || !doc || !writer) return 0;
    if (!iconEditor) {
        iconEditor = std::make_unique<PageAnnotEditor>();
        iconEditor->Attach(doc, nullptr);
    }
    const int done = iconEditor->SetButtonImage(widget, image);
    iconEditor->ResetChanges();
    if (done) AddChange(widget->getPageNumber(), 2, widget->rect);
    return done;
}

int WriterAnnotService::RecordAnnotChange(PageAnnotation *annot, bool forceChanged) {
    if (!annot || (annot->flags & kNoChangeRecordMask)) return 0;
    const int kind = forceChanged ? 2 : (annot->flags & kEngineMark) ? 0 : (annot->flags & kChangedMark) ? 2 : 1;
    AddChange(annot->getPageNumber(), kind, annot->rect);
    return 1;
}

void WriterAnnotService::AddChange(int page, int kind, const double *rect) {
    FormAnnotChange c{page, kind, {0, 0, 0, 0}};
    if (rect) std::copy(rect, rect + 4, c.rect);
    changes.push_back(c);
}

PDFValue WriterAnnotService::writeAppearance(const PDFValue &held) {
    PDFValue out;
    if (held.isReference()) return *held.copyTo(&out);
    if (!held.isStream()) return *out.initNull();
    held.copyTo(&out);
    return RefTo(writer->NewObjectFrom(&out));
}

void WriterAnnotService::RefreshWidgetAppearance(PageAnnotation *widget, PDFValue *editableDict) {
    if (!widget || !editableDict || !editableDict->isDict() || !writer) return;
    XRefTable *xref = doc->getXRef();
    PDFDict *dict = editableDict->getDict();
    ScopedValue ap, oldN;
    dict->getResolved("AP", &ap);
    if (ap->isDict()) ap->getDict()->getRaw("N", &oldN);
    PDFValue newAp;
    newAp.initDict(xref);
    const tavro::DynStringPtr onName(widget->getWidgetState(false));
    const bool twoStates = widget->onAppearance.isStream() || widget->offAppearance.isStream();
    if (twoStates) {
        PDFValue n;
        n.initDict(xref);
        if (widget->onAppearance.isStream() || widget->onAppearance.isReference())
            n.getDict()->set(onName ? onName->getCString() : "Yes", writeAppearance(widget->onAppearance));
        if (widget->offAppearance.isStream() || widget->offAppearance.isReference())
            n.getDict()->set("Off", writeAppearance(widget->offAppearance));
        newAp.getDict()->set("N", n);
    } else if (widget->appearance.isStream() || widget->appearance.isReference()) {
        newAp.getDict()->set("N", writeAppearance(widget->appearance));
    } else {
        newAp.clear();
        return;
    }
    // The streams this writer made for the last appearance are not needed.
    if (oldN->isDict()) {
        ScopedValue resolvedN;
        oldN->resolve(xref, &resolvedN);
        ForEachAppearance(resolvedN.get(), writer);
    }
    ForEachAppearance(oldN.get(), writer);
    dict->set("AP", newAp);
}

PDFValue *WriterAnnotService::GetEditableDict(PageAnnotation *annot) {
    if (!annot || !writer) return nullptr;
    XPDObj *obj = writer->EditObject(annot->getRef().num, annot->getRef().gen);
    return obj && obj->value.isDict() ? &obj->value : nullptr;
}

int WriterAnnotService::SetFlags(PageAnnotation *annot, uint32_t flags) {
    PDFValue *dict = GetEditableDict(annot);
    if (!dict) return 0;
    dict->getDict()->set("F", IntValue(int32_t(flags & kPdfFlagsMask)));
    annot->flags = (annot->flags & ~kPdfFlagsMask) | (flags & kPdfFlagsMask);
    annot->dropAppearanceForm();
    AddChange(annot->getPageNumber(), 1, annot->rect);
    return 1;
}

XPDObj *WriterAnnotService::editPage(int page) {
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    const ObjRef *ref = catalog && page >= 1 && page <= catalog->getPageCount() ? catalog->getPageRef(page) : nullptr;
    if (!ref || !writer) return nullptr;
    XPDObj *obj = writer->EditObject(ref->num, ref->gen);
    return obj && obj->value.isDict() ? obj : nullptr;
}

bool WriterAnnotService::unlinkFromPage(int page, const std::vector<PageAnnotation *> &annots, bool deleteObjects) {
    XPDObj *pageObj = editPage(page);
    if (!pageObj) return false;
    XRefTable *xref = doc->getXRef();
    ScopedValue raw, list;
    pageObj->value.dictGetRaw("Annots", &raw);
    // Annots held in an object of its own is edited there.
    PDFValue *target = &pageObj->value;
    const char *key = "Annots";
    XPDObj *arrayObj = nullptr;
    if (raw->isRef())
        arrayObj = writer->EditObject(raw->getRefNum(), raw->getRefGen());
    else if (raw->isXPDObj())
        arrayObj = static_cast<XPDObj *>(raw->getXPDObj());
    raw->resolve(xref, &list);
    if (!list->isArray()) return true;
    PDFValue kept;
    kept.initArray(xref);
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        ScopedValue e;
        list->arrayGetRaw(i, &e);
        const bool drop = e->isReference() && std::any_of(annots.begin(), annots.end(), [&](PageAnnotation *a) {
                              return a->getRef().num == e->getRefNum();
                          });
        if (!drop) kept.arrayAppend(e.release());
    }
    if (arrayObj && kept.arrayGetLength() > 0) {
        arrayObj->SetValue(kept);
    } else if (kept.arrayGetLength() > 0) {
        target->getDict()->set(key, kept);
    } else {
        kept.clear();
        target->getDict()->remove(key);
        if (arrayObj) writer->DeleteObject(raw.get());
    }
    DocPage *dp = doc->getCatalog()->getPage(page);
    PageAnnotationList *annotList = dp ? dp->getAnnotList(false) : nullptr;
    for (PageAnnotation *a : annots) {
        if (deleteObjects) writer->DeleteObjectByNumber(a->getRef().num, a->getRef().gen);
        AddChange(page, 1, a->rect);
        if (annotList) annotList->removeAnnot(a);
    }
    return true;
}

int WriterAnnotService::DeleteAnnotObject(PageAnnotation *annot) {
    if (!annot) return 0;
    return unlinkFromPage(annot->getPageNumber(), {annot}, true) ? 1 : 0;
}

bool WriterAnnotService::CanFlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) {
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    if (!catalog || !writer || page < 1 || page > catalog->getPageCount()) return false;
    const ObjRef *ref = catalog->getPageRef(page);
    if (!ref) return false;
    ScopedValue pageDict;
    doc->getXRef()->fetch(ref->num, ref->gen, &pageDict);
    return pageDict->isDict();
}

int WriterAnnotService::FlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) {
    XPDObj *pageObj = editPage(page);
    if (!pageObj) return 0;
    XRefTable *xref = doc->getXRef();
    PDFValue xobjects;
    xobjects.initDict(xref);
    std::string content;
    for (PageAnnotation *a : annots) {
        if (a->flags & (kHiddenOrNoView | kSkipFlatten)) continue;
        ScopedValue stream;
        a->appearance.resolve(xref, &stream);
        double m[6];
        if (!stream->isStream() || !PlacementMatrix(stream.get(), a->rect, m)) continue;
        const std::string name = "TavroFlat" + std::to_string(++nextFlatName);
        xobjects.getDict()->set(name.c_str(), writeAppearance(a->appearance));
        content += "q " + Num(m[0]) + " " + Num(m[1]) + " " + Num(m[2]) + " " + Num(m[3]) + " " + Num(m[4]) + " " +
                   Num(m[5]) + " cm /" + name + " Do Q\n";
    }
    if (content.empty()) {
        xobjects.clear();
        return 1;
    }
    // Resources of the page's own, made from the inherited ones when needed.
    DocPage *dp = doc->getCatalog()->getPage(page);
    ScopedValue resRaw, res;
    pageObj->value.dictGetRaw("Resources", &resRaw);
    XPDObj *resObj = nullptr;
    if (resRaw->isRef())
        resObj = writer->EditObject(resRaw->getRefNum(), resRaw->getRefGen());
    else if (resRaw->isXPDObj())
        resObj = static_cast<XPDObj *>(resRaw->getXPDObj());
    PDFValue *resDict = nullptr;
    if (resObj && resObj->value.isDict()) {
        resDict = &resObj->value;
    } else {
        const PDFValue *inherited = dp ? dp->getResourceDict() : nullptr;
        PDFValue fresh;
        if (resRaw->isDict())
            resRaw->copyTo(&fresh);
        else if (inherited && inherited->isDict())
            inherited->copyTo(&fresh);
        else
            fresh.initDict(xref);
        pageObj->value.getDict()->set("Resources", fresh);
        ScopedValue stored;
        resDict = nullptr;
        pageObj->value.dictGetRaw("Resources", &stored);
        resObj = writer->NewObjectFrom(&stored.get());
        stored.release();
        pageObj->value.getDict()->set("Resources", RefTo(resObj));
        resDict = &resObj->value;
    }
    ScopedValue xo;
    resDict->dictGetResolved("XObject", &xo);
    if (xo->isDict()) {
        for (int i = 0; i < xobjects.getDict()->getLength(); ++i) {
            PDFValue v;
            xobjects.getDict()->getValueAt(i).copyTo(&v);
            xo->getDict()->set(xobjects.getDict()->getKey(i), v);
        }
        PDFValue copy;
        xo->copyTo(&copy);
        resDict->getDict()->set("XObject", copy);
        xobjects.clear();
    } else {
        resDict->getDict()->set("XObject", xobjects);
    }
    // The page's content between a save and a restore, then the widgets.
    ScopedValue contents;
    pageObj->value.dictGetRaw("Contents", &contents);
    PDFValue list;
    list.initArray(xref);
    PDFValue open = ContentStream(xref, "q %%TAVRO_SAVE_STATE\n");
    list.arrayAppend(RefTo(writer->NewObjectFrom(&open)));
    ScopedValue resolved;
    contents->resolve(xref, &resolved);
    if (resolved->isArray()) {
        for (int i = 0; i < resolved->arrayGetLength(); ++i) {
            PDFValue e;
            resolved->arrayGetRaw(i, &e);
            list.arrayAppend(e);
        }
    } else if (contents->isReference()) {
        PDFValue e;
        list.arrayAppend(*contents->copyTo(&e));
    }
    PDFValue close = ContentStream(xref, "Q %%TAVRO_RESTORE_STATE\n");
    list.arrayAppend(RefTo(writer->NewObjectFrom(&close)));
    PDFValue added = ContentStream(xref, content);
    list.arrayAppend(RefTo(writer->NewObjectFrom(&added)));
    pageObj->value.getDict()->set("Contents", list);
    if (dp) {
        ScopedValue now, nowRes;
        pageObj->value.dictGetRaw("Contents", &now);
        dp->setContents(&now.get());
        resDict->copyTo(&nowRes);
        dp->setResources(&nowRes.get());
    }
    return 1;
}

void WriterAnnotService::RemoveAnnots(int page, const std::vector<PageAnnotation *> &annots) {
    unlinkFromPage(page, annots, false);
}

}  // namespace tavro
