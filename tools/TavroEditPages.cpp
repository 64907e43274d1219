#include "TavroEditPages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "annotations/flatten/AnnotTransfer.h"
#include "book/EngineStartup.h"
#include "core/DynStringPtr.h"
#include "core/StrHash.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"
#include "forms/CFormModel.h"
#include "forms/WriterFormServices.h"
#include "forms/XKvFDFWriter.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "pageedit/rewrite/RedactMarks.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {

constexpr int kKindBuckets = 16;
// More numbers than any command line of boxes or glyphs holds.
constexpr size_t kMaxListNumbers = 1 << 16;

// Numbers separated by ',' or ';'; false when any is not a number.
bool ParseNumbers(const char *text, std::vector<double> *out) {
    const char *p = text;
    while (*p && out->size() < kMaxListNumbers) {
        char *end = nullptr;
        const double v = strtod(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        out->push_back(v);
        p = end;
        if (*p == ',' || *p == ';')
            ++p;
        else if (*p)
            return false;
    }
    return !out->empty();
}

bool ParsePage(const char *text, int *page) {
    char *end = nullptr;
    const long v = strtol(text, &end, 10);
    if (*end || v < 1 || v > INT32_MAX) return false;
    *page = int(v);
    return true;
}

}  // namespace

bool ParsePageEditOption(int argc, char **argv, int *i, PageEditOptions *o) {
    const std::string arg = argv[*i];
    if (arg == "--flatten") {
        o->flatten = true;
        // The optional kind list: never a path or an option.
        if (*i + 1 < argc && argv[*i + 1][0] != '-' && !strpbrk(argv[*i + 1], "./")) o->flattenKinds = argv[++*i];
        return true;
    }
    if (arg == "--burn-in") return o->burnIn = true;
    if (arg == "--apply-redactions") return o->applyRedactions = true;
    if ((arg == "--redact" || arg == "--remove-glyphs") && *i + 2 < argc) {
        int page = 0;
        std::vector<double> numbers;
        if (!ParsePage(argv[*i + 1], &page) || !ParseNumbers(argv[*i + 2], &numbers)) return false;
        if (arg == "--redact") {
            if (numbers.size() % 4) return false;
            o->redactions.push_back({page, numbers});
        } else {
            o->removeGlyphs.emplace_back(page, std::vector<int>(numbers.begin(), numbers.end()));
        }
        *i += 2;
        return true;
    }
    if (arg == "--place" && *i + 3 < argc) {
        PageEditOptions::Placement p;
        if (!ParsePage(argv[*i + 1], &p.page) || !ParsePage(argv[*i + 2], &p.object) ||
            !ParseNumbers(argv[*i + 3], &p.box) || p.box.size() != 4)
            return false;
        o->places.push_back(p);
        *i += 3;
        return true;
    }
    if (arg == "--blank-page" && *i + 1 < argc) {
        char *end = nullptr;
        const long after = strtol(argv[*i + 1], &end, 10);
        if (*end || after < 0 || after > INT32_MAX) return false;
        o->blankPages.push_back(int(after));
        ++*i;
        return true;
    }
    if (arg == "--export-pages" && *i + 2 < argc) {
        // FIRST-LAST[,FIRST-LAST...]; a single number is a one-page range.
        std::vector<int> ranges;
        std::string list = argv[*i + 1];
        size_t at = 0;
        while (at <= list.size() && ranges.size() < kMaxListNumbers) {
            const size_t comma = std::min(list.find(',', at), list.size());
            const std::string range = list.substr(at, comma - at);
            char *end = nullptr;
            const long first = strtol(range.c_str(), &end, 10);
            long last = first;
            if (*end == '-') last = strtol(end + 1, &end, 10);
            if (range.empty() || *end || first < 0 || last < 0 || first > INT32_MAX || last > INT32_MAX) return false;
            ranges.push_back(int(first));
            ranges.push_back(int(last));
            at = comma + 1;
        }
        o->exportPages.emplace_back(ranges, argv[*i + 2]);
        *i += 2;
        return true;
    }
    if (arg == "--export-area" && *i + 3 < argc) {
        PageEditOptions::AreaExport a;
        if (!ParsePage(argv[*i + 1], &a.page) || !ParseNumbers(argv[*i + 2], &a.boxes) || a.boxes.size() % 4)
            return false;
        a.out = argv[*i + 3];
        o->exportAreas.push_back(a);
        *i += 3;
        return true;
    }
    if (arg == "--margin" && *i + 1 < argc && !o->exportAreas.empty()) {
        char *end = nullptr;
        const double m = strtod(argv[*i + 1], &end);
        if (*end || !std::isfinite(m) || m < 0) return false;
        o->exportAreas.back().margin = m;
        ++*i;
        return true;
    }
    if (arg == "--fill" && *i + 1 < argc) {
        std::vector<double> rgb;
        if (!ParseNumbers(argv[*i + 1], &rgb) || rgb.size() != 3) return false;
        for (int c = 0; c < 3; ++c) o->fill[c] = int(std::fmax(-1, std::fmin(255, rgb[size_t(c)])));
        ++*i;
        return true;
    }
    if ((arg == "--export-fdf" || arg == "--import-fdf") && *i + 1 < argc) {
        (arg == "--export-fdf" ? o->exportFdf : o->importFdf) = argv[++*i];
        return true;
    }
    if (arg == "--remove-under-redactions") return o->removeUnderRedactions = true;
    if (arg == "--rewrite") return o->rewrite = true;
    if (arg == "--measure") return o->measure = true;
    if (arg == "--view-only") return o->viewOnly = true;
    if (arg == "--clip-test") return o->clipTest = true;
    if (arg == "--redact-images") return o->redactImages = true;
    return false;
}

