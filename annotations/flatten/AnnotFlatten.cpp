// Flattening and burn-in: each appearance becomes a form XObject of the
// page, drawn by a line of content appended after the page's own.
#include "annotations/flatten/AnnotFlatten.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "core/CachedBlockStream.h"
#include "core/DynStringPtr.h"
#include "core/PDFDate.h"
#include "core/StrHash.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "geometry/BoxBounds.h"
#include "pageedit/rewrite/RedactMarks.h"
#include "pageedit/rewrite/StreamCopy.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/UpdateAppearanceEditor.h"

using tavro::ScopedValue;

namespace {

constexpr uint32_t kNotDrawnFlags = AnnotHidden | AnnotNoView;
// Names F<num>_<n> tried before giving up on a page whose resources hold
// them all (a damaged or hostile file).
constexpr int kMaxNameTries = 100000;
// The appearance state that asks the generator for a mark's applied face.
constexpr const char *kRedactAppliedState = "R";

// The font manager's deferred mode for one operation; it always ends.
class DeferredFonts {
public:
    explicit DeferredFonts(CDocUpdateEditor *editor) : fonts(editor ? editor->GetFontManager() : nullptr) {
        if (fonts) fonts->SetDeferFinishing(true);
    }
    ~DeferredFonts() {
        if (fonts) fonts->SetDeferFinishing(false);
    }
    DeferredFonts(const DeferredFonts &) = delete;
    DeferredFonts &operator=(const DeferredFonts &) = delete;
    void finish() {
        if (fonts) fonts->FinishFonts();
    }

private:
    CFontManager *fonts;
};

// Whole numbers as integers; others with the fewest decimals that read
// back the same (never an exponent, which content cannot hold).
void AppendNumber(std::string &out, double v) {
    constexpr double kWholeLimit = 1e9;
    if (std::fabs(v) < kWholeLimit && v == std::floor(v)) {
        out += std::to_string(static_cast<long long>(v));
        return;
    }
    XBuffer b;
    b.InitMemory(32, 32);
    WriteReal(&b, v);
    out.append(reinterpret_cast<const char *>(b.getData()), size_t(b.getLength()));
}

// Numbers of an array entry of a dictionary; false unless it has count.
bool ReadNumbers(const PDFDict *dict, const char *key, double *out, int count) {
    ScopedValue a;
    dict->getResolved(key, &a);
    if (!a->isArray() || a->arrayGetLength() != count) return false;
    for (int i = 0; i < count; ++i) {
        ScopedValue v;
        a->arrayGetResolved(i, &v);
        if (!v->isNumber()) return false;
        out[i] = v->getNum();
    }
    return true;
}

// The matrix placing a form's transformed BBox on the rectangle.
void FormToRect(const PDFDict *form, const double *rect, double *m) {
    m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1, m[4] = 0, m[5] = 0;
    double box[4], fm[6] = {1, 0, 0, 1, 0, 0};
    if (!ReadNumbers(form, "BBox", box, 4)) return;
    if (!ReadNumbers(form, "Matrix", fm, 6)) fm[0] = 1, fm[1] = 0, fm[2] = 0, fm[3] = 1, fm[4] = 0, fm[5] = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tavro::MapBoxCorners(fm, box, &x0, &y0, &x1, &y1);
    const double rx0 = std::fmin(rect[0], rect[2]), ry0 = std::fmin(rect[1], rect[3]);
    const double rx1 = std::fmax(rect[0], rect[2]), ry1 = std::fmax(rect[1], rect[3]);
    const double sx = x1 - x0 != 0 ? (rx1 - rx0) / (x1 - x0) : 1;
    const double sy = y1 - y0 != 0 ? (ry1 - ry0) / (y1 - y0) : 1;
    m[0] = sx, m[3] = sy, m[4] = rx0 - sx * x0, m[5] = ry0 - sy * y0;
}

// The appearance to draw: a Redact mark's applied face (RO, else AP R,
// else AP D), else the cached appearance; resolved into out.
void ChooseAppearance(XRefTable *xref, PageAnnotation *a, const PDFValue &dict, PDFValue *out) {
    if (a->isSubtype("Redact") && dict.isDict()) {
        ScopedValue ro, ap, r, d;
        dict.dictGetResolved("RO", &ro);
        if (ro->isStream()) {
            ro->copyTo(out);
            return;
        }
        dict.dictGetResolved("AP", &ap);
        if (ap->isDict()) {
            ap->dictGetResolved("R", &r);
            if (r->isStream()) {
                r->copyTo(out);
                return;
            }
            ap->dictGetResolved("D", &d);
            if (d->isStream()) {
                d->copyTo(out);
                return;
            }
        }
    }
    a->appearance.resolve(xref, out);
}

// Whether a Redact mark holds its applied face (RO, or AP R or D).
bool HasAppliedFace(EngineDocument *doc, PageAnnotation *a) {
    ScopedValue dict, ro, ap, r, d;
    if (!tavro::FetchDict(doc, a, &dict.get())) return false;
    dict->dictGetResolved("RO", &ro);
    if (ro->isStream()) return true;
    dict->dictGetResolved("AP", &ap);
    if (!ap->isDict()) return false;
    ap->dictGetResolved("R", &r);
    ap->dictGetResolved("D", &d);
    return r->isStream() || d->isStream();
}

// A new form XObject object holding a copy of the appearance stream (its
// data as encoded), with the form entries and the private record added.
XPDObj *NewFlattenedForm(CDocUpdateEditor *editor, const PDFValue &appearance, const char *privateName) {
    PDFValue dict = tavro::CopyStreamDict(editor, appearance);
    PDFDict *d = dict.getDict();
    d->set("Type", tavro::NameValue("XObject"));
    d->set("Subtype", tavro::NameValue("Form"));
    d->set("FormType", tavro::IntValue(1));
    if (privateName) {
        PDFValue record, info;
        info.initDict(editor->xref());
        const tavro::DynStringPtr now(CurrentPDFDateString());
        info.getDict()->set("LastModified", tavro::StringValue(now->getCString(), now->getLength()));
        info.getDict()->set("Private", tavro::NameValue(privateName));
        record.initDict(editor->xref());
        record.getDict()->set("TavroReader_Update", info);
        d->set("PieceInfo", record);
    }
    return tavro::NewStreamObjectCopy(editor, appearance, dict);
}

// "F<num>", else "F<num>_<n>" with the first free n.
std::string FreeName(const PDFDict *xobjects, int32_t num) {
    std::string name = "F" + std::to_string(num);
    for (int n = 0; xobjects->hasKey(name.c_str()) && n < kMaxNameTries; ++n)
        name = "F" + std::to_string(num) + "_" + std::to_string(n);
    return name;
}

// What a page held before it was flattened, to give back when a later
// page fails.
struct SavedPage {
    int page = 0;
    PDFValue dict;  // the page object's value
    ~SavedPage() { dict.clear(); }
};

void RestorePage(PageAnnotEditor &editor, const SavedPage &saved) {
    EngineDocument *doc = editor.document();
    const ObjRef *ref = doc->getCatalog()->getPageRef(saved.page);
    XTavroIncrementalWriter *writer = editor.updateEditor()->GetWriter();
    XPDObj *obj = ref ? writer->EditObject(ref->num, ref->gen) : nullptr;
    if (!obj) return;
    PDFValue copy;
    saved.dict.copyTo(&copy);
    obj->SetValue(copy);
    if (DocPage *p = doc->getCatalog()->getPage(saved.page)) {
        ScopedValue contents, resources;
        saved.dict.dictGetRaw("Contents", &contents);
        saved.dict.dictGetResolved("Resources", &resources);
        p->setContents(&contents.get());
        if (resources->isDict()) p->setResources(&resources.get());
    }
}

bool SavePage(PageAnnotEditor &editor, int page, std::vector<std::unique_ptr<SavedPage>> &done) {
    EngineDocument *doc = editor.document();
    const ObjRef *ref = doc->getCatalog()->getPageRef(page);
    if (!ref) return false;
    auto saved = std::make_unique<SavedPage>();
    saved->page = page;
    doc->getXRef()->fetch(ref->num, ref->gen, &saved->dict);
    if (!saved->dict.isDict()) return false;
    done.push_back(std::move(saved));
    return true;
}

bool Usable(PageAnnotEditor &editor) {
    return editor.document() && editor.document()->getCatalog() && editor.updateEditor() &&
           editor.updateEditor()->GetWriter();
}

}  // namespace

