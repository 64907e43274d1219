// Building an annotation's appearance again after an edit and storing it
// in AP through the writer: normal appearances, the two states of check
// boxes and radios, the toggle-layer pair, a redaction's rollover, button
// icons, and the appearances a page's annotations lack.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/EditorValues.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/PDFDate.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/FieldFlags.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "geometry/BoxBounds.h"
#include "writer/Encoders.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"
#include "writer/update/UpdateAppearanceEditor.h"

using tavro::DocumentLock;
using tavro::FetchDict;
using tavro::ObjectOf;
using tavro::RefTo;
using tavro::ScopedValue;

namespace {

// Annotations grown by this much before the page test.
constexpr double kPageTestMargin = 2;
// The on state of a check box that names none.
constexpr const char *kDefaultOnState = "Yes";
// An icon image without integral dimensions is drawn in a square this big.
constexpr int kDefaultIconSide = 100;
constexpr uint32_t kShownBits = AnnotHidden | AnnotNoView;
constexpr uint32_t kNotRebuilt = AnnotModified | AnnotLinkOrMedia | AnnotSuppressed;

// The appearance builder of the update editor for one build; the
// annotation keeps the editor it was last given, so it is put back after.
class AppearanceBuild {
public:
    AppearanceBuild(PageAnnotation *annot, CDocUpdateEditor *editor)
        : m_annot(annot), m_saved(annot->updateEditor), m_editor(editor) {}
    ~AppearanceBuild() { m_annot->updateEditor = m_saved; }
    AppearanceBuild(const AppearanceBuild &) = delete;
    AppearanceBuild &operator=(const AppearanceBuild &) = delete;
    AnnotAppearanceEditor *editor() { return m_editor.GetWriterEditor() ? &m_editor : nullptr; }

private:
    class Editor : public UpdateAppearanceEditor {
    public:
        explicit Editor(CDocUpdateEditor *e) : UpdateAppearanceEditor(e), m_update(e) {}
        CDocUpdateEditor *GetWriterEditor() const { return m_update && m_update->GetWriter() ? m_update : nullptr; }

    private:
        CDocUpdateEditor *m_update;
    };
    PageAnnotation *m_annot;
    AnnotAppearanceEditor *m_saved;
    Editor m_editor;
};

// The current value of a slot, kept to see whether a build changed it.
struct HeldSnapshot {
    explicit HeldSnapshot(const PDFValue &v) : type(v.getType()) {
        if (v.isXPDObj()) obj = v.getXPDObj();
        if (v.isRef()) ref = v.getRef();
        if (v.isStream()) stream = v.getStream();
    }
    bool builtInto(const PDFValue &v) const {
        if (v.isNull() || v.isNone()) return false;
        if (v.getType() != type) return true;
        if (v.isXPDObj()) return v.getXPDObj() != obj;
        if (v.isRef()) return !(v.getRef() == ref);
        if (v.isStream()) return v.getStream() != stream;
        return false;
    }
    PDFValueType type;
    XPDObjBase *obj = nullptr;
    ObjRef ref{0, 0};
    Stream *stream = nullptr;
};

// The field dictionary of a widget: the widget when it is named, else its
// Parent when that is a dictionary.
void FieldOfWidget(const PDFValue &widget, PDFValue *out) {
    ScopedValue t, parent;
    widget.dictGetResolved("T", &t);
    if (!t->isString()) {
        widget.dictGetResolved("Parent", &parent);
        if (parent->isDict()) {
            *out = parent.release();
            return;
        }
    }
    widget.copyTo(out);
}

bool IsPushButtonField(const PDFValue &field, const PDFValue *acroForm) {
    ScopedValue ft, ff;
    LookupInheritedEntry(&field, acroForm, "FT", &ft);
    LookupInheritedEntry(&field, acroForm, "Ff", &ff);
    return ft->isName("Btn") && ff->isInt() && (ff->getInt() & tavro::kFfPushButton);
}

bool IsCheckable(const PDFValue &field, const PDFValue *acroForm) {
    ScopedValue ft;
    LookupInheritedEntry(&field, acroForm, "FT", &ft);
    return ft->isName("Btn") && !IsPushButtonField(field, acroForm);
}

// The first key of AP N other than Off; "Yes" when there is none.
std::string OnStateName(const PDFDict *dict) {
    ScopedValue ap, n;
    dict->getResolved("AP", &ap);
    if (ap->isDict()) ap->getDict()->getResolved("N", &n);
    if (n->isDict())
        for (int i = 0; i < n->getDict()->getLength(); ++i)
            if (std::string(n->getDict()->getKey(i)) != "Off") return n->getDict()->getKey(i);
    return kDefaultOnState;
}

// The raw entry AP/key of a dictionary (AP resolved); none when absent.
void RawAppearanceEntry(const PDFDict *dict, const char *key, PDFValue *out) {
    ScopedValue ap;
    dict->getResolved("AP", &ap);
    if (ap->isDict())
        ap->getDict()->getRaw(key, out);
    else
        out->initNone();
}

void SetHeld(PageAnnotation *annot, PDFValue *slot, PDFValue value) {
    tavro::XRefLockHolder hold(annot->xref);
    annot->dropAppearanceForm();
    slot->clear();
    *slot = value;
}

}  // namespace

