#include "TavroEditPages.h"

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
#include "core/DynString.h"
#include "core/StrHash.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"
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
    return !changes && (o.measure || !o.exportFdf.empty());
}

// What lay under redaction marks must not survive in an earlier revision.
bool NeedsCompactedSave(const PageEditOptions &o) { return o.rewrite || Removes(o); }

namespace {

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
        CPageEditSession session(&editor, 0);
        ok = session.RedactMarkedAreas(p) && RemoveAnnotsUnderRedactions(annots, p) && BurnInRedactMarks(annots, p);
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
        DynString *path = DynString::fromCStr(o.importFdf.c_str());
        FdfFile fdf(path, nullptr);
        DeleteDynString(path);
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

bool RunPageEdits(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    if (!o.redactions.empty() || !o.removeGlyphs.empty()) {
        CPageEditSession session(&editor, 0);
        for (const PageEditOptions::Redaction &r : o.redactions) {
            std::vector<TBox> boxes;
            for (size_t k = 0; k + 4 <= r.boxes.size(); k += 4)
                boxes.emplace_back(r.boxes[k], r.boxes[k + 1], r.boxes[k + 2], r.boxes[k + 3]);
            if (!session.RedactRegions(r.page, boxes, o.fill[0], o.fill[1], o.fill[2], 0, 0)) {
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
    if (!o.measure && !o.rewrite) return true;
    CPageEditSession session(&editor, 0);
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
    return true;
}

bool SaveCompacted(CDocUpdateEditor &editor, const char *path) {
    CPageEditSession session(&editor, 0);
    return session.SaveAs(path, 1, 0, 1) > 0;
}

}  // namespace tavro
