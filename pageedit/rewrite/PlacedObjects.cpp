// Placed objects and pen fields: an XObject drawn on a page fitted into a
// rectangle, the pen-field XObjects of a page found and taken out with the
// content that draws them, and image objects deleted with their masks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "geometry/PlaneGeometry.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::ScopedValue;

namespace {

constexpr int kMatrixDecimals = 4;
constexpr double kDegrees = 180;
// Resource names tried before giving up: far more than any page holds.
constexpr int kMaxNameCounter = 1 << 16;

void AppendNumber(std::string &out, double v) {
    char buffer[tavro::kNumberBufferSize];
    const char *text;
    int length;
    FormatNumber(buffer, kMatrixDecimals, true, false, &text, &length, v);
    out.append(text, size_t(length));
}

// The page dictionary as edited (the writer's copy when there is one).
void FetchPageDict(EngineDocument *doc, int page, PDFValue *out) {
    const ObjRef *ref = doc->getCatalog()->getPageRef(page);
    if (!ref) return;
    ScopedValue link;
    doc->getXRef()->makeRef(ref->num, ref->gen, &link);
    link->resolve(doc->getXRef(), out);
}

// The page's own XObject resources, resolved (none when they are not a
// dictionary).
void PageXObjects(EngineDocument *doc, int page, PDFValue *out) {
    ScopedValue dict, resources;
    FetchPageDict(doc, page, &dict);
    if (dict->isDict()) dict->dictGetResolved("Resources", &resources);
    if (resources->isDict()) resources->dictGetResolved("XObject", out);
}

// The marking of application app with marker: PieceInfo's app entry with
// Private /marker (the short form), or a Private dictionary whose MC is
// that name (the long form). The editor marks pen-field forms so.
bool IsMarked(XRefTable *xref, const PDFValue &entry, const char *app, const char *marker) {
    ScopedValue object, pieceInfo, record, priv, mc;
    entry.resolve(xref, &object);
    if (!object->isStream()) return false;
    PDFDict *dict = object->getStream()->getDict();
    if (!dict) return false;
    dict->getResolved("PieceInfo", &pieceInfo);
    if (!pieceInfo->isDict()) return false;
    pieceInfo->dictGetResolved(app, &record);
    if (!record->isDict()) return false;
    record->dictGetResolved("Private", &priv);
    if (priv->isName(marker)) return true;
    if (priv->isDict()) priv->dictGetResolved("MC", &mc);
    return mc->isName(marker);
}

// Drops a reference's object from the caches and from the document.
void DeleteLinked(XTavroWriter *writer, XRefTable *xref, const PDFValue &link) {
    if (!link.isReference()) return;
    xref->dropCachedObject(link.getRef());
    writer->DeleteObject(link);
}

}  // namespace

bool FitXObject(double w0, double h0, bool image, int rotation, const TBox &rect, double *m) {
    if (!(w0 > 0 && h0 > 0) || !std::isfinite(w0) || !std::isfinite(h0)) return false;
    double angle = rotation * std::numbers::pi / kDegrees;
    NormalizeAngle(angle);
    const double cs = rotation % 360 == 0 ? 1 : std::cos(angle), sn = rotation % 360 == 0 ? 0 : std::sin(angle);
    // The object's box turned by the page's rotation: the unit square
    // stretched to w0 by h0 for an image, the w0 by h0 box for a form.
    // Both keep their proportions at every rotation.
    const double a0 = image ? w0 * cs : cs, b0 = image ? w0 * sn : sn;
    const double c0 = image ? -h0 * sn : -sn, d0 = image ? h0 * cs : cs;
    const double ux = image ? 1 : w0, uy = image ? 1 : h0;
    const double xs[4] = {0, a0 * ux, c0 * uy, a0 * ux + c0 * uy};
    const double ys[4] = {0, b0 * ux, d0 * uy, b0 * ux + d0 * uy};
    double bw = 0, bh = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            bw = std::fmax(bw, xs[i] - xs[j]);
            bh = std::fmax(bh, ys[i] - ys[j]);
        }
    const double W = rect.x1 - rect.x0, H = rect.y1 - rect.y0;
    const double s = W == 0 || H == 0 || bw == 0 || bh == 0 ? 1 : std::fmin(W / bw, H / bh);
    m[0] = s * a0;
    m[1] = s * b0;
    m[2] = s * c0;
    m[3] = s * d0;
    const double cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
    m[4] = cx - (ux / 2 * m[0] + uy / 2 * m[2]);
    m[5] = cy - (ux / 2 * m[1] + uy / 2 * m[3]);
    return true;
}

