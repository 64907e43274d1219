#pragma once
// The page-content options of tavro-edit: content rewriting through the
// page edit session, measuring, flattening annotations and burning in
// redaction marks, annotations out to and in from FDF, and the compacted
// save some of them lead to.
#include <string>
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
