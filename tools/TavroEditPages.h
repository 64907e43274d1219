#pragma once
// The page-content options of tavro-edit: content rewriting through the
// page edit session, measuring, flattening annotations and burning in
// redaction marks, annotations out to and in from FDF, and the compacted
// save some of them lead to.
#include <string>
#include <utility>
#include <vector>

class CDocUpdateEditor;

namespace tavro {

struct PageEditOptions {
    bool rewrite = false;
    bool measure = false;
    bool viewOnly = false;
    bool clipTest = false;
    bool redactImages = false;
    bool flatten = false;
    // Kinds to flatten, separated by ';' or blanks; empty: all.
    std::string flattenKinds;
    bool removeUnderRedactions = false;
    bool burnIn = false;
    // Markup annotations out to an FDF file, or in from one.
    std::string exportFdf;
    std::string importFdf;
    // Rectangles to redact, by page, and the fill (none when r < 0).
    struct Redaction {
        int page = 0;
        std::vector<double> boxes;  // x0, y0, x1, y1 each
    };
    std::vector<Redaction> redactions;
    int fill[3] = {0, 0, 0};
    bool applyRedactions = false;
    // Glyph indices to take out, by page.
    std::vector<std::pair<int, std::vector<int>>> removeGlyphs;
    // XObjects (object numbers) drawn fitted into rectangles.
    struct Placement {
        int page = 0;
        int object = 0;
        std::vector<double> box;
    };
    std::vector<Placement> places;
    // Empty pages, each after the page given (0: before the first).
    std::vector<int> blankPages;
    // Page ranges (first, last pairs) written out as new documents.
    std::vector<std::pair<std::vector<int>, std::string>> exportPages;
    // The areas of one page written out, cropped to them plus the margin.
    struct AreaExport {
        int page = 0;
        std::vector<double> boxes;
        std::string out;
        double margin = 0;
    };
    std::vector<AreaExport> exportAreas;
};

// Consumes argv[*i] (and its argument) when it is a page-content option;
// true when it was.
bool ParsePageEditOption(int argc, char **argv, int *i, PageEditOptions *options);
// Runs the options on the editor's document; false with *error set.
bool RunPageEdits(CDocUpdateEditor &editor, const PageEditOptions &options, std::string *error);
// Whether the options only read the document (measuring, exporting), so
// that nothing is saved when no other edit is asked for.
bool OnlyReads(const PageEditOptions &options);
// Whether the save must be the compacted full rewrite.
bool NeedsCompactedSave(const PageEditOptions &options);
// The compacted save of the editor's document into path.
bool SaveCompacted(CDocUpdateEditor &editor, const char *path);

}  // namespace tavro