int CPageEditSession::PlaceXObject(int objectNumber, int page, double x0, double y0, double x1, double y1, int rotation,
                                   const char *tag) {
    if (!editor || !document || !document->isOk() || !writer) return 0;
    if (page < 1 || page > document->getPageCount()) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    XRefTable *xref = document->getXRef();
    ScopedValue ref, object;
    xref->makeRef(objectNumber, -1, &ref);
    ref->resolve(xref, &object);
    if (!ref->isReference() || !object->isStream() || !object->getStream()->getDict()) return 0;
    ScopedValue subtype;
    object->getStream()->getDict()->getResolved("Subtype", &subtype);
    const bool image = subtype->isName("Image");
    double w0 = 0, h0 = 0;
    editor->GetXObjectSize(objectNumber, &w0, &h0);
    DocPage *docPage = tavro::LoadedPage(document, page);
    if (!docPage) return 0;
    const TBox rect(std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1));
    double m[6];
    // Without a natural size there is nothing to fit (the scale would be
    // infinite).
    if (!FitXObject(w0, h0, image, rotation + document->getCatalog()->getPageRotate(page), rect, m)) return 0;

    // The first of Im12, Im12_0, Im12_1 ... the page's resources (its own
    // or inherited) do not hold.
    const PDFValue *resources = docPage->getResourceDict();
    ScopedValue xobjects;
    if (resources) resources->dictGetResolved("XObject", &xobjects);
    auto taken = [&](const std::string &name) {
        if (!xobjects->isDict()) return false;
        ScopedValue entry;
        xobjects->dictGetRaw(name.c_str(), &entry);
        return !entry->isNone() && !entry->isNull();
    };
    const std::string base = (image ? "Im" : "Fm") + std::to_string(objectNumber);
    std::string name = base;
    for (int counter = 0; taken(name); ++counter) {
        if (counter >= kMaxNameCounter) return 0;
        name = base + "_" + std::to_string(counter);
    }
    PDFValue entries, link;
    entries.initDict(xref);
    entries.getDict()->set(name.c_str(), *ref->copyTo(&link));
    if (!editor->SetPageResources(page, "XObject", entries)) return 0;

    std::string content = "q ";
    for (double v : m) {
        AppendNumber(content, v);
        content += ' ';
    }
    content += "cm /" + name + " Do Q\n";
    if (editor->AppendPageContent(page, nullptr, content, tag ? tag : CDocUpdateEditor::kPenFieldTag, false)) return 1;
    // Nothing draws the new entry: it leaves the resources again.
    PDFValue undo, none;
    undo.initDict(xref);
    undo.getDict()->set(name.c_str(), *none.initNone());
    editor->SetPageResources(page, "XObject", undo);
    return 0;
}

std::vector<std::string> CPageEditSession::ListPenFields(int page, const char *app, const char *marker) {
    std::vector<std::string> names;
    if (!editor || !document || !document->isOk()) return names;
    if (page < 1 || page > document->getPageCount()) return names;
    std::lock_guard<EngineDocument> hold(*document);
    ScopedValue xobjects;
    PageXObjects(document, page, &xobjects);
    for (int i = 0; xobjects->isDict() && i < xobjects->getDict()->getLength(); ++i)
        if (IsMarked(document->getXRef(), xobjects->getDict()->getValueAt(i),
                     app ? app : CDocUpdateEditor::kPenFieldApp, marker ? marker : CDocUpdateEditor::kPenFieldTag))
            names.emplace_back(xobjects->getDict()->getKey(i));
    return names;
}

int CPageEditSession::RemovePenFields(int page, const char *name, int wrapFirst, const char *app, const char *tag) {
    if (!editor || !document || !document->isOk() || !writer) return 0;
    if (page < 1 || page > document->getPageCount()) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    XRefTable *xref = document->getXRef();
    std::vector<std::string> names;
    if (name) {
        ScopedValue xobjects, entry;
        PageXObjects(document, page, &xobjects);
        if (xobjects->isDict()) xobjects->dictGetRaw(name, &entry);
        if (entry->isNone() || entry->isNull()) return 0;
        names.emplace_back(name);
    } else {
        names = ListPenFields(page, app, tag);
    }
    // The content first: when it cannot change, the resources stay too and
    // the page is as it was.
    if (!editor->RemovePenFieldContent(page, nullptr, name, wrapFirst != 0, tag ? tag : CDocUpdateEditor::kPenFieldTag))
        return 0;
    if (!names.empty()) {
        PDFValue entries, none;
        entries.initDict(xref);
        for (const std::string &n : names) entries.getDict()->set(n.c_str(), *none.initNone());
        editor->SetPageResources(page, "XObject", entries);
    }
    editor->RefreshPageContents(page, nullptr);
    return 1;
}

int CPageEditSession::DeleteImageXObject(int objectNumber) {
    if (!editor || !document || !document->isOk() || !writer) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    XRefTable *xref = document->getXRef();
    ScopedValue ref, object;
    xref->makeRef(objectNumber, -1, &ref);
    if (!ref->isReference()) return 0;
    ref->resolve(xref, &object);
    if (object->isStream() && object->getStream()->getDict())
        for (const char *mask : {"SMask", "Mask"}) {
            ScopedValue raw;
            object->getStream()->getDict()->getRaw(mask, &raw);
            DeleteLinked(writer, xref, raw.get());
        }
    DeleteLinked(writer, xref, ref.get());
    return 1;
}