std::vector<PageAnnotation *> tavro::PageAnnotsOf(EngineDocument *doc, int page) {
    std::vector<PageAnnotation *> out;
    DocPage *p = doc->getCatalog()->getPage(page);
    PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
    for (int i = 0; list && i < list->getCount(); ++i)
        if (PageAnnotation *a = list->getAnnot(i)) out.push_back(a);
    return out;
}

int FlattenAnnots(PageAnnotEditor &editor, int page, const std::vector<PageAnnotation *> &annots,
                  const char *privateName, int mode, std::vector<PageAnnotation *> *flattened) {
    EngineDocument *doc = editor.document();
    CDocUpdateEditor *update = editor.updateEditor();
    if (!Usable(editor)) return 0;
    XRefTable *xref = doc->getXRef();
    DocCatalog *catalog = doc->getCatalog();
    const ObjRef *pageRef = catalog->getPageRef(page);
    DocPage *docPage = catalog->getPage(page);
    if (!pageRef || !docPage) return 0;
    const PDFValue *acroForm = catalog->getAcroForm();
    std::vector<PageAnnotation *> drawn;
    for (PageAnnotation *a : annots) {
        if (!a || (a->flags & (kNotDrawnFlags | AnnotSuppressed))) continue;
        // A Redact mark burns in with its applied face: made here (its
        // interior colour and overlay text) when the mark holds none.
        const bool appliedFace = mode == 0 && a->isSubtype("Redact") && !HasAppliedFace(doc, a);
        if (appliedFace || ((a->appearance.isNone() || a->appearance.isNull()) && !a->isSubtype("Widget"))) {
            ScopedValue dict;
            if (tavro::FetchDict(doc, a, &dict.get())) {
                UpdateAppearanceEditor appearance(update);
                a->buildAppearance(dict->getDict(), acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr, 0,
                                   &appearance, nullptr, appliedFace ? kRedactAppliedState : nullptr);
            }
        }
        drawn.push_back(a);
    }
    if (drawn.empty()) return 1;
    ScopedValue pageDict;
    xref->fetch(pageRef->num, pageRef->gen, &pageDict);
    if (!pageDict->isDict()) return 0;
    // The page's own resources, inherited ones included: a page that took
    // its fonts from its Pages node keeps them.
    PDFValue resources, xobjects;
    if (const PDFValue *current = docPage->getResourceDict()) update->CopyValue(*current, &resources, nullptr);
    if (!resources.isDict()) resources.initDict(xref);
    {
        ScopedValue existing;
        resources.dictGetResolved("XObject", &existing);
        if (existing->isDict()) update->CopyValue(existing.get(), &xobjects, nullptr);
    }
    if (!xobjects.isDict()) xobjects.initDict(xref);
    std::string content;
    std::vector<XPDObj *> forms;
    std::vector<PageAnnotation *> used;
    for (PageAnnotation *a : drawn) {
        ScopedValue dict, appearance;
        if (a->ref.num > 0) xref->fetch(a->ref.num, a->ref.gen, &dict);
        ChooseAppearance(xref, a, dict.get(), &appearance);
        if (!appearance->isStream()) continue;
        XPDObj *form = NewFlattenedForm(update, appearance.get(), privateName);
        if (!form) continue;
        forms.push_back(form);
        used.push_back(a);
        const std::string name = FreeName(xobjects.getDict(), a->ref.num);
        PDFValue link;
        xobjects.getDict()->set(name.c_str(), *link.initXPDObj(form));
        // Widgets too go through BBox and Matrix: a bare translation
        // misplaces rotated ones.
        double m[6];
        FormToRect(appearance->getStream()->getDict(), a->rect, m);
        content += "q ";
        for (double v : m) {
            AppendNumber(content, v);
            content += ' ';
        }
        content += "cm /" + name + " Do Q\n";
    }
    if (content.empty()) {
        resources.clear();
        xobjects.clear();
        if (flattened) flattened->clear();
        return 1;
    }
    if (!update->AppendPageContent(page, nullptr, content, privateName && *privateName ? privateName : nullptr,
                                   false)) {
        XTavroIncrementalWriter *writer = update->GetWriter();
        for (XPDObj *f : forms) writer->MarkDeleted(f);
        resources.clear();
        xobjects.clear();
        return 0;
    }
    resources.getDict()->set("XObject", xobjects);
    XPDObj *obj = update->GetWriter()->EditObject(pageRef->num, pageRef->gen);
    PDFValue stored;
    resources.copyTo(&stored);
    if (obj && obj->value.isDict())
        obj->value.getDict()->set("Resources", stored);
    else
        stored.clear();
    docPage->setResources(&resources);
    resources.clear();
    if (flattened) *flattened = used;
    return 1;
}

