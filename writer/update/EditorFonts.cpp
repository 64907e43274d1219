// Direct font dictionaries become objects of their own, so that written
// text can refer to them and their resources can be completed later.
#include <mutex>
#include <vector>

#include "core/IntHash.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::ScopedValue;

namespace {

// Moves a direct dictionary held in slot into a new writer object and puts
// the reference in its place.
XPDObj *MoveIntoObject(XTavroIncrementalWriter *writer, PDFValue *slot) {
    XPDObj *obj = writer->NewObject();
    obj->SetValue(*slot);
    slot->initXPDObj(obj);
    return obj;
}

// Turns every direct font of a Font dictionary into an object, with its
// direct descendant fonts. Gives the number of fonts converted.
int ConvertDirectFonts(XTavroIncrementalWriter *writer, PDFDict *fonts) {
    int count = 0;
    for (int i = 0; i < fonts->getLength(); ++i) {
        auto &slot = const_cast<PDFValue &>(fonts->getValueAt(i));
        if (!slot.isDict()) continue;
        XPDObj *font = MoveIntoObject(writer, &slot);
        ++count;
        ScopedValue descendants;
        font->value.dictGetResolved("DescendantFonts", &descendants);
        if (!descendants->isArray()) continue;
        bool replaced = false;
        PDFArray *array = descendants->getArray();
        for (int k = 0; k < array->getLength(); ++k) {
            if (!array->at(k).isDict()) continue;
            MoveIntoObject(writer, &array->at(k));
            replaced = true;
        }
        if (replaced) font->value.getDict()->set("DescendantFonts", descendants.release());
    }
    return count;
}

// The number an object value stands for in a visited set: a reference's
// number, a new writer object's by its address-free source number.
int32_t VisitKey(const PDFValue &v) { return v.getRefNum(); }

bool Visit(IntHash *visited, const PDFValue &v) {
    if (!v.isReference() || visited->lookup(VisitKey(v))) return false;
    visited->add(VisitKey(v), reinterpret_cast<void *>(1));
    return true;
}

}  // namespace

int CDocUpdateEditor::MakeFormFontsIndirect() {
    if (!writer || !document || !document->getCatalog()) return 0;
    const PDFValue *form = document->getCatalog()->getAcroForm();
    if (!form->isDict()) return 0;
    ScopedValue dr, fonts;
    form->dictGetResolved("DR", &dr);
    if (!dr->isDict()) return 0;
    dr->dictGetResolved("Font", &fonts);
    if (!fonts->isDict()) return 0;
    const int count = ConvertDirectFonts(writer, fonts->getDict());
    if (count > 0) {
        if (XPDObj *formObject = GetAcroFormObject()) {
            PDFValue changed;
            formObject->value.getDict()->set("DR", *dr->copyTo(&changed));
            PDFValue *held = document->getCatalog()->getAcroFormForEdit();
            held->clear();
            formObject->value.copyTo(held);
        }
    }
    return count;
}

int CDocUpdateEditor::MakeObjectFontsIndirect(IntHash *visitedA, const PDFValue &object) {
    if (!writer || !document) return 0;
    IntHash ownSet;
    IntHash *visited = visitedA ? visitedA : &ownSet;
    XRefTable *x = xref();
    DocCatalog *catalog = document->getCatalog();
    int total = 0;
    // A work list: forms inside forms nest as deep as the file says.
    std::vector<PDFValue> work{object};
    while (!work.empty()) {
        const PDFValue raw = work.back();
        work.pop_back();
        ScopedValue value;
        raw.resolve(x, &value);
        PDFDict *dict = value->isDict()     ? value->getDict()
                        : value->isStream() ? value->getStream()->getDict()
                                            : nullptr;
        if (!dict) continue;
        DocPage *page = nullptr;
        if (value->isDict() && value->isDictOfType("Page") && raw.isReference()) {
            const ObjRef ref = raw.getRef();
            page = tavro::LoadedPage(document, catalog->findPage(ref.num, ref.gen < 0 ? 0 : ref.gen));
        }
        if (page) {
            ScopedValue annots;
            page->getAnnots()->resolve(x, &annots);
            for (int i = 0; annots->isArray() && i < annots->arrayGetLength(); ++i) {
                ScopedValue annot, ap;
                annots->arrayGetResolved(i, &annot);
                if (!annot->isDict()) continue;
                annot->dictGetResolved("AP", &ap);
                for (int k = 0; ap->isDict() && k < ap->getDict()->getLength(); ++k) {
                    ScopedValue entry, entryRaw;
                    ap->dictGetResolvedAt(k, &entry);
                    ap->dictGetRawAt(k, &entryRaw);
                    if (entry->isStream() && Visit(visited, entryRaw.get())) work.push_back(entryRaw.get());
                    for (int s = 0; entry->isDict() && s < entry->getDict()->getLength(); ++s) {
                        const PDFValue &state = entry->getDict()->getValueAt(s);
                        ScopedValue stream;
                        state.resolve(x, &stream);
                        if (stream->isStream() && Visit(visited, state)) work.push_back(state);
                    }
                }
            }
        }
        ScopedValue resources;
        if (page) {
            if (const PDFValue *held = page->getResourceDict()) held->copyTo(&resources);
        } else {
            dict->getResolved("Resources", &resources);
        }
        if (!resources->isDict()) continue;
        ScopedValue fonts, xobjects;
        resources->dictGetResolved("Font", &fonts);
        const int converted = fonts->isDict() ? ConvertDirectFonts(writer, fonts->getDict()) : 0;
        resources->dictGetResolved("XObject", &xobjects);
        for (int i = 0; xobjects->isDict() && i < xobjects->getDict()->getLength(); ++i) {
            const PDFValue &entry = xobjects->getDict()->getValueAt(i);
            if (Visit(visited, entry)) work.push_back(entry);
        }
        if (converted == 0) continue;
        total += converted;
        if (fonts->isDict()) resources->getDict()->set("Font", fonts.release());
        PDFValue changedResources;
        dict->set("Resources", *resources->copyTo(&changedResources));
        if (XPDObj *own = writer->GetObject(raw)) {
            PDFValue changed;
            own->SetValue(*value->copyTo(&changed));
        }
        if (page) {
            page->setResources(&resources.get());
        } else if (raw.isRef()) {
            // Parsed again with the new fonts.
            x->dropCachedObject(raw.getRef());
        }
    }
    return total;
}

int CDocUpdateEditor::MakePageFontsIndirect(IntHash *visitedA) {
    if (!writer || !document) return 0;
    IntHash ownSet;
    IntHash *visited = visitedA ? visitedA : &ownSet;
    int total = 0;
    for (int n = 1; n <= document->getPageCount(); ++n) {
        if (!tavro::LoadedPage(document, n)) continue;
        const ObjRef *ref = document->getCatalog()->getPageRef(n);
        if (!ref) continue;
        PDFValue pageRef;
        pageRef.initRef(ref->num, ref->gen);
        total += MakeObjectFontsIndirect(visited, pageRef);
    }
    return total;
}