const PDFValue *PageAnnotEditor::AcroFormValue() const {
    return m_document && m_document->getCatalog() ? m_document->getCatalog()->getAcroForm() : nullptr;
}

const PDFDict *PageAnnotEditor::AcroFormDict() const {
    const PDFValue *acroForm = AcroFormValue();
    return acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr;
}

int PageAnnotEditor::PageRotation(int page) const {
    DocCatalog *catalog = m_document ? m_document->getCatalog() : nullptr;
    if (!catalog || page < 1 || page > catalog->getPageCount()) return 0;
    return catalog->getPageRotate(page);
}

namespace {

// Whether an AP entry (a stream or a dictionary of states) names num.
bool NamesObject(XRefTable *xref, const PDFValue &entry, int32_t num) {
    if (entry.isReference() && entry.getRefNum() == num) return true;
    ScopedValue states;
    entry.resolve(xref, &states);
    if (!states->isDict()) return false;
    for (int i = 0; i < states->getDict()->getLength(); ++i) {
        const PDFValue &v = states->getDict()->getValueAt(i);
        if (v.isReference() && v.getRefNum() == num) return true;
    }
    return false;
}

}  // namespace

XPDObjBase *PageAnnotEditor::OwnAppearanceObject(PageAnnotation *annot, const PDFValue &raw) {
    if (!raw.isReference()) return nullptr;
    // Files share one stream among widgets (an Off state): another
    // annotation of the page naming it keeps it, and this one gets its own.
    DocCatalog *catalog = m_document->getCatalog();
    DocPage *page = catalog ? catalog->getPage(annot->pageNumber) : nullptr;
    PageAnnotationList *list = page ? page->getAnnotList(true) : nullptr;
    const int32_t num = raw.getRefNum();
    for (int i = 0; list && i < list->getCount(); ++i) {
        PageAnnotation *other = list->getAnnot(i);
        if (other == annot || other->ref.num == annot->ref.num) continue;
        ScopedValue dict, ap;
        if (!FetchDict(m_document, other, &dict.get())) continue;
        dict->dictGetResolved("AP", &ap);
        if (!ap->isDict()) continue;
        for (int k = 0; k < ap->getDict()->getLength(); ++k)
            if (NamesObject(m_document->getXRef(), ap->getDict()->getValueAt(k), num)) return nullptr;
    }
    return ObjectOf(m_writer, raw);
}

// Puts the built stream held in slot into target: the build's own new
// object goes, and slot then names target. Nothing built leaves target.
static void MoveBuiltInto(tavro::PendingEdits *writer, PageAnnotation *annot, PDFValue *slot, XPDObjBase *target) {
    ScopedValue stream;
    slot->resolve(annot->xref, &stream);
    if (!stream->isStream() || (slot->isXPDObj() && slot->getXPDObj() == target)) return;
    if (slot->isXPDObj() && writer) writer->DeleteObject(*slot);
    tavro::SetObjectValue(target, stream.release());
    SetHeld(annot, slot, RefTo(target));
}

