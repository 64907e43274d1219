#include "editormodule/stamps/DocumentStamps.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <set>
#include <vector>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "editormodule/stamps/HeaderFooterData.h"
#include "editormodule/stamps/StampObjects.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::ScopedValue;

namespace tavro::stamps {
namespace {

constexpr double kChannelMax = 255;
// The box a header or footer text is first laid out in.
constexpr double kTextBox = 100;
constexpr double kHalfTurn = 180;
// Records of header and footer items read for a removal: six positions,
// each inserted a few times, come nowhere near it; a file's longer array
// would make every page's work grow with it.
constexpr size_t kMaxHeaderFooterRecords = 1000;

EngineDocument *DocumentOf(CPageEditSession &session) {
    EngineDocument *doc = session.getDocument();
    return doc && doc->isOk() && session.getEditor() && session.getEditor()->GetWriter() ? doc : nullptr;
}

// Fonts are completed once, after every form of a call is written.
class DeferredFonts {
public:
    explicit DeferredFonts(CDocUpdateEditor *editor) : fonts(editor ? editor->GetFontManager() : nullptr) {
        if (fonts) fonts->SetDeferFinishing(true);
    }
    ~DeferredFonts() {
        if (!fonts) return;
        fonts->FinishFonts();
        fonts->SetDeferFinishing(false);
    }
    DeferredFonts(const DeferredFonts &) = delete;
    DeferredFonts &operator=(const DeferredFonts &) = delete;

private:
    CFontManager *fonts;
};

// The item's text form on page p, placed: 1 stamped, 0 not.
int StampHeaderFooterOnPage(CPageEditSession &session, const CHeaderFooterData &item, const std::string &tag,
                            const std::string &name, int p) {
    CDocUpdateEditor *editor = session.getEditor();
    EngineDocument *doc = session.getDocument();
    const std::u16string text = FormatStampText(item.format, p, doc->getPageCount());
    const char *psName = item.postScriptName ? item.postScriptName->c_str() : nullptr;
    const int32_t form =
        NewTextXObject(editor, text, psName, 0, RedOf(item.color) / kChannelMax, GreenOf(item.color) / kChannelMax,
                       BlueOf(item.color) / kChannelMax, kTextBox, kTextBox, item.size);
    if (!form || !SetXObjectPieceInfo(editor, form, kHeaderFooterApp, tag.c_str(), kHeaderFooterKey, &name)) return 0;
    double w = 0, h = 0;
    editor->GetXObjectSize(form, &w, &h);
    const int pw = PageDisplayWidth(doc, p, 100), ph = PageDisplayHeight(doc, p, 100);
    const int rotation = doc->getCatalog()->getPageRotate(p);
    int shown[4];
    HeaderFooterShownBox(item, pw, ph, w, h, shown);
    double box[4];
    if (!DisplayRectToPdf(doc, p, shown, 100, box)) return 0;
    if ((rotation / 90) % 2) std::swap(w, h);
    const double cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    return session.PlaceXObject(form, p, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, 0, tag.c_str());
}

bool NameIn(const std::string &name, const std::set<std::string> &names) { return names.count(name) > 0; }

// A stamp's form deleted with its masks and the PieceInfo object it alone
// refers to (the marks made it one).
void DeleteStampForm(CPageEditSession &session, int32_t n) {
    CDocUpdateEditor *editor = session.getEditor();
    ScopedValue ref, form, raw;
    editor->xref()->makeRef(n, -1, &ref);
    ref->resolve(editor->xref(), &form);
    if (form->isStream() && form->getStream()->getDict()) form->getStream()->getDict()->getRaw("PieceInfo", &raw);
    if (raw->isReference()) {
        editor->xref()->dropCachedObject(raw->getRef());
        editor->GetWriter()->DeleteObject(raw.get());
    }
    session.DeleteImageXObject(n);
}

}  // namespace

void RotatedBounds(double degrees, double *w, double *h) {
    double a = std::fmod(degrees, 2 * kHalfTurn);
    if (a <= -kHalfTurn) a += 2 * kHalfTurn;
    if (a > kHalfTurn) a -= 2 * kHalfTurn;
    const double rad = -a * std::numbers::pi / kHalfTurn;
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    const double nw = *w * c + *h * s, nh = *w * s + *h * c;
    *w = nw, *h = nh;
}

void HeaderFooterShownBox(const CHeaderFooterData &item, int pw, int ph, double w, double h, int box[4]) {
    int x;
    switch (item.position % 3) {
        case 0: x = item.left; break;
        case 1: x = int(pw / 2 - w * 0.5); break;
        default: x = int(pw - w - item.right); break;
    }
    const int y = IsHeaderPosition(item.position) ? item.top : int(ph - h - item.bottom);
    box[0] = x, box[1] = y, box[2] = int(x + w), box[3] = int(y + h);
}

void WatermarkShownBox(const WatermarkPlacement &placement, int pw, int ph, double w, double h, int box[4]) {
    int x, y;
    switch (placement.position % 10) {
        case 0: x = placement.moveX; break;
        case 2: x = int(pw - w - placement.moveX); break;
        default: x = int(pw / 2 - w * 0.5 + placement.moveX); break;
    }
    switch (placement.position / 10) {
        case 0: y = int(ph - h - placement.moveY); break;
        case 2: y = placement.moveY; break;
        default: y = int(ph / 2 - h * 0.5 - placement.moveY); break;
    }
    box[0] = x, box[1] = y, box[2] = int(x + w), box[3] = int(y + h);
}

int InsertHeaderFooter(CPageEditSession &session, const CHeaderFooterData &item, int firstPage, int lastPage,
                       bool record) {
    EngineDocument *doc = DocumentOf(session);
    if (!doc || item.format.empty() || item.position < 0 || item.position >= kHeaderFooterPositions) return 0;
    CDocUpdateEditor *editor = session.getEditor();
    std::lock_guard<EngineDocument> hold(*doc);
    const std::string tag = item.mctag.empty() ? (IsHeaderPosition(item.position) ? kHeaderTag : kFooterTag)
                                               : plat::Utf16ToUtf8(item.mctag);
    const std::string name = plat::Utf16ToUtf8(item.name);
    const std::string xml = record ? item.ToXml() : std::string();
    if (!xml.empty()) {
        PDFValue records, entry;
        GetHeaderFooterRecords(editor, &records);
        if (!records.isArray()) {
            records.clear();
            records.initArray(editor->xref());
        }
        entry.initDict(editor->xref());
        entry.getDict()->set("Name", *PDFValue().initString(DynString::fromBytes(name.data(), int(name.size()))));
        entry.getDict()->set("HeaderFooterInfo",
                             *PDFValue().initString(DynString::fromBytes(xml.data(), int(xml.size()))));
        records.arrayAppend(entry);
        SetHeaderFooterRecords(editor, records);
    }
    DeferredFonts fonts(editor);
    int stamped = 0;
    const int last = std::min(lastPage, doc->getPageCount());
    for (int p = std::max(firstPage, 1); p <= last; ++p)
        if (item.AppliesToPage(p)) stamped += StampHeaderFooterOnPage(session, item, tag, name, p);
    return stamped;
}

std::multimap<std::string, std::string> ReadHeaderFooterRecords(CPageEditSession &session) {
    std::multimap<std::string, std::string> out;
    if (!DocumentOf(session)) return out;
    ScopedValue records;
    GetHeaderFooterRecords(session.getEditor(), &records);
    for (int i = 0; records->isArray() && i < records->arrayGetLength(); ++i) {
        ScopedValue entry, name, info;
        records->arrayGetResolved(i, &entry);
        if (!entry->isDict()) continue;
        entry->dictGetResolved("Name", &name);
        entry->dictGetResolved("HeaderFooterInfo", &info);
        if (name->isString() && info->isString())
            out.emplace(name->getString()->toStdString(), info->getString()->toStdString());
    }
    return out;
}

int RemoveHeaderFooter(CPageEditSession &session, const char *tag) {
    EngineDocument *doc = DocumentOf(session);
    if (!doc || !tag) return 0;
    CDocUpdateEditor *editor = session.getEditor();
    std::lock_guard<EngineDocument> hold(*doc);
    int total = 0;
    std::set<std::string> removedNames;
    std::set<int32_t> forms;
    const std::multimap<std::string, std::string> all = ReadHeaderFooterRecords(session);
    std::vector<std::string> names;
    for (auto it = all.begin(); it != all.end() && names.size() < kMaxHeaderFooterRecords; ++it)
        names.push_back(it->first);
    struct Marked {
        std::string resource, name;
        int32_t number;
        bool taken;
    };
    for (int p = 1; p <= doc->getPageCount() && !names.empty(); ++p) {
        // The page's marked forms once; each record takes the first of its
        // name not taken yet, one a page.
        std::vector<Marked> marked;
        for (const std::string &resource : session.ListPenFields(p, kHeaderFooterApp, tag)) {
            const int32_t n = editor->GetPageXObject(p, resource.c_str());
            const auto name =
                n > 0 ? GetXObjectPieceInfoString(editor, n, kHeaderFooterApp, tag, kHeaderFooterKey) : std::nullopt;
            if (name) marked.push_back({resource, *name, n, false});
        }
        for (const std::string &record : names)
            for (Marked &m : marked) {
                if (m.taken || m.name != record) continue;
                m.taken = true;
                const int removed = session.RemovePenFields(p, m.resource.c_str(), 0, kHeaderFooterApp, tag);
                if (removed > 0) {
                    forms.insert(m.number);
                    removedNames.insert(record);
                    total += removed;
                }
                break;
            }
    }
    if (!removedNames.empty()) {
        ScopedValue records;
        GetHeaderFooterRecords(editor, &records);
        if (records->isArray()) {
            PDFValue kept;
            kept.initArray(editor->xref());
            for (int i = 0; i < records->arrayGetLength(); ++i) {
                ScopedValue entry, name;
                records->arrayGetResolved(i, &entry);
                if (entry->isDict()) entry->dictGetResolved("Name", &name);
                if (name->isString() && NameIn(name->getString()->toStdString(), removedNames)) continue;
                PDFValue copy;
                records->arrayGetRaw(i, &copy);
                kept.arrayAppend(copy);
            }
            SetHeaderFooterRecords(editor, kept);
        }
    }
    for (int32_t n : forms) DeleteStampForm(session, n);
    return total;
}

int32_t CreateTextXObject(CPageEditSession &session, const std::u16string &text, uint8_t r, uint8_t g, uint8_t b,
                          const char *psName, int align, double width, double height, double fontSize) {
    EngineDocument *doc = DocumentOf(session);
    if (!doc) return 0;
    std::lock_guard<EngineDocument> hold(*doc);
    DeferredFonts fonts(session.getEditor());
    return NewTextXObject(session.getEditor(), text, psName, align, r / kChannelMax, g / kChannelMax, b / kChannelMax,
                          width, height, fontSize);
}

int32_t InsertWatermark(CPageEditSession &session, int32_t source, const WatermarkPlacement &placement) {
    EngineDocument *doc = DocumentOf(session);
    if (!doc || source <= 0) return 0;
    CDocUpdateEditor *editor = session.getEditor();
    std::lock_guard<EngineDocument> hold(*doc);
    // The group is listed only once its watermark exists, so that a failed
    // insertion leaves no group nothing uses.
    const int32_t group = NewWatermarkGroupObject(editor);
    const int32_t form = group ? NewWatermarkXObject(editor, source, group, placement.opacity / 100.0) : 0;
    if (!form) {
        if (group) {
            PDFValue ref;
            editor->xref()->makeRef(group, -1, &ref);
            editor->GetWriter()->DeleteObject(ref);
            ref.clear();
        }
        return 0;
    }
    ListWatermarkGroup(editor, group);
    if (!placement.settings.empty())
        SetXObjectPieceInfo(editor, form, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey, &placement.settings);
    double w = placement.width, h = placement.height;
    if (!(w > 0 && h > 0)) {
        w = h = 0;
        editor->GetXObjectSize(form, &w, &h);
        if (placement.rotation != 0) RotatedBounds(placement.rotation, &w, &h);
    }
    bool lastStamped = false;
    const int last = std::min(placement.lastPage, doc->getPageCount());
    for (int p = std::max(placement.firstPage, 1); p <= last; ++p) {
        if (placement.subset == 1 && p % 2 == 0) continue;
        if (placement.subset == 2 && p % 2 == 1) continue;
        int shown[4];
        WatermarkShownBox(placement, PageDisplayWidth(doc, p, 100), PageDisplayHeight(doc, p, 100), w, h, shown);
        double x0, y0, x1, y1;
        DisplayPointToPdf(doc, p, 100, shown[0], shown[1], &x0, &y0);
        DisplayPointToPdf(doc, p, 100, shown[2], shown[3], &x1, &y1);
        lastStamped = session.PlaceXObject(form, p, x0, y0, x1, y1, placement.rotation, kWatermarkTag) > 0;
    }
    return lastStamped ? form : 0;
}

int RemoveWatermark(CPageEditSession &session, int32_t n) {
    EngineDocument *doc = DocumentOf(session);
    if (!doc) return 0;
    CDocUpdateEditor *editor = session.getEditor();
    std::lock_guard<EngineDocument> hold(*doc);
    int total = 0;
    std::set<int32_t> forms;
    for (int p = 1; p <= doc->getPageCount(); ++p) {
        const std::vector<std::string> names = session.ListPenFields(p, kWatermarkApp, kWatermarkTag);
        if (names.empty()) continue;
        if (n > 0) {
            for (const std::string &name : names)
                if (editor->GetPageXObject(p, name.c_str()) == n) {
                    total += session.RemovePenFields(p, name.c_str(), 0, kWatermarkApp, kWatermarkTag) > 0;
                    break;
                }
            continue;
        }
        for (const std::string &name : names)
            if (const int32_t num = editor->GetPageXObject(p, name.c_str()); num > 0) forms.insert(num);
        if (session.RemovePenFields(p, nullptr, 0, kWatermarkApp, kWatermarkTag) > 0) total += int(names.size());
    }
    for (int32_t num : forms) DeleteStampForm(session, num);
    return total;
}

int ReadWatermarks(CPageEditSession &session, std::map<int32_t, std::string> *table) {
    EngineDocument *doc = DocumentOf(session);
    if (!doc || !table) return 0;
    CDocUpdateEditor *editor = session.getEditor();
    std::lock_guard<EngineDocument> hold(*doc);
    int added = 0;
    for (int p = 1; p <= doc->getPageCount(); ++p)
        for (const std::string &name : session.ListPenFields(p, kWatermarkApp, kWatermarkTag)) {
            const int32_t num = editor->GetPageXObject(p, name.c_str());
            if (num <= 0 || table->count(num)) continue;
            table->emplace(num,
                           GetXObjectPieceInfoString(editor, num, kWatermarkApp, kWatermarkTag, kWatermarkSettingsKey)
                               .value_or(std::string()));
            ++added;
        }
    return added;
}

}  // namespace tavro::stamps