int FlattenSelected(PageAnnotEditor &editor, int index, const char *privateName) {
    if (!Usable(editor)) return 0;
    PageAnnotation *a = editor.GetAnnot(index);
    if (!a) return 0;
    tavro::DocumentLock lock(*editor.document());
    DeferredFonts fonts(editor.updateEditor());
    const int page = editor.CurrentPage();
    std::vector<PageAnnotation *> done;
    int result = FlattenAnnots(editor, page, {a}, privateName, 1, &done);
    if (result && !done.empty()) result = editor.RemoveAnnots(page, done);
    editor.AddChange(page, 0, 0, 0, 0, 0);
    if (result) fonts.finish();
    return result;
}

namespace {

// Flattens the chosen annotations of each page; on a failure the pages
// done get their content back and nothing is removed.
template <class Choose>
int FlattenPages(PageAnnotEditor &editor, int first, int last, int mode, Choose choose) {
    tavro::DocumentLock lock(*editor.document());
    DeferredFonts fonts(editor.updateEditor());
    std::vector<std::unique_ptr<SavedPage>> saved;
    std::vector<std::pair<int, std::vector<PageAnnotation *>>> removals;
    bool failed = false;
    for (int page = first; page <= last && !failed; ++page) {
        const std::vector<PageAnnotation *> list = choose(page);
        if (list.empty()) continue;
        if (!SavePage(editor, page, saved)) {
            failed = true;
            break;
        }
        std::vector<PageAnnotation *> drawn;
        if (!FlattenAnnots(editor, page, list, nullptr, mode, &drawn)) {
            failed = true;
            break;
        }
        removals.emplace_back(page, drawn);
    }
    if (failed) {
        for (const auto &s : saved) RestorePage(editor, *s);
        return 0;
    }
    for (const auto &[page, list] : removals) {
        if (!list.empty()) editor.RemoveAnnots(page, list);
        editor.AddChange(page, 0, 0, 0, 0, 0);
    }
    fonts.finish();
    return 1;
}

bool InSet(const StrHash *subtypes, const PageAnnotation *a) {
    const char *name = a->getSubtypeName();
    int bucket = 0;
    return name && subtypes->findNodeCStr(name, &bucket) != nullptr;
}

}  // namespace

int FlattenAll(PageAnnotEditor &editor, const StrHash *subtypes) {
    if (!Usable(editor)) return 0;
    const bool some = subtypes && subtypes->getLength() > 0;
    EngineDocument *doc = editor.document();
    return FlattenPages(editor, 1, doc->getPageCount(), 1, [&](int page) {
        std::vector<PageAnnotation *> list;
        for (PageAnnotation *a : tavro::PageAnnotsOf(doc, page)) {
            if (a->flags & (kNotDrawnFlags | AnnotLinkOrMedia | AnnotSuppressed)) continue;
            if (a->isSubtype("Widget") || a->isSubtype("Link") || a->isSubtype("Popup")) continue;
            if (some && !InSet(subtypes, a)) continue;
            list.push_back(a);
        }
        return list;
    });
}

int BurnInRedactMarks(PageAnnotEditor &editor, int page) {
    if (!Usable(editor)) return 0;
    EngineDocument *doc = editor.document();
    const int first = page > 0 ? page : 1, last = page > 0 ? page : doc->getPageCount();
    return FlattenPages(editor, first, last, 0, [&](int p) { return CollectRedactAnnots(doc, p); });
}