int PageAnnotEditor::StoreAppearanceStream(PageAnnotation *annot, XPDObjBase *dict, const char *key, bool forget,
                                           bool stampModified) {
    if (!annot || !dict || !dict->value.isDict() || !m_writer || !key) return 0;
    XRefTable *xref = m_document->getXRef();
    ScopedValue raw;
    RawAppearanceEntry(dict->value.getDict(), key, &raw);
    XPDObjBase *target = nullptr;
    if (raw->isReference()) target = OwnAppearanceObject(annot, raw.get());
    if (target) {
        if (forget) annot->forgetAppearanceForm(dict->value.getDict(), key);
        // The parsed form of the object being rewritten goes, whether AP
        // names it by reference or holds the writer's own object.
        xref->dropCachedObject(raw->getRef());
    }
    if (!target) {
        // The build's own object serves when it made one.
        if (annot->appearance.isXPDObj()) {
            target = annot->appearance.getXPDObj();
        } else {
            ScopedValue stream;
            annot->appearance.resolve(xref, &stream);
            if (!stream->isStream()) return 0;
            PDFValue copy = stream.release();
            target = m_writer->NewObjectFrom(&copy);
            if (!target) return 0;
        }
        GetEditableDict(annot, stampModified);
        ScopedValue ap;
        dict->value.dictGetResolved("AP", &ap);
        PDFValue apCopy = tavro::CopyOrNewDict(xref, ap.get());
        apCopy.getDict()->set(key, RefTo(target));
        dict->value.getDict()->set("AP", apCopy);
    }
    MoveBuiltInto(m_writer, annot, &annot->appearance, target);
    return 1;
}

int PageAnnotEditor::StoreNormalAppearance(PageAnnotation *annot, XPDObjBase *dict, bool stampModified) {
    if (!annot || !dict || !dict->value.isDict() || (annot->flags & AnnotSuppressed)) return 0;
    // A reference is the file's own appearance: nothing was built.
    if (annot->appearance.isRef() || annot->appearance.isNull() || annot->appearance.isNone()) return 0;
    PDFDict *d = dict->value.getDict();
    if (annot->isSubtype("Widget")) {
        const PDFValue *acroForm = AcroFormValue();
        ScopedValue field;
        FieldOfWidget(dict->value, &field);
        if (IsCheckable(field.get(), acroForm)) return 0;
        if (IsPushButtonField(field.get(), acroForm)) {
            // The icon shares the N object: N is written anew.
            ScopedValue n, mk, icon, ap;
            RawAppearanceEntry(d, "N", &n);
            d->getResolved("MK", &mk);
            if (mk->isDict()) mk->getDict()->getRaw("I", &icon);
            if (n->isReference() && icon->isReference() && n->getRefNum() == icon->getRefNum()) {
                d->getRaw("AP", &ap);
                if (XPDObjBase *apObj = ObjectOf(m_writer, ap.get())) {
                    if (apObj->value.isDict()) apObj->value.getDict()->remove("N");
                } else if (ap->isDict()) {
                    PDFValue copy = tavro::CopyOrNewDict(m_document->getXRef(), ap.get());
                    copy.getDict()->remove("N");
                    d->set("AP", copy);
                }
            }
        }
    }
    return StoreAppearanceStream(annot, dict, "N", true, stampModified);
}