bool Removes(const PageEditOptions &o) {
    return o.burnIn || o.removeUnderRedactions || o.applyRedactions || !o.redactions.empty() || !o.removeGlyphs.empty();
}

bool OnlyReads(const PageEditOptions &o) {
    const bool changes = o.rewrite || o.flatten || Removes(o) || !o.importFdf.empty();
    const bool adds = !o.places.empty() || !o.blankPages.empty();
    const bool exports = !o.exportFdf.empty() || !o.exportPages.empty() || !o.exportAreas.empty();
    return !changes && !adds && (o.measure || exports);
}

// What lay under redaction marks must not survive in an earlier revision.
bool NeedsCompactedSave(const PageEditOptions &o) { return o.rewrite || Removes(o); }

namespace {

// The form fields of the widgets in the areas leave the form with their
// widgets, so that no field value of theirs stays behind; false when one
// could not.
bool RemoveFieldsInAreas(CDocUpdateEditor &editor, int page, const std::vector<std::unique_ptr<TQuad>> &areas) {
    EngineDocument *doc = editor.GetDocument();
    const std::vector<AnnotId> widgets = FindPageAnnotsInArea(page, doc, nullptr, &areas, "Widget", nullptr, nullptr);
    if (widgets.empty()) return true;
    WriterUpdateEditor formEditor(editor.GetWriter());
    WriterAnnotService annots(doc, editor.GetWriter());
    CFormModel form(&annots);
    if (form.Load(doc, &formEditor) <= 0) return true;
    bool ok = true;
    for (const AnnotId &w : widgets)
        if (w.num > 0 && form.FindFieldByWidget(w.num) >= 0) ok = form.RemoveFieldOfWidget(w.num) && ok;
    form.Release();
    return ok;
}

bool RunAnnotEdits(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    PageAnnotEditor annots;
    if (!annots.Attach(editor.GetDocument(), &editor)) {
        *error = "cannot edit the annotations";
        return false;
    }
    bool ok = true;
    // The three steps for every page with Redact marks: the content under
    // them, the annotations under them, then the marks burnt in.
    EngineDocument *doc = editor.GetDocument();
    for (int p = 1; ok && o.applyRedactions && p <= doc->getPageCount(); ++p) {
        if (CollectRedactAnnots(doc, p).empty()) continue;
        CPageEditSession session(&editor);
        ok = session.RedactMarkedAreas(p) && RemoveFieldsInAreas(editor, p, GetRedactAreas(doc, p)) &&
             RemoveAnnotsUnderRedactions(annots, p) && BurnInRedactMarks(annots, p);
        if (!ok) *error = "cannot apply the redactions of page " + std::to_string(p);
    }
    if (ok && o.removeUnderRedactions && !RemoveAnnotsUnderRedactions(annots, 0)) {
        *error = "cannot remove the annotations under the redaction marks";
        ok = false;
    }
    if (ok && o.burnIn && !BurnInRedactMarks(annots, 0)) {
        *error = "cannot burn in the redaction marks";
        ok = false;
    }
    if (ok && !o.importFdf.empty()) {
        FdfFile fdf(tavro::MakeDynString(o.importFdf.c_str()).get(), nullptr);
        if (!fdf.isOk()) {
            *error = "cannot read " + o.importFdf;
            ok = false;
        } else {
            printf("%d annotations imported\n", ImportAnnots(annots, &fdf));
        }
    }
    if (ok && !o.exportFdf.empty()) {
        XKvFDFWriter fdf(editor.GetTempFolder().c_str());
        const int count = fdf.isOk() ? ExportAllAnnots(annots, &fdf) : -1;
        if (count < 0 || fdf.WriteToFile(o.exportFdf.c_str()) != 0) {
            *error = "cannot write " + o.exportFdf;
            ok = false;
        } else {
            printf("%d annotations exported\n", count);
        }
    }
    if (ok && o.flatten) {
        StrHash kinds(true, kKindBuckets);
        std::string word;
        for (const char c : o.flattenKinds + ";") {
            if (c == ';' || c == ' ' || c == ',') {
                if (!word.empty()) kinds.add(DynString::fromCStr(word.c_str()), nullptr);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!FlattenAll(annots, &kinds)) {
            *error = "cannot flatten the annotations";
            ok = false;
        }
    }
    annots.Detach();
    return ok;
}

}  // namespace

namespace {

std::vector<TBox> Boxes(const std::vector<double> &numbers) {
    std::vector<TBox> boxes;
    for (size_t k = 0; k + 4 <= numbers.size(); k += 4)
        boxes.emplace_back(numbers[k], numbers[k + 1], numbers[k + 2], numbers[k + 3]);
    return boxes;
}

// A region goes the way a mark goes once its content is out: the fields
// of the widgets in it, then every annotation meeting it (links and
// widgets too, with their pop-ups and replies).
bool ClearRegionAnnots(CDocUpdateEditor &editor, int page, const std::vector<TBox> &boxes) {
    const std::vector<std::unique_ptr<TQuad>> areas = AreasOfBoxes(boxes);
    if (!RemoveFieldsInAreas(editor, page, areas)) return false;
    PageAnnotEditor annots;
    if (!annots.Attach(editor.GetDocument(), &editor)) return false;
    const int removed = RemoveAnnotsInAreas(annots, page, areas);
    annots.Detach();
    return removed > 0;
}

// Pages added and objects placed, before anything is taken out.
bool RunAdditions(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    CPageEditSession session(&editor);
    for (int after : o.blankPages)
        if (!session.InsertBlankPage(after)) {
            *error = "cannot add an empty page after page " + std::to_string(after);
            return false;
        }
    for (const PageEditOptions::Placement &p : o.places)
        if (!session.PlaceXObject(p.object, p.page, p.box[0], p.box[1], p.box[2], p.box[3])) {
            *error = "cannot place object " + std::to_string(p.object) + " on page " + std::to_string(p.page);
            return false;
        }
    return true;
}

// Pages and areas written out of the document as it stands.
bool RunExports(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    CPageEditSession session(&editor);
    for (const auto &[ranges, out] : o.exportPages)
        if (!session.ExportPageRanges(ranges, out.c_str())) {
            *error = "cannot export the pages into " + out;
            return false;
        }
    for (const PageEditOptions::AreaExport &a : o.exportAreas) {
        const std::vector<TBox> boxes = Boxes(a.boxes);
        if (!session.ExportPageAreas(a.page, &boxes, nullptr, a.out.c_str(), a.margin)) {
            *error = "cannot export the areas of page " + std::to_string(a.page) +
                     " (an unapplied redaction mark in them is never exported)";
            return false;
        }
    }
    return true;
}

}  // namespace

bool RunPageEdits(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    if (!RunAdditions(editor, o, error)) return false;
    if (!o.redactions.empty() || !o.removeGlyphs.empty()) {
        CPageEditSession session(&editor);
        for (const PageEditOptions::Redaction &r : o.redactions) {
            std::vector<TBox> boxes = Boxes(r.boxes);
            if (!session.RedactRegions(r.page, boxes, o.fill[0], o.fill[1], o.fill[2], 0, 0) ||
                !ClearRegionAnnots(editor, r.page, boxes)) {
                *error = "cannot redact page " + std::to_string(r.page);
                return false;
            }
        }
        for (const auto &[page, glyphs] : o.removeGlyphs) {
            const std::unordered_set<int32_t> set(glyphs.begin(), glyphs.end());
            if (!session.RemovePageContentObjects(page, &set)) {
                *error = "cannot remove the glyphs of page " + std::to_string(page);
                return false;
            }
        }
    }
    const bool annotEdits = o.flatten || o.burnIn || o.removeUnderRedactions || o.applyRedactions ||
                            !o.exportFdf.empty() || !o.importFdf.empty();
    if (annotEdits && !RunAnnotEdits(editor, o, error)) return false;
    if (!o.measure && !o.rewrite) return RunExports(editor, o, error);
    CPageEditSession session(&editor);
    if (o.measure) {
        EngineDocument *doc = session.getDocument();
        for (int p = 1; doc && p <= doc->getPageCount(); ++p) {
            CPageEditSession::PageCounts c;
            if (!session.MeasurePage(p, &c)) continue;
            printf("page %d: clipped %d text %d images %d, hidden %d text %d images %d, images %d\n", p,
                   c.clippedObjects, c.clippedText, c.clippedImages, c.hiddenObjects, c.hiddenText, c.hiddenImages,
                   c.imagesSeen);
        }
    }
    if (o.rewrite) {
        // Without a reason to rewrite, every page is rewritten anyway.
        session.forceRewrite = !o.viewOnly && !o.clipTest;
        if (!session.RewritePageContent(nullptr, nullptr, o.clipTest, o.viewOnly, o.redactImages)) {
            *error = session.getFailedPage()
                         ? "cannot write the content of page " + std::to_string(session.getFailedPage())
                         : "cannot rewrite the page content";
            return false;
        }
    }
    return RunExports(editor, o, error);
}

bool SaveCompacted(CDocUpdateEditor &editor, const char *path) {
    CPageEditSession session(&editor);
    return session.SaveAs(path, 1, 0, 1) > 0;
}

}  // namespace tavro
