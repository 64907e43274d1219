#include "TavroEditPages.h"

#include <cstdio>
#include <cstring>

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
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {
constexpr int kKindBuckets = 16;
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

bool OnlyReads(const PageEditOptions &o) {
    const bool changes = o.rewrite || o.flatten || o.burnIn || o.removeUnderRedactions || !o.importFdf.empty();
    return !changes && (o.measure || !o.exportFdf.empty());
}

// What lay under redaction marks must not survive in an earlier revision.
bool NeedsCompactedSave(const PageEditOptions &o) { return o.rewrite || o.burnIn || o.removeUnderRedactions; }

namespace {

bool RunAnnotEdits(CDocUpdateEditor &editor, const PageEditOptions &o, std::string *error) {
    PageAnnotEditor annots;
    if (!annots.Attach(editor.GetDocument(), &editor)) {
        *error = "cannot edit the annotations";
        return false;
    }
    bool ok = true;
    if (o.removeUnderRedactions && !RemoveAnnotsUnderRedactions(annots, 0)) {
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
    const bool annotEdits =
        o.flatten || o.burnIn || o.removeUnderRedactions || !o.exportFdf.empty() || !o.importFdf.empty();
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