int PageAnnotEditor::RefreshAppearance(PageAnnotation *annot, XPDObjBase *dict, int contentFlag) {
    if (!annot || !dict || !dict->value.isDict() || !m_document) return 0;
    RecordUnlessUnrecorded(annot);
    XRefTable *xref = m_document->getXRef();
    PDFDict *d = dict->value.getDict();
    const PDFDict *acroForm = AcroFormDict();
    AppearanceBuild build(annot, m_updateEditor);
    int result = 0;
    if (annot->isSubtype("Widget")) {
        ScopedValue field;
        FieldOfWidget(dict->value, &field);
        const PDFDict *fieldDict = field->isDict() ? field->getDict() : d;
        if (IsCheckable(field.get(), AcroFormValue())) {
            const std::string onName = OnStateName(d);
            ScopedValue onRaw, offRaw, onResolved;
            RawAppearanceEntry(d, "N", &onResolved);
            ScopedValue nDict;
            onResolved->resolve(xref, &nDict);
            if (nDict->isDict()) {
                nDict->getDict()->getRaw(onName.c_str(), &onRaw);
                nDict->getDict()->getRaw("Off", &offRaw);
            }
            XPDObjBase *onObj = OwnAppearanceObject(annot, onRaw.get());
            XPDObjBase *offObj = OwnAppearanceObject(annot, offRaw.get());
            if (!onObj) onObj = m_writer ? m_writer->NewObject() : nullptr;
            if (!offObj) offObj = m_writer ? m_writer->NewObject() : nullptr;
            if (!onObj || !offObj) return 0;
            annot->buildWidgetAppearance(fieldDict, d, acroForm, build.editor(), 1);
            MoveBuiltInto(m_writer, annot, &annot->onAppearance, onObj);
            annot->buildWidgetAppearance(fieldDict, d, acroForm, build.editor(), 0);
            MoveBuiltInto(m_writer, annot, &annot->offAppearance, offObj);
            PDFValue n, ap;
            n.initDict(xref);
            n.getDict()->set(onName.c_str(), RefTo(onObj));
            n.getDict()->set("Off", RefTo(offObj));
            ap.initDict(xref);
            ap.getDict()->set("N", n);
            d->set("AP", ap);
            ScopedValue as;
            d->getResolved("AS", &as);
            SetHeld(annot, &annot->appearance, RefTo(as->isName(onName.c_str()) ? onObj : offObj));
            result = 1;
        } else {
            const HeldSnapshot before(annot->appearance);
            annot->buildWidgetAppearance(fieldDict, d, acroForm, build.editor(), -1);
            if (before.builtInto(annot->appearance)) result = StoreNormalAppearance(annot, dict, true);
        }
    } else if ((annot->flags & AnnotToggleLayer) && !annot->isSubtype("Link") && !annot->isSubtype("Redact")) {
        ScopedValue ca;
        d->getResolved("CA", &ca);
        const double opacity = ca->isNumber() ? ca->getNum() : 1.0;
        const bool hidden = opacity <= 0;
        auto buildAs = [&](double value, const char *key) {
            d->set("CA", tavro::RealValue(value));
            const HeldSnapshot before(annot->appearance);
            annot->buildAppearance(d, acroForm, contentFlag, build.editor(), nullptr, nullptr);
            if (before.builtInto(annot->appearance)) StoreAppearanceStream(annot, dict, key, false, true);
        };
        if (hidden) {
            buildAs(1.0, "N1");
            buildAs(0.0, "N0");
        } else {
            buildAs(0.0, "N0");
            buildAs(opacity, "N1");
        }
        ScopedValue state;
        RawAppearanceEntry(d, hidden ? "N0" : "N1", &state);
        if (state->isReference()) {
            ScopedValue ap;
            d->getResolved("AP", &ap);
            PDFValue apCopy = tavro::CopyOrNewDict(xref, ap.get());
            PDFValue link;
            state->copyTo(&link);
            apCopy.getDict()->set("N", link);
            d->set("AP", apCopy);
            PDFValue held;
            state->copyTo(&held);
            SetHeld(annot, &annot->appearance, held);
            result = 1;
        } else {
            result = StoreAppearanceStream(annot, dict, "N", false, true);
        }
    } else {
        if (annot->isSubtype("Link") && m_document->getCatalog() && annot->pageNumber >= 1 &&
            annot->pageNumber <= m_document->getCatalog()->getPageCount())
            m_document->getCatalog()->getPage(annot->pageNumber);
        if (annot->isSubtype("Redact")) {
            ScopedValue ro;
            d->getRaw("RO", &ro);
            if (!ro->isReference()) RawAppearanceEntry(d, "R", &ro);
            if (!ro->isReference()) RawAppearanceEntry(d, "D", &ro);
            XPDObjBase *rollover = OwnAppearanceObject(annot, ro.get());
            if (!rollover && m_writer) rollover = m_writer->NewObject();
            if (rollover) {
                const HeldSnapshot before(annot->appearance);
                annot->buildAppearance(d, acroForm, contentFlag, build.editor(), nullptr, "R");
                if (before.builtInto(annot->appearance)) {
                    ScopedValue stream;
                    annot->appearance.resolve(xref, &stream);
                    if (annot->appearance.isXPDObj() && annot->appearance.getXPDObj() != rollover)
                        m_writer->DeleteObject(annot->appearance);
                    if (stream->isStream()) tavro::SetObjectValue(rollover, stream.release());
                }
                if (rollover->value.isStream()) {
                    ScopedValue ap;
                    d->getResolved("AP", &ap);
                    PDFValue apCopy = tavro::CopyOrNewDict(xref, ap.get());
                    apCopy.getDict()->set("R", RefTo(rollover));
                    apCopy.getDict()->set("D", RefTo(rollover));
                    d->set("AP", apCopy);
                    d->set("RO", RefTo(rollover));
                }
            }
        }
        const HeldSnapshot before(annot->appearance);
        annot->buildAppearance(d, acroForm, contentFlag, build.editor(), nullptr, "N");
        // A build that made nothing leaves AP N as it was.
        if (before.builtInto(annot->appearance)) result = StoreNormalAppearance(annot, dict, true);
    }
    RecordUnlessUnrecorded(annot);
    return result;
}

int PageAnnotEditor::RebuildAppearancesInRect(int page) {
    EngineDocument *doc = m_document;
    if (!doc || !doc->isOk() || !doc->getCatalog() || page < 1 || page > doc->getCatalog()->getPageCount()) return 0;
    DocumentLock docLock(*doc);
    DocPage *p = doc->getCatalog()->getPage(page);
    PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
    if (!list) return 0;
    const double *crop = p->getCropBox() ? p->getCropBox() : p->getMediaBox();
    if (!crop) return 0;
    if (BaseStream *base = doc->getBaseStream(); base && base->getErrorCode() != 0) return 0;
    int result = 0;
    for (int i = 0; i < list->getCount(); ++i) {
        PageAnnotation *a = list->getAnnot(i);
        if ((a->flags & kShownBits) || (a->flags & kNotRebuilt)) continue;
        const double x0 = std::min(a->rect[0], a->rect[2]) - kPageTestMargin;
        const double x1 = std::max(a->rect[0], a->rect[2]) + kPageTestMargin;
        const double y0 = std::min(a->rect[1], a->rect[3]) - kPageTestMargin;
        const double y1 = std::max(a->rect[1], a->rect[3]) + kPageTestMargin;
        // Boxes that only touch overlap.
        if (x1 < crop[0] || x0 > crop[2] || y1 < crop[1] || y0 > crop[3]) continue;
        result = 1;
        if (a->isSubtype("Link")) continue;
        // One the engine drew in memory for the screen is not in the file.
        ScopedValue fetched, n;
        if (!FetchDict(doc, a, &fetched.get())) continue;
        RawAppearanceEntry(fetched->getDict(), "N", &n);
        if (!n->isNone() && !n->isNull()) continue;
        XPDObjBase *obj = GetEditableDict(a, false);
        if (!obj || !obj->value.isDict()) continue;
        AppearanceBuild build(a, m_updateEditor);
        const HeldSnapshot before(a->appearance);
        if (a->isSubtype("Widget")) {
            ScopedValue field;
            FieldOfWidget(obj->value, &field);
            a->buildWidgetAppearance(field->isDict() ? field->getDict() : obj->value.getDict(), obj->value.getDict(),
                                     AcroFormDict(), build.editor(), -1);
        } else {
            a->buildAppearance(obj->value.getDict(), AcroFormDict(), 0, build.editor(), nullptr, "N");
        }
        if (before.builtInto(a->appearance)) StoreNormalAppearance(a, obj, true);
    }
    return result;
}

Stream *PageAnnotEditor::WriteIconStream(PDFValue dict, const std::string &content) {
    if (!m_updateEditor) {
        // In memory; the writer writes it out with the update.
        char *bytes = static_cast<char *>(std::malloc(content.size() + 1));
        if (!bytes) {
            dict.clear();
            return nullptr;
        }
        std::memcpy(bytes, content.data(), content.size());
        dict.getDict()->set("Length", tavro::IntValue(int32_t(content.size())));
        return new MemStream(bytes, 0, int(content.size()), dict, true);
    }
    std::unique_ptr<CEncoder> chain = m_updateEditor->NewStreamEncoder(dict, false);
    if (!chain) return nullptr;
    if (chain->Put(reinterpret_cast<const uint8_t *>(content.data()), int(content.size())) != int(content.size())) {
        AbortStreamEncoder(std::move(chain));
        return nullptr;
    }
    return m_updateEditor->CloseStreamEncoder(std::move(chain));
}

int PageAnnotEditor::SetButtonImage(PageAnnotation *annot, const PDFValue &image) {
    if (!annot || !m_writer || !m_document) return 0;
    XPDObjBase *obj = GetEditableDict(annot, true);
    if (!obj || !obj->value.isDict()) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFDict *d = obj->value.getDict();
    ScopedValue mk, stream;
    d->getResolved("MK", &mk);
    PDFValue mkCopy = tavro::CopyOrNewDict(xref, mk.get());
    image.resolve(xref, &stream);
    bool haveIcon = false;
    if (stream->isStream()) {
        PDFDict *sd = stream->getStream()->getDict();
        PDFValue form;
        form.initDict(xref);
        PDFDict *fd = form.getDict();
        fd->set("Type", tavro::NameValue("XObject"));
        fd->set("Subtype", tavro::NameValue("Form"));
        PDFValue resources, xobjects, procSet, imageRef;
        resources.initDict(xref);
        xobjects.initDict(xref);
        image.copyTo(&imageRef);
        xobjects.getDict()->set("IMG", imageRef);
        resources.getDict()->set("XObject", xobjects);
        procSet.initArray(xref);
        procSet.arrayAppend(tavro::NameValue("PDF"));
        procSet.arrayAppend(tavro::NameValue("ImageC"));
        resources.getDict()->set("ProcSet", procSet);
        fd->set("Resources", resources);
        std::string content;
        ScopedValue subtype;
        sd->getResolved("Subtype", &subtype);
        if (subtype->isName("Form")) {
            ScopedValue bbox, matrix;
            sd->getResolved("BBox", &bbox);
            sd->getResolved("Matrix", &matrix);
            double b[4] = {0, 0, annot->rect[2] - annot->rect[0], annot->rect[3] - annot->rect[1]};
            double m[6] = {1, 0, 0, 1, 0, 0};
            if (bbox->isArray() && bbox->arrayGetLength() == 4)
                for (int i = 0; i < 4; ++i) b[i] = tavro::ArrayNumberAt(bbox.get(), i, b[i]);
            if (matrix->isArray() && matrix->arrayGetLength() == 6)
                for (int i = 0; i < 6; ++i) m[i] = tavro::ArrayNumberAt(matrix.get(), i, m[i]);
            double box[4];
            tavro::MapBoxCorners(m, b, box);
            fd->set("BBox", tavro::MakeRealArray(xref, box, 4));
            content = "q /IMG Do Q";
        } else {
            ScopedValue w, h;
            sd->getResolved("Width", &w);
            sd->getResolved("Height", &h);
            const int width = w->isInt() ? w->getInt() : kDefaultIconSide;
            const int height = h->isInt() ? h->getInt() : kDefaultIconSide;
            const double box[4] = {0, 0, double(width), double(height)};
            fd->set("BBox", tavro::MakeRealArray(xref, box, 4));
            content = "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /IMG Do Q";
        }
        Stream *written = WriteIconStream(form, content);
        if (written) {
            PDFValue s;
            s.initStream(written);
            if (XPDObjBase *iconObj = m_writer->NewObjectFrom(&s)) {
                mkCopy.getDict()->set("I", RefTo(iconObj));
                haveIcon = true;
            }
        }
    }
    if (!haveIcon) mkCopy.getDict()->remove("I");
    d->set("MK", mkCopy);
    ScopedValue oldImage;
    d->getRaw("TAVRO_IMAGE", &oldImage);
    const int32_t newNum = image.isReference() ? image.getRefNum() : 0;
    if (oldImage->isReference() && oldImage->getRefNum() != newNum) {
        if (oldImage->isRef()) xref->dropCachedObject(oldImage->getRef());
        m_writer->DeleteObject(oldImage.get());
    }
    if (haveIcon && newNum >= 1) {
        PDFValue ref;
        image.copyTo(&ref);
        d->set("TAVRO_IMAGE", ref);
    } else {
        d->remove("TAVRO_IMAGE");
    }
    RefreshAppearance(annot, obj, 1);
    return 1;
}

int PageAnnotEditor::GetButtonImage(int index) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !m_document) return 0;
    DocumentLock docLock(*m_document);
    ScopedValue dict, mk, icon, res, xobjects, img;
    if (!FetchDict(m_document, a, &dict.get())) return 0;
    dict->dictGetResolved("MK", &mk);
    if (!mk->isDict()) return 0;
    mk->dictGetResolved("I", &icon);
    if (!icon->isStream()) return 0;
    icon->getStream()->getDict()->getResolved("Resources", &res);
    if (!res->isDict()) return 0;
    res->dictGetResolved("XObject", &xobjects);
    if (!xobjects->isDict()) return 0;
    xobjects->getDict()->getRaw("IMG", &img);
    return img->isReference() ? img->getRefNum() : 0;
}
